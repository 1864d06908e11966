#pragma once

#include <corekit/JString.h>
#include <viewkit/ViewKitExport.h>

#include <ft2build.h>
#include <freetype/freetype.h>
#include <freetype/ftcache.h>

#include <functional>

class JFont;

// The glyph source for one font, shared by measuring and drawing: one cached
// small bitmap per character, mapped through the face's character map with no
// kerning or shaping. A character the face lacks comes from the face that
// fontconfig's fallback list gives for it, at the same pixel size, on the same
// baseline. A short-lived local object.
class VIEWKIT_API JGlyphLoader
{
public:
    // An empty font loads the default font at the default font's size.
    [[nodiscard]] bool Load(const JFont& font);

    // Calls back once per character up to the first invalid UTF-8 sequence,
    // with the glyph's cached record or none when it cannot be had. With
    // allowBitmaps a face's embedded bitmap strike is used when it has one.
    void GetGlyphs(const JString& text, bool allowBitmaps,
                   const std::function<void(FTC_SBit)>& callback) const;

    int Ascent() const { return mAscent; }
    int LineHeight() const { return mLineHeight; }
    int MaxAdvance() const { return mMaxAdvance; }

private:
    FTC_ImageTypeRec mImageType = {};
    int mAscent = 0;
    int mLineHeight = 0;
    int mMaxAdvance = 0;
};
