#include <viewkit/JWindow.h>
#include <viewkit/SdlWindowDrag.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace {

// The caption and the eight border zones; the maximize button is client
// area to the toolkit.
bool MovesOrSizes(int hitCode)
{
    return hitCode == JWindow::HitCaption ||
           (hitCode >= JWindow::HitLeft && hitCode <= JWindow::HitBottomRight);
}

bool Any(int hitCode, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), hitCode) != codes.end();
}

// A side's new length, within the window's limits and never below a pixel.
int Span(int length, int change, int least, int most)
{
    const int low = std::max(1, least);
    return std::clamp(length + change, low, std::max(low, most));
}

} // namespace

void SdlWindowDrag::Press(int hitCode, JPoint pointer, const JRect& window, JSize minimum, JSize maximum)
{
    mCode = MovesOrSizes(hitCode) ? hitCode : 0;
    mDragging = false;
    mPress = pointer;
    mWindow = window;
    mMinimum = minimum;
    mMaximum = maximum;
}

std::optional<JRect> SdlWindowDrag::Move(JPoint pointer, bool leftHeld)
{
    if (!leftHeld)
        mCode = 0;
    if (mCode == 0) {
        mDragging = false;
        return std::nullopt;
    }
    const JPoint travel{pointer.x - mPress.x, pointer.y - mPress.y};
    if (!mDragging && std::abs(travel.x) < StartDistance && std::abs(travel.y) < StartDistance)
        return std::nullopt;
    mDragging = true;
    return Follow(travel);
}

std::optional<JRect> SdlWindowDrag::Release(JPoint pointer)
{
    std::optional<JRect> last = Move(pointer, true);
    mCode = 0;
    mDragging = false;
    return last;
}

JRect SdlWindowDrag::Follow(JPoint travel) const
{
    JRect to = mWindow;
    if (mCode == JWindow::HitCaption) {
        to.left += travel.x;
        to.right += travel.x;
        to.top += travel.y;
        to.bottom += travel.y;
        return to;
    }
    // The edges under the pointer follow it; the opposite ones stay.
    const int width = mWindow.Width();
    const int height = mWindow.Height();
    using W = JWindow;
    if (Any(mCode, {W::HitLeft, W::HitTopLeft, W::HitBottomLeft}))
        to.left = mWindow.right + 1 - Span(width, -travel.x, mMinimum.width, mMaximum.width);
    if (Any(mCode, {W::HitRight, W::HitTopRight, W::HitBottomRight}))
        to.right = mWindow.left - 1 + Span(width, travel.x, mMinimum.width, mMaximum.width);
    if (Any(mCode, {W::HitTop, W::HitTopLeft, W::HitTopRight}))
        to.top = mWindow.bottom + 1 - Span(height, -travel.y, mMinimum.height, mMaximum.height);
    if (Any(mCode, {W::HitBottom, W::HitBottomLeft, W::HitBottomRight}))
        to.bottom = mWindow.top - 1 + Span(height, travel.y, mMinimum.height, mMaximum.height);
    return to;
}
