#pragma once

#include <viewkit/JGeometry.h>
#include <viewkit/ViewKitExport.h>

#include <optional>

// A left press on a window's caption or border that moves or sizes the
// window with the pointer, as a system's own frame does. Nothing happens
// until the pointer has gone StartDistance pixels from the press with the
// button held, so a click released at once moves nothing; from then on,
// and at the release, the window is where the pointer's travel from the
// press puts it, however many steps the pointer took to get there. Points
// and rectangles are screen pixels, as the X server reports the pointer, so
// that where the window has got to meanwhile does not count.
class VIEWKIT_API SdlWindowDrag
{
public:
    static constexpr int StartDistance = 4;

    // A left press at the window's hit code there (0-10, as JWindow answers
    // them), with the pointer and the window's rectangle at the press and
    // the window's smallest and largest size. Codes that are neither caption
    // nor border arm nothing.
    void Press(int hitCode, JPoint pointer, const JRect& window, JSize minimum, JSize maximum);
    // A motion: the window's rectangle now, once the drag has begun. The
    // button found up ends the press where the window is.
    std::optional<JRect> Move(JPoint pointer, bool leftHeld);
    // The release: the window's last rectangle, as for a motion there with
    // the button held; the press is spent.
    std::optional<JRect> Release(JPoint pointer);
    bool Dragging() const { return mDragging; }

private:
    JRect Follow(JPoint travel) const;

    int mCode = 0;
    bool mDragging = false;
    JPoint mPress;
    JRect mWindow;
    JSize mMinimum;
    JSize mMaximum;
};
