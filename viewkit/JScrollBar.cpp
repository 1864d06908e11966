/*
 * Keeps a value between a minimum and a maximum and mirrors it as a slider rectangle along the
 * bar, converting in both directions. Setters and resizes recompute the slider length first, then
 * re-clamp the value, then place the slider, because the position scales by the travel that the
 * length leaves. Mouse presses and drags go the other way: they move the slider, and the value is
 * derived from where it lands. The wheel steps the value and the slider follows. Each path keeps
 * the value and the rectangle in step before it repaints.
 */
#include <viewkit/JPainter.h>
#include <viewkit/JScrollBar.h>

#include <algorithm>

JScrollBar::JScrollBar(Orientation orientation, JWidget* parent) : JWidget(parent), mOrientation(orientation)
{
}

JScrollBar::~JScrollBar() = default;

// The length along the bar's axis, floored at 0 so that a collapsed widget gives no negative
// travel.
int JScrollBar::Length() const
{
    return std::max(0, mOrientation == Vertical ? Height() : Width());
}

int JScrollBar::SliderLength() const
{
    return mOrientation == Vertical ? mSliderRect.Height() : mSliderRect.Width();
}

int JScrollBar::SliderPos() const
{
    return mOrientation == Vertical ? mSliderRect.top : mSliderRect.left;
}

// The room the slider can move in. It is 0 when the slider fills or overflows the bar, which the
// conversions below treat as a single position.
int JScrollBar::Travel() const
{
    return std::max(0, Length() - SliderLength());
}

// NOTE: a maximum below the minimum is kept as it is; clamping then gives the
// maximum.
int JScrollBar::Clamp(int64_t value) const
{
    return int(std::min<int64_t>(std::max<int64_t>(value, mMinimum), mMaximum));
}

// The slider always spans the bar's full breadth, and position and length are taken along the
// axis. A length of 0 gives a rectangle whose far edge lies before its near edge.
void JScrollBar::PlaceSlider(int position, int length)
{
    if (mOrientation == Vertical)
        mSliderRect = {0, position, Width() - 1, position + length - 1};
    else
        mSliderRect = {position, 0, position + length - 1, Height() - 1};
}

// The slider shows the page against the whole range plus one page. With bar length 200, page 100,
// minimum 0 and maximum 300, the total is 400 and the slider is 200*100/400 = 50 pixels long. The
// length is never below mSliderMinLength, and the old position is kept.
bool JScrollBar::UpdateSliderLength()
{
    int64_t total = int64_t(mMaximum) + mPageStep - mMinimum;
    int length = 0;
    if (total != 0)
        length = int(std::max<int64_t>(int64_t(Length()) * mPageStep / total, mSliderMinLength));
    JRect old = mSliderRect;
    PlaceSlider(SliderPos(), length);
    // Callers use this to skip re-placing and repainting when the length did not change.
    return mSliderRect != old;
}

bool JScrollBar::UpdateSliderPos()
{
    int64_t range = int64_t(mMaximum) - mMinimum;
    // Maps the value onto the travel. With value 150 in 0..300 and travel 150, the slider sits at
    // 75. An empty range puts it at 0.
    int64_t position = range == 0 ? 0 : (int64_t(mValue) - mMinimum) * Travel() / range;
    return ChangeSliderPos(int(std::clamp<int64_t>(position, 0, Travel())));
}

bool JScrollBar::UpdateValue()
{
    int travel = Travel();
    // The inverse of UpdateSliderPos: slider 75 of travel 150 over range 300 gives 150. The result
    // is clamped to int before ChangeValue clamps it to the range.
    int64_t offset = travel == 0 ? 0 : (int64_t(mMaximum) - mMinimum) * SliderPos() / travel;
    return ChangeValue(int(std::clamp<int64_t>(offset + mMinimum, INT32_MIN, INT32_MAX)));
}

// mValueChanged fires only on a real change, after mValue is stored, so handlers that read Value()
// see the new value.
bool JScrollBar::ChangeValue(int value)
{
    int clamped = Clamp(value);
    if (clamped == mValue)
        return false;
    mValue = clamped;
    mValueChanged(mValue);
    return true;
}

bool JScrollBar::ChangeSliderPos(int position)
{
    int clamped = std::clamp(position, 0, Travel());
    if (clamped == SliderPos())
        return false;
    PlaceSlider(clamped, SliderLength());
    return true;
}

// The slider is placed from the stored value, so it reflects the clamped value, not the requested
// one.
void JScrollBar::SetValue(int value)
{
    if (!ChangeValue(value))
        return;
    UpdateSliderPos();
    Repaint();
}

