#pragma once

#include "support/ScreenshotFolder.h"

#include <viewkit/JImage.h>
#include <viewkit/JWidget.h>
#include <viewkit/PlatformWindow.h>

#include <filesystem>
#include <string>
#include <vector>

// Saves what the offscreen native windows show, the first one's frame with
// the later ones over it at their screen places, as
// "screenshots/<name>.png" in the build folder. For looking at, as an
// operator would; the path is returned, empty when saving failed.
inline std::string SaveWindowPicture(const std::vector<JWidget*>& windows, const std::string& name)
{
    const JRect base = windows.front()->Geometry();
    JBitmap picture(base.Width(), base.Height(), false);
    auto* target = reinterpret_cast<uint32_t*>(picture.Pixel());
    for (JWidget* window : windows) {
        const uint32_t* pixels = window->Window()->mPixels;
        if (pixels == nullptr)
            return {};
        int dx = window->Geometry().left - base.left;
        int dy = window->Geometry().top - base.top;
        for (int y = 0; y < window->Height(); ++y)
            for (int x = 0; x < window->Width(); ++x)
                if (x + dx >= 0 && x + dx < base.Width() && y + dy >= 0 && y + dy < base.Height())
                    target[(y + dy) * base.Width() + x + dx] = pixels[y * window->Width() + x] | 0xFF000000u;
    }
    const std::string path = ScreenshotFolder() + "/" + name + ".png";
    JImage image;
    static_cast<JBitmap&>(image) = picture;
    return image.Save(JString(path), JImage::PNG) ? path : std::string();
}
