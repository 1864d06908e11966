#pragma once

#include <viewkit/JColor.h>
#include <viewkit/JGeometry.h>

struct JEvent;
class JScrollBar;

// The vertical bar along the right and the horizontal bar along the bottom
// that the scrolling lists share.
struct ScrollBarPair
{
    // The sliders' colour, plain and under the mouse, until a list is given its own.
    static constexpr JColor DefaultSliderColor = 0xFF0000FF;

    JScrollBar* vertical;
    JScrollBar* horizontal;

    // Shows the bars the content needs inside area, sets their ranges and
    // steps (a vertical step of rowStep) and answers the view that is left.
    JRect Place(const JRect& area, JSize content, int rowStep) const;
    // Hands a wheel turn to the vertical bar when shown, else the horizontal
    // one; false when neither is shown.
    bool ForwardWheel(JEvent* event) const;
};
