#pragma once

#include <viewkit/JGeometry.h>
#include <viewkit/ViewKitExport.h>

#include <cstdint>

// Tells a double-click from two quick presses. SDL's click count allows 32
// pixels between the presses, more than a grid row, so two presses on
// neighbouring rows would count: here the second press must come from the
// same window and button, within Radius logical pixels of the first and
// within the system's double-click time. The toolkit's input routing then
// asks for the same widget, and a grid for the same row.
class VIEWKIT_API SdlDoubleClick
{
public:
    static constexpr int Radius = 4;
    static constexpr uint32_t DefaultInterval = 500;

    // SDL's double-click time hint in milliseconds, else DefaultInterval.
    static uint32_t Interval();

    // A press at the point (logical pixels of the window), at SDL's time
    // stamp in milliseconds; sdlClicks is SDL's own count, which must agree.
    // True when it completes a double-click; the press after one starts
    // afresh.
    bool Press(uint32_t window, int button, JPoint point, uint32_t timestamp, int sdlClicks);
    // The last press completes nothing: it became something else.
    void Forget() { mPending = false; }

private:
    bool mPending = false;
    uint32_t mWindow = 0;
    int mButton = 0;
    JPoint mPoint;
    uint32_t mTimestamp = 0;
};
