/*
 * FallbackFace builds one FallbackList per face on first use and answers later queries from its
 * candidates. ForgetFallbacks destroys the fontconfig sets and empties the map together, because
 * each candidate's charset points into its set.
 */
#include <viewkit/JFontFamily.h>
#include <viewkit/JFontManager.h>

#include <fontconfig/fontconfig.h>

#include <unordered_map>
#include <utility>
#include <vector>

// A face lacks a character: fontconfig's sorted list for the face's family,
// style and weight names the fonts to try next, as desktop toolkits do. The
// list is asked for once per face and each character's choice is kept.

namespace {

struct Candidate
{
    FcCharSet* charset; // owned by the sorted font set
    JFontFace* face;
};

struct FallbackList
{
    FcFontSet* fonts = nullptr;
    std::vector<Candidate> candidates;
    std::unordered_map<uint32_t, JFontFace*> chosen;
};

std::unordered_map<const JFontFace*, FallbackList> mFallbacks;

JFontFace* FindRegisteredFace(const char* file, int index)
{
    // A linear search over all registered faces; only faces the manager knows can become
    // candidates.
    for (const auto& [name, family] : JFontManager::DataBase())
        for (JFontFace* face : family->Faces())
            if (face->mIndex == index && face->mFile == file)
                return face;
    return nullptr;
}

int Slant(int style)
{
    // Any style outside 0 to 2 searches as roman.
    return style == 1 ? FC_SLANT_ITALIC : style == 2 ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN;
}

void BuildList(const JFontFace* face, FallbackList& list)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face->mFamily.Data()));
    FcPatternAddInteger(pattern, FC_WEIGHT, face->mWeight);
    FcPatternAddInteger(pattern, FC_SLANT, Slant(face->mStyle));
    // Configuration and default substitution complete the pattern before sorting, as fontconfig
    // requires.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Trimmed sorting drops fonts that add no coverage beyond the fonts ahead of them.
    list.fonts = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!list.fonts)
        return;
    for (int i = 0; i < list.fonts->nfont; ++i) {
        FcPattern* font = list.fonts->fonts[i];
        FcChar8* file = nullptr;
        FcCharSet* charset = nullptr;
        int index = 0;
        // Fonts without a file or charset are skipped, and a missing index means the first face in
        // the file.
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch)
            continue;
        if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
        JFontFace* candidate = FindRegisteredFace(reinterpret_cast<const char*>(file), index);
        // The face itself is left out, so a character it lacks never maps back to it.
        if (candidate && candidate != face)
            list.candidates.push_back({charset, candidate});
    }
}

} // namespace

JFontFace* JFontManager::FallbackFace(const JFontFace* face, uint32_t character)
{
    if (!face || !Init())
        return nullptr;
    auto [entry, added] = mFallbacks.try_emplace(face);
    FallbackList& list = entry->second;
    // A list is built once per face even if sorting failed; such a face then gets no fallback
    // until ForgetFallbacks.
    if (added)
        BuildList(face, list);
    // The first query for a character stores the first matching candidate in sort order, or null,
    // and later queries reuse it.
    auto [choice, first] = list.chosen.try_emplace(character, nullptr);
    if (first) {
        for (const Candidate& candidate : list.candidates) {
            if (FcCharSetHasChar(candidate.charset, character)) {
                choice->second = candidate.face;
                break;
            }
        }
    }
    return choice->second;
}

void JFontManager::ForgetFallbacks()
{
    for (auto& [face, list] : mFallbacks)
        if (list.fonts)
            FcFontSetDestroy(list.fonts);
    mFallbacks.clear();
}
