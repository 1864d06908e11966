#pragma once

#include <viewkit/JGeometry.h>
#include <viewkit/ViewKitExport.h>

// When a press on a window's caption or border becomes a move or resize by
// the window manager: only once the pointer has moved StartDistance pixels
// from the press with the left button held, never at the press itself, so a
// click that is released at once moves nothing.
class VIEWKIT_API SdlWindowDrag
{
public:
    static constexpr int StartDistance = 4;

    // A left press at the window's hit code there (0-10, as JWindow answers
    // them); codes that are neither caption nor border arm nothing.
    void Press(int hitCode, JPoint point);
    // A motion: the hit code whose move or resize starts now, else 0. Once
    // started, or once the button is found up, the press is spent.
    int Move(JPoint point, bool leftHeld);
    void Release() { mCode = 0; }
    // Where the last press was, from which a move or resize runs.
    JPoint PressPoint() const { return mPress; }

private:
    int mCode = 0;
    JPoint mPress;
};
