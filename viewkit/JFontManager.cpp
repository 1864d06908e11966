/*
 * Keeps one process-wide set of font state in file-scope globals: a FreeType library that
 * allocates through zero-filling functions, a cache manager with a character-map cache and a
 * small-bitmap cache, a database from family name to the faces fontconfig lists, and a memo of the
 * families fontconfig substitutes for unknown names. Init builds these in a fixed order:
 * fontconfig, the library, the cache manager, the two caches, the aliases, then the font list.
 * Each accessor calls Init first, so the first use of any of them sets everything up. The cache
 * manager opens faces lazily through FaceRequester, using a JFontFace pointer as the face id, so
 * Fini removes each id from the cache before deleting its face.
 */
#include <viewkit/JFontManager.h>

#include <viewkit/JFont.h>
#include <viewkit/JFontFamily.h>

#include <fontconfig/fontconfig.h>
#include <freetype/ftmodapi.h>

#include <cstdlib>
#include <cstring>

// The alias configuration, generated from FontAliases.conf at build time.
extern const char* const FontAliasesConfig;

namespace {

// Set only after every Init step succeeds, and cleared by Fini, so a failed or finished setup is
// retried on the next call.
bool mInitialized = false;
FT_Library mLibrary = nullptr;
FTC_Manager mCacheManager = nullptr;
FTC_CMapCache mCMapCache = nullptr;
FTC_SBitCache mSBitCache = nullptr;
// Family name to family; the families and their faces are allocated in RegisterFont and deleted
// only in Fini.
JFontManager::FamilyMap mFontDataBase;
// The registered family fontconfig substitutes for each name asked for that
// names none (null when it substitutes none): a match takes about a
// millisecond, and the skin asks for the same few names for many widgets.
JFontManager::FamilyMap mSubstitutes;
// Holds a face pointer (its Face() serves as a cache face id), so Fini resets it before the faces
// are freed.
JFont gDefaultFont;

// NOTE: FreeType 2.12's cache manager reads one of its fields before writing
// it; from recycled heap memory the glyph cache then dropped its glyphs on
// every insertion (each glyph rendered again, about 100 times slower). The
// library therefore allocates zero-filled memory.
void* Allocate(FT_Memory, long size)
{
    return std::calloc(1, size_t(size));
}

void Free(FT_Memory, void* block)
{
    std::free(block);
}

void* Reallocate(FT_Memory, long currentSize, long newSize, void* block)
{
    // realloc keeps the old bytes, so only the grown tail is zeroed: growing 16 bytes to 24 clears
    // bytes 16 to 23. On failure the null result is returned as it is.
    auto* grown = static_cast<unsigned char*>(std::realloc(block, size_t(newSize)));
    if (grown && newSize > currentSize)
        std::memset(grown + currentSize, 0, size_t(newSize - currentSize));
    return grown;
}

// Handed to FT_New_Library in Init, so every allocation the library and its caches make goes
// through these three functions.
FT_MemoryRec_ mMemory = {nullptr, Allocate, Free, Reallocate};

// Called by the cache manager when a face id has no open face yet; the id is the JFontFace
// pointer, and the face is opened from its file at its index within that file.
FT_Error FaceRequester(FTC_FaceID faceId, FT_Library library, FT_Pointer, FT_Face* face)
{
    const auto* record = static_cast<const JFontFace*>(faceId);
    return FT_New_Face(library, record->mFile.Data(), record->mIndex, face);
}

// The string points into the pattern's own storage, so the callers use it before they destroy the
// pattern.
const char* PatternString(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch)
        return nullptr;
    return reinterpret_cast<const char*>(value);
}

// Returns null and allocates nothing when the pattern lacks a family or a file. Faces are not
// deduplicated: registering the same file twice appends two faces to its family. A style
// containing both "Italic" and "Oblique" gets 1, because Italic is tested first.
JFontFace* RegisterFont(FcPattern* pattern)
{
    const char* family = PatternString(pattern, FC_FAMILY);
    const char* file = PatternString(pattern, FC_FILE);
    if (!family || !file)
        return nullptr;
    auto* face = new JFontFace;
    face->mFile = file;
    face->mFamily = family;
    if (FcPatternGetInteger(pattern, FC_WEIGHT, 0, &face->mWeight) != FcResultMatch)
        face->mWeight = 80;
    if (FcPatternGetInteger(pattern, FC_INDEX, 0, &face->mIndex) != FcResultMatch)
        face->mIndex = 0;
    if (const char* style = PatternString(pattern, FC_STYLE)) {
        const JString text(style);
        face->mStyle = text.Contains("Italic") ? 1 : text.Contains("Oblique") ? 2 : 0;
    }
    // operator[] inserts a null entry for a new family name; that entry is filled here through the
    // reference.
    JFontFamily*& entry = mFontDataBase[face->mFamily];
    if (!entry)
        entry = new JFontFamily;
    entry->Append(face);
    return face;
}

