#include <viewkit/JGlyphLoader.h>

#include <viewkit/JFont.h>
#include <viewkit/JFontManager.h>

#include <fontconfig/fontconfig.h>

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
    scaler.pixel = 1;
    FT_Size size = nullptr;
    if (FTC_Manager_LookupSize(manager, &scaler, &size))
        return false;
    mImageType.face_id = source.Face();
    mImageType.width = 0;
    mImageType.height = FT_UInt(source.Size());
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
    type.flags = allowBitmaps ? FT_LOAD_RENDER : FT_LOAD_NO_BITMAP;
    FTC_CMapCache cmapCache = JFontManager::CMapCache();
    FTC_SBitCache sbitCache = JFontManager::SBitCache();
    const auto* bytes = reinterpret_cast<const FcChar8*>(text.Data());
    int remaining = text.ByteCount();
    for (int i = 0; i < text.Count() && remaining > 0; ++i) {
        FcChar32 character = 0;
        const int length = FcUtf8ToUcs4(bytes, &character, remaining);
        if (length <= 0)
            return;
        bytes += length;
        remaining -= length;
        const FT_UInt glyph = FTC_CMapCache_Lookup(cmapCache, type.face_id, -1, character);
        FTC_SBit sbit = nullptr;
        if (FTC_SBitCache_Lookup(sbitCache, &type, glyph, &sbit, nullptr))
            sbit = nullptr;
        callback(sbit);
    }
}
