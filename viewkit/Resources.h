#pragma once

#include <corekit/JMap.h>
#include <viewkit/JBitmap.h>
#include <viewkit/JColor.h>
#include <viewkit/JImage.h>

// NOTE: internal to libviewkit. The class is neither exported nor in the
// global namespace, so the application's own namespace Resources never meets
// it.
namespace viewkit {

// The built-in glyphs, every visible pixel white, and the process-wide caches
// of their recoloured copies, one per glyph and control state. They live
// from the library's static initialisation until it is unloaded; GUI thread
// only.
class Resources
{
public:
    using BitmapCache = JMap<JColor, JBitmap>;

    Resources() {}

    static JImage Image_ClosButton;
    static JImage Image_MaximizeButton;
    static JImage Image_MinimizeButton;
    static JImage Image_RestoreButton;
    static JImage Image_DropDownIndicator;
    static JImage Image_CheckIndicator;
    static JImage Image_UpButton;
    static JImage Image_DownButton;

    static BitmapCache CheckIndicatorNormalBitmaps;
    static BitmapCache CheckIndicatorDisabledBitmaps;
    static BitmapCache DropDownIndicatorNormalBitmaps;
    static BitmapCache DropDownIndicatorDisabledBitmaps;
    static BitmapCache UpButtonNormalBitmaps;
    static BitmapCache UpButtonDisabledBitmaps;
    static BitmapCache DownButtonNormalBitmaps;
    static BitmapCache DownButtonDisabledBitmaps;

    // The glyph in the colour's red, green and blue with the glyph's own
    // alpha: taken from the cache, or made once and entered in it. The result
    // shares its pixels with the cache entry.
    static JBitmap Recoloured(BitmapCache& cache, const JImage& glyph, JColor colour);
};

} // namespace viewkit