// The empty pattern matches every installed font, and the object set limits which properties each
// listed pattern carries. If either cannot be built, both are freed and nothing is registered.
void RegisterInstalledFonts()
{
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_STYLE, FC_WEIGHT, FC_WIDTH, nullptr);
    FcPattern* pattern = FcPatternCreate();
    if (!objects || !pattern) {
        if (objects)
            FcObjectSetDestroy(objects);
        if (pattern)
            FcPatternDestroy(pattern);
        return;
    }
    // A null config means the current one, which already has the aliases loaded by Init.
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    FcPatternDestroy(pattern);
    FcObjectSetDestroy(objects);
    if (!fonts)
        return;
    for (int i = 0; i < fonts->nfont; ++i)
        RegisterFont(fonts->fonts[i]);
    FcFontSetDestroy(fonts);
}

JFontFamily* FindFamily(const char* name)
{
    auto it = mFontDataBase.Find(name);
    return it == mFontDataBase.end() ? nullptr : it->second;
}

// The cache manager is finished before the library it was created from, and the two caches belong
// to the manager, so their handles are only cleared. The font database is left untouched here.
void ShutDown()
{
    FTC_Manager_Done(mCacheManager);
    FT_Done_Library(mLibrary);
    FcFini();
    mCacheManager = nullptr;
    mCMapCache = nullptr;
    mSBitCache = nullptr;
    mLibrary = nullptr;
}

} // namespace

// Each failure path undoes only the steps done so far and leaves mInitialized false.
bool JFontManager::Init()
{
    if (mInitialized)
        return true;
    if (!FcInit())
        return false;
    if (FT_New_Library(&mMemory, &mLibrary)) {
        FcFini();
        return false;
    }
    // A library made with FT_New_Library starts with no modules, so the default drivers are added
    // before any face can be opened.
    FT_Add_Default_Modules(mLibrary);
    FT_Set_Default_Properties(mLibrary);
    // The manager keeps at most 5 open faces and 10 sizes.
    if (FTC_Manager_New(mLibrary, 5, 10, 0, FaceRequester, nullptr, &mCacheManager)) {
        FT_Done_Library(mLibrary);
        FcFini();
        return false;
    }
    if (FTC_CMapCache_New(mCacheManager, &mCMapCache) || FTC_SBitCache_New(mCacheManager, &mSBitCache)) {
        ShutDown();
        return false;
    }
    // NOTE: without the aliases a Windows family name falls to fontconfig's
    // default sans face, which has no Chinese glyphs.
    FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(FontAliasesConfig),
                                   FcTrue);
    // Listing runs after the aliases are loaded, and mInitialized is set only after the list is
    // complete.
    RegisterInstalledFonts();
    mInitialized = true;
    return true;
}

// Faces are removed from the cache manager before they are deleted, so it holds no id that points
// at freed memory. After this, any accessor call sets everything up again from fontconfig's list.
void JFontManager::Fini()
{
    if (!mInitialized)
        return;
    ForgetFallbacks();
    for (auto& [name, family] : mFontDataBase.StdMap()) {
        for (JFontFace* face : family->Faces()) {
            FTC_Manager_RemoveFaceID(mCacheManager, face);
            delete face;
        }
        delete family;
    }
    mFontDataBase.Clear();
    mSubstitutes.Clear();
    gDefaultFont = JFont();
    ShutDown();
    mInitialized = false;
}

// These accessors ignore Init's result: after a failed setup they return null handles or the empty
// database.
JFontManager::FamilyMap& JFontManager::DataBase()
{
    (void)Init();
    return mFontDataBase;
}

FT_Library JFontManager::Library()
{
    (void)Init();
    return mLibrary;
}

FTC_Manager JFontManager::CacheManager()
{
    (void)Init();
    return mCacheManager;
}

FTC_CMapCache JFontManager::CMapCache()
{
    (void)Init();
    return mCMapCache;
}

FTC_SBitCache JFontManager::SBitCache()
{
    (void)Init();
    return mSBitCache;
}

// Unlike the other accessors, this one does not call Init.
JFont& JFontManager::DefaultFont()
{
    return gDefaultFont;
}

JFontFace* JFontManager::AddExternalFont(const JString& path)
{
    if (!Init())
        return nullptr;
    // Only face 0 of the file is queried; a file whose pattern has no family or file name yields
    // null.
    FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.Data()), 0, nullptr, nullptr);
    if (!pattern)
        return nullptr;
    JFontFace* face = RegisterFont(pattern);
    FcPatternDestroy(pattern);
    // The new family may be what a name asked for before stands for.
    mSubstitutes.Clear();
    return face;
}

// For example, "Arial" with no registered family of that name is parsed as a fontconfig name,
// rewritten by the configuration (where the built-in aliases apply), filled with defaults and
// matched. The matched family name is then looked up in the database. That result, even null, is
// memoized under "Arial", so later calls skip the match.
JFontFamily* JFontManager::GetFamily(const JString& name)
{
    if (!Init())
        return nullptr;
    if (JFontFamily* family = FindFamily(name.Data()))
        return family;
    if (auto known = mSubstitutes.Find(name); known != mSubstitutes.end())
        return known->second;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.Data()));
    if (!pattern)
        return nullptr;
    // Configuration substitution, then default substitution, then matching: the order fontconfig's
    // matching expects.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return nullptr;
    FcChar8* value = nullptr;
    JFontFamily* family = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch)
        family = FindFamily(reinterpret_cast<const char*>(value));
    FcPatternDestroy(match);
    mSubstitutes[name] = family;
    return family;
}
