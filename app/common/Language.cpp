/*
 * Builds the interface texts from JSON files in Resources/Language. The file of the first language
 * name is the base, and any other language is that base with its own file's Translations and then
 * Replacements applied to every string. Each Load makes a new Table, publishes it through an
 * atomic pointer with release order and keeps it in mPublished, which Restore relies on to return
 * to an older one. A table indexes its Words and Arrays once, and builds the lists asked for in
 * every language on demand under its own mutex.
 */
#include <app/common/Language.h>

#include <corekit/JFile.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

using json = nlohmann::json;

struct Language::Table
{
    // The whole tree after the overlay; Words and Arrays are indexes built from its members of
    // those names.
    json Texts;
    std::map<std::string, JString, std::less<>> Words;
    std::map<std::string, JVector<JString>, std::less<>> Arrays;
    // The lists asked for in every language, each built once from the files.
    mutable std::mutex ListsMutex;
    // Keyed by window and child; each value holds one list per language.
    mutable std::map<std::pair<std::string, std::string>, EveryLanguage> Lists;
};

namespace {

const char* const LanguageFolder = "Resources/Language/";

JString FileOf(const JString& languageName)
{
    return JString(LanguageFolder) + languageName + ".json";
}

bool ReadJson(const JString& path, json& out)
{
    JFile file(path);
    if (!file.Open(JFile::ReadOnly))
        return false;
    JVector<unsigned char> data;
    if (!file.ReadAll(data))
        return false;
    std::string_view text(reinterpret_cast<const char*>(data.Data()), size_t(data.Size()));
    // Anything after the first NUL byte is ignored; a file with no NUL is parsed whole.
    text = text.substr(0, text.find('\0'));
    // The parser skips a leading UTF-8 byte order mark by itself.
    out = json::parse(text, nullptr, false);
    return !out.is_discarded();
}

// Calls change on every string of the tree. Without recursion: a language
// file may nest deeper than the stack reaches.
template <typename Change> void ForEachString(json& root, Change change)
{
    // Pointers into the tree stay valid, because change rewrites strings in place and never adds
    // or removes nodes.
    std::vector<json*> pending{&root};
    while (!pending.empty()) {
        json& node = *pending.back();
        pending.pop_back();
        if (node.is_string()) {
            change(node.get_ref<std::string&>());
        } else if (node.is_structured()) {
            for (auto& child : node)
                pending.push_back(&child);
        }
    }
}

void ApplyTranslations(json& root, const json& translations)
{
    ForEachString(root, [&](std::string& text) {
        auto found = translations.find(text);
        // Only a whole string that equals a key is translated; a part of a string is left to the
        // replacements.
        if (found != translations.end() && found->is_string())
            text = found->get<std::string>();
    });
}

void ApplyReplacements(json& root, const json& replacements)
{
    ForEachString(root, [&](std::string& text) {
        // An object's members iterate in ascending byte order of their names.
        for (auto& [piece, replacement] : replacements.items()) {
            if (piece.empty() || !replacement.is_string())
                continue;
            const auto& with = replacement.get_ref<const std::string&>();
            // The search resumes after the inserted text, so a replacement that contains its piece
            // cannot repeat forever: piece "a" with "aa" turns "ab" into "aab".
            for (size_t at = text.find(piece); at != std::string::npos;
                 at = text.find(piece, at + with.size()))
                text.replace(at, piece.size(), with);
        }
    });
}

JString StringOf(const json& value)
{
    return value.is_string() ? JString(value.get_ref<const std::string&>()) : JString();
}

// Turns the base texts of the node into the overlay's language.
void ApplyOverlay(json& node, const json& overlay)
{
    if (!overlay.is_object())
        return;
    auto translations = overlay.find("Translations");
    if (translations != overlay.end() && translations->is_object())
        ApplyTranslations(node, *translations);
    auto replacements = overlay.find("Replacements");
    if (replacements != overlay.end() && replacements->is_object())
        ApplyReplacements(node, *replacements);
}

// The list a window's dictionary gives the child, empty when there is none.
json ChildList(const json& texts, const std::string& window, const std::string& child)
{
    // Any missing or wrongly typed level gives an empty array rather than an error.
    if (!texts.is_object() || !texts.contains(window) || !texts[window].is_object())
        return json::array();
    const json& dictionary = texts[window];
    auto list = dictionary.find(child);
    return list != dictionary.end() && list->is_array() ? *list : json::array();
}

} // namespace

