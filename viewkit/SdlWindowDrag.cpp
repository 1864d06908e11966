/*
 * Turns a left press on a window's caption or border into the screen rectangle the window should
 * take as the pointer moves. Press records the hit code, the pointer and the window's rectangle,
 * size limits and maximized state. Move and Release then derive each rectangle, through Follow,
 * from the pointer's whole travel since the press. On a maximized window the first long enough
 * motion switches to a restore, which TakeRestore reports once; Restored then puts the normal-size
 * window under the pointer and dragging goes on from there.
 */
#include <viewkit/JWindow.h>
#include <viewkit/SdlWindowDrag.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace {

bool Any(int hitCode, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), hitCode) != codes.end();
}

// A side's new length, within the window's limits and never below a pixel.
int Span(int length, int change, int least, int most)
{
    // The one-pixel floor beats a smaller minimum, and the upper bound is raised to that floor so
    // std::clamp never gets a top below its bottom.
    const int low = std::max(1, least);
    return std::clamp(length + change, low, std::max(low, most));
}

// The same share of the new length as the offset has of the old one,
// rounded, within the new length.
int Proportional(int offset, int length, int newLength)
{
    if (length <= 0)
        return 0;
    // Adding length before dividing by twice it rounds to nearest: offset 150 of 300 into 200
    // gives (60000 + 300) / 600 = 100.
    const long long scaled = (2LL * offset * newLength + length) / (2LL * length);
    return int(std::clamp<long long>(scaled, 0, std::max(0, newLength - 1)));
}

} // namespace

bool SdlWindowDrag::MovesOrSizes(int hitCode)
{
    return hitCode == JWindow::HitCaption ||
           (hitCode >= JWindow::HitLeft && hitCode <= JWindow::HitBottomRight);
}

void SdlWindowDrag::Press(int hitCode, JPoint pointer, const JRect& window, JSize minimum, JSize maximum,
                          bool maximized)
{
    // A maximized window has no border to size it by.
    const bool arms = maximized ? hitCode == JWindow::HitCaption : MovesOrSizes(hitCode);
    // Code 0 marks an unarmed press, which Move then ignores.
    mCode = arms ? hitCode : 0;
    mPhase = arms ? Phase::Armed : Phase::Idle;
    mMaximized = maximized;
    mRestoreDue = false;
    mHeld = true;
    mPress = pointer;
    mLast = pointer;
    mWindow = window;
    mMinimum = minimum;
    mMaximum = maximum;
}

std::optional<JRect> SdlWindowDrag::Move(JPoint pointer, bool leftHeld)
{
    mLast = pointer;
    if (mPhase == Phase::Restoring) {
        // While restoring, a motion only records the pointer and whether the button is still down;
        // Restored uses both.
        mHeld = mHeld && leftHeld;
        return std::nullopt;
    }
    if (!leftHeld)
        mPhase = Phase::Idle;
    if (mPhase == Phase::Idle)
        return std::nullopt;
    const JPoint travel{pointer.x - mPress.x, pointer.y - mPress.y};
    if (mPhase == Phase::Armed) {
        // Both axes must stay under StartDistance to keep waiting; either one reaching it starts
        // the drag.
        if (std::abs(travel.x) < StartDistance && std::abs(travel.y) < StartDistance)
            return std::nullopt;
        if (mMaximized) {
            mPhase = Phase::Restoring;
            mRestoreDue = true;
            return std::nullopt;
        }
        mPhase = Phase::Dragging;
    }
    return Follow(travel);
}

std::optional<JRect> SdlWindowDrag::Release(JPoint pointer)
{
    // Treated as a held-button motion, so a press that reaches StartDistance only at the release
    // still moves the window.
    std::optional<JRect> last = Move(pointer, true);
    mHeld = false;
    if (mPhase != Phase::Restoring)
        mPhase = Phase::Idle;
    return last;
}

bool SdlWindowDrag::TakeRestore()
{
    const bool due = mRestoreDue;
    mRestoreDue = false;
    return due;
}

std::optional<JRect> SdlWindowDrag::Restored(JSize size)
{
    // A size equal to the maximized rectangle's means the window manager has not yet reported the
    // normal size.
    if (mPhase != Phase::Restoring || size == mWindow.Size() || size.width <= 0 || size.height <= 0)
        return std::nullopt;
    const int x = Proportional(mPress.x - mWindow.left, mWindow.Width(), size.width);
    const int y = std::clamp(mPress.y - mWindow.top, 0, size.height - 1);
    const JRect under{mLast.x - x, mLast.y - y, mLast.x - x + size.width - 1, mLast.y - y + size.height - 1};
    // The drag goes on as for a press here on the restored window's caption.
    mPhase = mHeld ? Phase::Dragging : Phase::Idle;
    mMaximized = false;
    // Later travel is measured from here against the restored rectangle.
    mPress = mLast;
    mWindow = under;
    return under;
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
