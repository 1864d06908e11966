/*
 * Defines the built-in glyph images and their empty recolouring caches, and recolours a glyph on
 * demand. Recoloured looks the colour up in the given cache. On a miss it converts the glyph to a
 * bitmap, repaints its white pixels in the colour and stores the result under that colour. Each
 * glyph and colour is therefore converted once, and later calls return the stored bitmap.
 */
#include <viewkit/GlyphData.h>
#include <viewkit/Resources.h>

namespace viewkit {

// Built in this order at static initialisation and destroyed in reverse.
JImage Resources::Image_ClosButton(Image_CloseButton_Data, Image_CloseButton_Size);
JImage Resources::Image_MaximizeButton(Image_MaximizeButton_Data, Image_MaximizeButton_Size);
JImage Resources::Image_MinimizeButton(Image_MinimizeButton_Data, Image_MinimizeButton_Size);
JImage Resources::Image_RestoreButton(Image_RestoreButton_Data, Image_RestoreButton_Size);
JImage Resources::Image_DropDownIndicator(Image_DropDownIndicator_Data, Image_DropDownIndicator_Size);
JImage Resources::Image_CheckIndicator(Image_CheckIndicator_Data, Image_CheckIndicator_Size);
JImage Resources::Image_UpButton(Image_UpButton_Data, Image_UpButton_Size);
JImage Resources::Image_DownButton(Image_DownButton_Data, Image_DownButton_Size);

// Each cache starts empty and grows by one entry per new colour; nothing here removes entries.
Resources::BitmapCache Resources::CheckIndicatorNormalBitmaps;
Resources::BitmapCache Resources::CheckIndicatorDisabledBitmaps;
Resources::BitmapCache Resources::DropDownIndicatorNormalBitmaps;
Resources::BitmapCache Resources::DropDownIndicatorDisabledBitmaps;
Resources::BitmapCache Resources::UpButtonNormalBitmaps;
Resources::BitmapCache Resources::UpButtonDisabledBitmaps;
Resources::BitmapCache Resources::DownButtonNormalBitmaps;
Resources::BitmapCache Resources::DownButtonDisabledBitmaps;

JBitmap Resources::Recoloured(BitmapCache& cache, const JImage& glyph, JColor colour)
{
    auto found = cache.StdMap().find(colour);
    if (found != cache.StdMap().end())
        return found->second;
    JBitmap bitmap = glyph;
    bitmap.ReplaceColor(0xFFFFFFFF, colour, true);
    cache.StdMap().emplace(colour, bitmap);
    return bitmap;
}

} // namespace viewkit