Language* Language::Instance()
{
    static Language instance;
    return &instance;
}

Language::Language()
{
    LanguageNames = {"简体中文", "繁体中文", "English"};
}

Language::~Language() = default;

void Language::SetLanguage(int language)
{
    // Choosing the current language again reloads nothing and signals nothing.
    if (language == CurrentLanguage)
        return;
    CurrentLanguage = language;
    Load();
    Changed();
}

void Language::Load()
{
    auto table = std::make_unique<Table>();
    // On any early return the previously published table stays current, while CurrentLanguage
    // already names the new choice.
    if (!ReadJson(FileOf(LanguageNames[0]), table->Texts))
        return;
    if (CurrentLanguage != SimplifiedChinese) {
        if (CurrentLanguage < 0 || CurrentLanguage >= LanguageNames.Size())
            return;
        json overlay;
        if (!ReadJson(FileOf(LanguageNames[CurrentLanguage]), overlay))
            return;
        ApplyOverlay(table->Texts, overlay);
    }

    if (table->Texts.is_object()) {
        auto words = table->Texts.find("Words");
        if (words != table->Texts.end() && words->is_object()) {
            for (auto& [id, text] : words->items())
                table->Words.emplace(id, StringOf(text));
        }
        auto arrays = table->Texts.find("Arrays");
        if (arrays != table->Texts.end() && arrays->is_object()) {
            for (auto& [id, list] : arrays->items()) {
                JVector<JString> texts;
                if (list.is_array()) {
                    for (auto& element : list)
                        texts.Append(StringOf(element));
                }
                table->Arrays.emplace(id, std::move(texts));
            }
        }
    }

    // Release order makes the filled table visible to any reader that acquires the pointer.
    mCurrent.store(table.get(), std::memory_order_release);
    mPublished.push_back(std::move(table));
}

void Language::Restore(const State& state)
{
    CurrentLanguage = state.Language;
    // A table once published stays until exit, so the old one is still there.
    mCurrent.store(state.Texts, std::memory_order_release);
}

const JString& Language::TranslateWord(const char* id) const
{
    // A missing table or word yields the text "default".
    static const JString fallback("default");
    const Table* table = mCurrent.load(std::memory_order_acquire);
    if (!table)
        return fallback;
    auto found = table->Words.find(std::string_view(id));
    return found == table->Words.end() ? fallback : found->second;
}

const JVector<JString>& Language::TranslateArray(const char* id) const
{
    static const JVector<JString> empty;
    const Table* table = mCurrent.load(std::memory_order_acquire);
    if (!table)
        return empty;
    auto found = table->Arrays.find(std::string_view(id));
    return found == table->Arrays.end() ? empty : found->second;
}

const Language::EveryLanguage& Language::ChildListInEveryLanguage(const char* window, const char* child) const
{
    static const EveryLanguage none;
    const Table* table = mCurrent.load(std::memory_order_acquire);
    if (!table)
        return none;
    // Only list requests take this lock; words and arrays are read without it.
    std::lock_guard lock(table->ListsMutex);
    auto [found, added] = table->Lists.try_emplace({window, child});
    // The entry exists before the files are read, so whatever is built below, even nothing when
    // the base file cannot be read, is what later calls for this pair get.
    if (!added)
        return found->second;
    // Read again from the files: the tables hold the current language only.
    json base;
    if (!ReadJson(FileOf(LanguageNames[0]), base))
        return found->second;
    const json list = ChildList(base, window, child);
    // Each language starts from the base list; one whose file cannot be read keeps an empty list
    // while the others are still filled.
    for (int language = 0; language < LanguageCount; ++language) {
        json texts = list;
        if (language != SimplifiedChinese) {
            json overlay;
            if (!ReadJson(FileOf(LanguageNames[language]), overlay))
                continue;
            ApplyOverlay(texts, overlay);
        }
        // As a combo box takes them: texts only.
        for (const json& item : texts) {
            if (item.is_string())
                found->second[size_t(language)].Append(StringOf(item));
        }
    }
    return found->second;
}

const json& Language::Texts() const
{
    static const json none;
    const Table* table = mCurrent.load(std::memory_order_acquire);
    return table ? table->Texts : none;
}
