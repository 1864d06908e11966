#pragma once

#include <corekit/JMap.h>
#include <corekit/JString.h>
#include <viewkit/ViewKitExport.h>

#include <cstdint>

#include <ft2build.h>
#include <freetype/freetype.h>
#include <freetype/ftcache.h>

class JFont;
class JFontFamily;
struct JFontFace;

// The process-wide font registry: every face fontconfig lists, grouped by
// family, and the FreeType caches that open those faces and keep their
// rendered glyphs. Everything runs on the UI thread; every entry point sets
// the system up on first use, and Fini forgets it all (a later use starts
// again from fontconfig's list).
//
// Windows family names the program asks for are mapped to installed fonts by
// an alias configuration built into the library (FontAliases.conf), loaded
// into fontconfig on setup.
class VIEWKIT_API JFontManager
{
public:
    using FamilyMap = JMap<JString, JFontFamily*>;

    [[nodiscard]] static bool Init();
    static void Fini();

    static FamilyMap& DataBase();
    static FT_Library Library();
    static FTC_Manager CacheManager();
    static FTC_CMapCache CMapCache();
    static FTC_SBitCache SBitCache();
    static JFont& DefaultFont();

    // Registers face 0 of a font file for this process only.
    static JFontFace* AddExternalFont(const JString& path);
    // The registered family of that name, else the registered family that
    // fontconfig substitutes for it; none when neither exists.
    static JFontFamily* GetFamily(const JString& name);
    // The face that draws a character the given face lacks: the first font of
    // fontconfig's fallback list for that face's family, style and weight that
    // has it; none when no registered face does.
    static JFontFace* FallbackFace(const JFontFace* face, uint32_t character);

private:
    static void ForgetFallbacks();
};
