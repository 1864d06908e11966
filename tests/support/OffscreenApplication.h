#pragma once

#include <viewkit/JApplication.h>
#include <viewkit/JFont.h>

#include <cstdlib>
#include <memory>

// The GUI application on SDL's offscreen video driver, for the lifetime of the
// object: windows are real SDL windows with frame buffers, and nothing needs a
// display. The default font is the program's.
class OffscreenApplication
{
public:
    OffscreenApplication()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("LANG", "en_US.UTF-8", 1);
        mApplication = std::make_unique<JApplication>();
        JFont::SetDefaultFont(JFont("Microsoft YaHei", 12, JFont::Normal, 80));
    }

private:
    std::unique_ptr<JApplication> mApplication;
};
