#include <viewkit/SdlWindowDrag.h>

#include <cstdlib>

namespace {
// The caption (1) and the eight border zones (3-10); 2 is the maximize
// button, which is client area to the toolkit.
bool MovesOrSizes(int hitCode)
{
    return hitCode == 1 || (hitCode >= 3 && hitCode <= 10);
}
} // namespace

void SdlWindowDrag::Press(int hitCode, JPoint point)
{
    mCode = MovesOrSizes(hitCode) ? hitCode : 0;
    mPress = point;
}

int SdlWindowDrag::Move(JPoint point, bool leftHeld)
{
    if (!leftHeld)
        mCode = 0;
    if (mCode == 0)
        return 0;
    if (std::abs(point.x - mPress.x) < StartDistance && std::abs(point.y - mPress.y) < StartDistance)
        return 0;
    const int started = mCode;
    mCode = 0;
    return started;
}
