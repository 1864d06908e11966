/*
 * Turns the text of one font into cached glyph bitmaps. Load resolves the font (or the default
 * font) to a scaled size in the cache manager and records its line metrics. GetGlyphs then decodes
 * the text's UTF-8 character by character, maps each character through the character-map cache,
 * and falls back to another face for characters the font lacks. It hands each bitmap from the
 * small-bitmap cache to the callback.
 */
#include <viewkit/JGlyphLoader.h>

#include <viewkit/JFont.h>
#include <viewkit/JFontFace.h>
#include <viewkit/JFontManager.h>

#include <fontconfig/fontconfig.h>

namespace {

// The glyph of a character the face lacks, from its fallback face, which the
// image type then names; 0 (the face's missing-glyph shape) without one.
FT_UInt FallbackGlyph(FTC_CMapCache cache, FcChar32 character, FTC_ImageTypeRec& type)
{
    // The image type is switched to the fallback face only when that face really maps the
    // character. Otherwise glyph 0 is drawn from the original face.
    JFontFace* face = JFontManager::FallbackFace(static_cast<const JFontFace*>(type.face_id), character);
    const FT_UInt glyph = face ? FTC_CMapCache_Lookup(cache, face, -1, character) : 0;
    if (glyph != 0)
        type.face_id = face;
    return glyph;
}

} // namespace

// A null cache manager means font setup failed. If loading fails, face_id stays null and GetGlyphs
// does nothing.
bool JGlyphLoader::Load(const JFont& font)
{
    FTC_Manager manager = JFontManager::CacheManager();
    if (!manager)
        return false;
    const JFont& source = font.Face() ? font : JFont::DefaultFont();
    if (!source.Face() || source.Size() < 1)
        return false;
    FTC_ScalerRec scaler = {};
    scaler.face_id = source.Face();
    scaler.width = 0;
    scaler.height = FT_UInt(source.Size());
    // The height is taken in pixels; width 0 makes it equal to the height.
    scaler.pixel = 1;
    FT_Size size = nullptr;
    if (FTC_Manager_LookupSize(manager, &scaler, &size))
        return false;
    mImageType.face_id = source.Face();
    mImageType.width = 0;
    mImageType.height = FT_UInt(source.Size());
    // Size metrics are 26.6 fixed point; the shift floors them to whole pixels, so 832 becomes 13.
    mAscent = int(size->metrics.ascender >> 6);
    mLineHeight = int(size->metrics.height >> 6);
    mMaxAdvance = int(size->metrics.max_advance >> 6);
    return true;
}

void JGlyphLoader::GetGlyphs(const JString& text, bool allowBitmaps,
                             const std::function<void(FTC_SBit)>& callback) const
{
    if (!mImageType.face_id)
        return;
    FTC_ImageTypeRec type = mImageType;
    // Measuring passes false, forcing outlines so widths match scalable rendering.
    type.flags = allowBitmaps ? FT_LOAD_RENDER : FT_LOAD_NO_BITMAP;
    FTC_CMapCache cmapCache = JFontManager::CMapCache();
    FTC_SBitCache sbitCache = JFontManager::SBitCache();
    const auto* bytes = reinterpret_cast<const FcChar8*>(text.Data());
    int remaining = text.ByteCount();
    for (int i = 0; i < text.Count() && remaining > 0; ++i) {
        FcChar32 character = 0;
        // The return value is the number of bytes consumed, and it is non-positive on an invalid
        // sequence, which ends the walk.
        const int length = FcUtf8ToUcs4(bytes, &character, remaining);
        if (length <= 0)
            return;
        bytes += length;
        remaining -= length;
        // A fresh copy per character keeps one character's fallback face from carrying over to the
        // next.
        FTC_ImageTypeRec source = type;
        FT_UInt glyph = FTC_CMapCache_Lookup(cmapCache, type.face_id, -1, character);
        if (glyph == 0)
            glyph = FallbackGlyph(cmapCache, character, source);
        FTC_SBit sbit = nullptr;
        if (FTC_SBitCache_Lookup(sbitCache, &source, glyph, &sbit, nullptr))
            sbit = nullptr;
        callback(sbit);
    }
}