void JScrollBar::SetMinimum(int minimum)
{
    if (minimum == mMinimum)
        return;
    mMinimum = minimum;
    // The order matters: the length decides the travel, and the value must be clamped to the new
    // range before it is mapped onto that travel.
    UpdateSliderLength();
    ChangeValue(mValue);
    UpdateSliderPos();
    Repaint();
}

void JScrollBar::SetMaximum(int maximum)
{
    if (maximum == mMaximum)
        return;
    mMaximum = maximum;
    UpdateSliderLength();
    ChangeValue(mValue);
    UpdateSliderPos();
    Repaint();
}

void JScrollBar::SetPageStep(int step)
{
    if (step == mPageStep)
        return;
    mPageStep = step;
    // Only a changed length alters the travel, so the position is recomputed only then.
    if (UpdateSliderLength()) {
        UpdateSliderPos();
        Repaint();
    }
}

void JScrollBar::SetSliderMinLength(int length)
{
    if (length == mSliderMinLength)
        return;
    mSliderMinLength = length;
    if (UpdateSliderLength()) {
        UpdateSliderPos();
        Repaint();
    }
}

void JScrollBar::SetSliderRadius(int radius)
{
    if (radius == mSliderRadius)
        return;
    mSliderRadius = radius;
    Repaint();
}

void JScrollBar::SetSliderColor(JColor color)
{
    if (color == mSliderColor)
        return;
    mSliderColor = color;
    Repaint();
}

void JScrollBar::SetSliderColorHover(JColor color)
{
    if (color == mSliderColorHover)
        return;
    mSliderColorHover = color;
    Repaint();
}

bool JScrollBar::Event(JEvent* event)
{
    switch (event->Type()) {
    case JEvent::MouseWheel:
        // Wheel events are handled here and consumed, so they never reach JWidget::Event.
        MouseEvent(static_cast<JMouseEvent*>(event));
        return true;
    case JEvent::MouseLeave:
    case JEvent::Hide:
        // A hidden bar is not repainted, but its hover state is still cleared so that it shows
        // unhovered when it returns.
        if (mHovering) {
            mHovering = false;
            if (event->Type() == JEvent::MouseLeave)
                Repaint();
        }
        break;
    // A new size changes the length along the axis, so the slider is rebuilt from the current
    // value.
    case JEvent::Resize:
        UpdateSliderLength();
        UpdateSliderPos();
        Repaint();
        break;
    default:
        break;
    }
    return JWidget::Event(event);
}

void JScrollBar::MouseEvent(JMouseEvent* event)
{
    int at = Along(event->mPoint);
    switch (event->Type()) {
    case JEvent::MousePress:
        if (event->mButton != JMouseButtonLeft)
            return;
        // A press on the slider starts a drag from the press point. A press on the track centres
        // the slider on the point: with slider length 50, a click at 120 gives position 95, within
        // the travel. The value then follows the slider.
        if (OnSlider(event->mPoint)) {
            mDragging = true;
            mDragPos = at;
        } else if (ChangeSliderPos(std::clamp(at - SliderLength() / 2, 0, Travel()))) {
            UpdateValue();
            Repaint();
        }
        return;
    case JEvent::MouseMove:
        if (mDragging) {
            // Movement is relative, and mDragPos follows the pointer even when the slider is
            // pinned at an end, so moving back moves the slider at once.
            int delta = at - mDragPos;
            mDragPos = at;
            if (ChangeSliderPos(std::clamp(SliderPos() + delta, 0, Travel()))) {
                UpdateValue();
                Repaint();
            }
        } else if (bool over = OnSlider(event->mPoint); over != mHovering) {
            mHovering = over;
            Repaint();
        }
        return;
    case JEvent::MouseRelease:
        if (event->mButton == JMouseButtonLeft)
            mDragging = false;
        return;
    // A positive delta lowers the value: with single step 10 and delta 3, the value drops by 30,
    // computed in 64 bits and clamped to the range.
    case JEvent::MouseWheel:
        if (ChangeValue(Clamp(int64_t(mValue) - int64_t(mSingleStep) * event->mDelta))) {
            UpdateSliderPos();
            Repaint();
        }
        return;
    default:
        return;
    }
}

void JScrollBar::PaintEvent(JPaintEvent*)
{
    JPainter painter(this);
    // The slider is drawn only while its rectangle is valid, in the hover colour while the pointer
    // is over it.
    DrawBackground(painter, LocalRect(), BackColor());
    if (mSliderRect.IsValid())
        painter.FillRoundedRect(mSliderRect, mSliderRadius, mHovering ? mSliderColorHover : mSliderColor);
}
