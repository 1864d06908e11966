#pragma once

#include <viewkit/JGeometry.h>
#include <viewkit/ViewKitExport.h>

#include <cstdint>
#include <optional>

// A left press on a window's caption or border that moves or sizes the
// window with the pointer, as a system's own frame does. Nothing happens
// until the pointer has gone StartDistance pixels from the press with the
// button held, so a click released at once moves nothing; from then on,
// and at the release, the window is where the pointer's travel from the
// press puts it, however many steps the pointer took to get there. Points
// and rectangles are screen pixels, as the X server reports the pointer, so
// that where the window has got to meanwhile does not count.
//
// A maximized window's caption, once dragged, first takes the window back to
// its normal size, which the window manager decides; the window then comes
// under the pointer, the pointer as far across it in proportion and as far
// down as it was on the maximized one, and follows it from there.
class VIEWKIT_API SdlWindowDrag
{
public:
    static constexpr int StartDistance = 4;

    // Whether a left press at the hit code (0-10, as JWindow answers them)
    // moves or sizes the window: the caption and the eight border zones. The
    // maximize button is client area to the toolkit.
    static bool MovesOrSizes(int hitCode);

    // A left press at the window's hit code there, with the pointer and the
    // window's rectangle at the press and the window's smallest and largest
    // size. Codes that neither move nor size arm nothing; a maximized
    // window's caption arms the restore.
    void Press(int hitCode, JPoint pointer, const JRect& window, JSize minimum, JSize maximum,
               bool maximized = false);
    // A motion: the window's rectangle now, once the drag has begun. The
    // button found up ends the press where the window is.
    std::optional<JRect> Move(JPoint pointer, bool leftHeld);
    // The release: the window's last rectangle, as for a motion there with
    // the button held; the press is spent, but for a restore under way,
    // which still puts the window where the pointer was let go.
    std::optional<JRect> Release(JPoint pointer);
    // True once, when the drag of a maximized window has begun: the window
    // is to be restored.
    bool TakeRestore();
    // The window's size now that it is no longer maximized: its rectangle
    // under the pointer, from where the drag goes on while the button is
    // held. None unless a restore is under way and the size is no longer the
    // maximized one (the window manager reports the size and the state
    // apart, in either order).
    std::optional<JRect> Restored(JSize size);
    bool Dragging() const { return mPhase == Phase::Dragging; }
    bool Restoring() const { return mPhase == Phase::Restoring; }

private:
    enum class Phase : uint8_t
    {
        Idle,
        // Pressed, the pointer not yet StartDistance away.
        Armed,
        Dragging,
        // A maximized window asked back to its normal size.
        Restoring,
    };

    JRect Follow(JPoint travel) const;

    Phase mPhase = Phase::Idle;
    int mCode = 0;
    bool mMaximized = false;
    bool mRestoreDue = false;
    // The button is still down.
    bool mHeld = false;
    JPoint mPress;
    JPoint mLast;
    JRect mWindow;
    JSize mMinimum;
    JSize mMaximum;
};
