/*
 * Keeps two values and three pixel measures derived from them: the main line's rectangle across
 * the widget, the button's offset along the track for Value1 and the second fill's length for
 * Value2. Setters clamp and recompute, and a resize recomputes all three. Mouse input runs the
 * mapping backwards: a press off the button or a drag moves mButtonPosition, and ComputeValue
 * turns that into Value1. A drag starts only with a press on the button and ends with the left
 * release, which commits the value.
 */
#include <viewkit/JPainter.h>
#include <viewkit/JTrackBar.h>

#include <algorithm>
#include <cstdint>

namespace {
// span * part / whole in 64 bits, truncating toward zero; 0 when whole is not
// positive.
int64_t Scale(int64_t span, int64_t part, int64_t whole)
{
    // Multiplies before dividing to keep precision; 64 bits keep span * part from overflowing for
    // int inputs. Scale(200, 50, 100) gives 100.
    return whole > 0 ? span * part / whole : 0;
}
} // namespace

JTrackBar::JTrackBar(JWidget* parent) : JWidget(parent)
{
    SetMouseTransparent(false);
}

JTrackBar::~JTrackBar() = default;

void JTrackBar::SetType(TrackType type)
{
    // All three measures depend on the axis, so a new type recomputes each of them.
    if (type == mType)
        return;
    mType = type;
    ComputeMainLineDrawArea();
    ComputeButtonLocation();
    ComputeMainLine2Length();
    Repaint();
}

void JTrackBar::SetMainLineSize(int size)
{
    if (size == mMainLineSize)
        return;
    mMainLineSize = size;
    ComputeMainLineDrawArea();
    Repaint();
}

void JTrackBar::SetColor(JColor& member, JColor color)
{
    if (color == member)
        return;
    member = color;
    Repaint();
}

void JTrackBar::SetMainLineBackColor(JColor color)
{
    SetColor(mMainLineBackColor, color);
}

void JTrackBar::SetMainLineFillColor1(JColor color)
{
    SetColor(mMainLineFillColor1, color);
}

void JTrackBar::SetMainLineFillColor2(JColor color)
{
    SetColor(mMainLineFillColor2, color);
}

void JTrackBar::SetButtonColor(JColor color)
{
    SetColor(mButtonColor, color);
}

void JTrackBar::SetButtonColorHover(JColor color)
{
    SetColor(mButtonColorHover, color);
}

void JTrackBar::SetButtonColorDisabled(JColor color)
{
    SetColor(mButtonColorDisabled, color);
}

void JTrackBar::SetButtonSize(const JSize& size)
{
    if (size == mButtonSize)
        return;
    mButtonSize = size;
    Repaint();
}

void JTrackBar::SetButtonImage(const JImage& image)
{
    // Compares Pixel(), so an image with the same Pixel() counts as unchanged and does not
    // repaint.
    if (image.Pixel() == mButtonImage.Pixel())
        return;
    mButtonImage = image;
    Repaint();
}

void JTrackBar::SetMaximum(int maximum)
{
    if (maximum == mMaximum)
        return;
    mMaximum = maximum;
    Repaint();
}

void JTrackBar::SetMinimum(int minimum)
{
    if (minimum == mMinimum)
        return;
    mMinimum = minimum;
    Repaint();
}

void JTrackBar::SetValue1(int value)
{
    // With range 0..100, 150 becomes 100. The maximum is applied last, so if it lies below the
    // minimum it wins.
    value = std::min(std::max(value, mMinimum), mMaximum);
    if (value == mValue1)
        return;
    mValue1 = value;
    ComputeButtonLocation();
    Repaint();
    // Emitted only for a real change, after the repaint request.
    mValue1Changed(value);
}

void JTrackBar::SetValue2(int value)
{
    value = std::min(std::max(value, mMinimum), mMaximum);
    if (value == mValue2)
        return;
    mValue2 = value;
    ComputeMainLine2Length();
    Repaint();
    mValue2Changed(value);
}

void JTrackBar::ComputeMainLineDrawArea()
{
    if (mType == Horizontal) {
        // Centres the line across the widget: a height of 30 and a size of 10 give rows 10..19.
        int top = (Height() - mMainLineSize) / 2;
        mMainLineRect = {0, top, Width() - 1, top + mMainLineSize - 1};
    } else {
        int left = (Width() - mMainLineSize) / 2;
        mMainLineRect = {left, 0, left + mMainLineSize - 1, Height() - 1};
    }
}

void JTrackBar::ComputeButtonLocation()
{
    int64_t range = int64_t(mMaximum) - mMinimum;
    // The button's leading edge is the track length (widget less button) times the value's share
    // of the range. A width of 220, a button of 20, range 0..100 and value 50 give 200 * 50 / 100
    // = 100.
    mButtonPosition = TrackLength() > 0 ? int(Scale(TrackLength(), int64_t(mValue1) - mMinimum, range)) : 0;
}

void JTrackBar::ComputeMainLine2Length()
{
    // Scales over the whole widget length, not the track, so a value at the maximum fills the
    // entire line.
    mMainLine2Length = int(Scale(Length(), int64_t(mValue2) - mMinimum, int64_t(mMaximum) - mMinimum));
}

void JTrackBar::ComputeValue()
{
    int64_t range = int64_t(mMaximum) - mMinimum;
    // The inverse mapping, truncated toward zero: position 101 on a 200-pixel track over 0..100
    // gives 50.
    mValue1 = int(mMinimum + (range > 0 ? Scale(range, mButtonPosition, TrackLength()) : 0));
    mValue1Changed(mValue1);
}

void JTrackBar::MousePressed(int position)
{
    mDragPosition = position;
    // A press on the button, edges included, only starts a drag; the value changes once the
    // pointer moves.
    if (position >= mButtonPosition && position <= mButtonPosition + ButtonLength()) {
        mDragging = true;
        return;
    }
    // Elsewhere the leading edge jumps to the pointer, clamped to 0..track length. max(0, ...)
    // keeps the bounds ordered when the button is longer than the widget. The new value is
    // committed at once.
    mButtonPosition = std::clamp(position, 0, std::max(0, TrackLength()));
    ComputeValue();
    mValue1Committed(mValue1);
    Repaint();
}

void JTrackBar::MouseMoved(int position)
{
    // Moves by the pointer's change since the last event, not to the pointer, so the grab point
    // inside the button is kept.
    int moved = std::clamp(mButtonPosition + (position - mDragPosition), 0, std::max(0, TrackLength()));
    // Updated even when clamping holds the button at an end, so movement past the end is dropped
    // rather than stored up.
    mDragPosition = position;
    if (moved == mButtonPosition)
        return;
    mButtonPosition = moved;
    ComputeValue();
    Repaint();
}

bool JTrackBar::Event(JEvent* event)
{
    auto* mouse = static_cast<JMouseEvent*>(event);
    switch (event->Type()) {
    case JEvent::Resize:
        ComputeMainLineDrawArea();
        ComputeButtonLocation();
        ComputeMainLine2Length();
        break;
    case JEvent::MousePress:
        if (mouse->mButton == JMouseButtonLeft)
            MousePressed(Along(mouse->mPoint));
        break;
    case JEvent::MouseMove:
        if (mDragging)
            MouseMoved(Along(mouse->mPoint));
        break;
    case JEvent::MouseRelease:
        if (mouse->mButton == JMouseButtonLeft && mDragging) {
            mDragging = false;
            // Commits once per drag, on the left release only.
            mValue1Committed(mValue1);
        }
        break;
    default:
        break;
    }
    // Every event is still passed on to JWidget.
    return JWidget::Event(event);
}

void JTrackBar::PaintEvent(JPaintEvent*)
{
    JPainter painter(this);
    int size = mMainLineSize;
    if (mType == Horizontal) {
        int top = mMainLineRect.top;
        // Three layers, back to front: the background, the second fill, then the first fill up to
        // the button's leading edge, which covers the second where they overlap.
        painter.FillRect({0, top, Width() - 1, top + size - 1}, mMainLineBackColor);
        painter.FillRect({0, top, mMainLine2Length - 1, top + size - 1}, mMainLineFillColor2);
        painter.FillRect({0, top, mButtonPosition - 1, top + size - 1}, mMainLineFillColor1);
        // The button is centred across the axis, with its leading edge at mButtonPosition.
        int y = (Height() - mButtonSize.height) / 2;
        JRect button{mButtonPosition, y, mButtonPosition + mButtonSize.width - 1, y + mButtonSize.height - 1};
        // A set image is drawn centred in the button rectangle in place of the button colour.
        if (!mButtonImage.IsEmpty())
            painter.DrawImage(button, mButtonImage, JPainter::Center);
        else
            painter.FillRect(button, mButtonColor);
        return;
    }
    // The vertical case paints the same layers downward from the top, at the line's left edge.
    int left = mMainLineRect.left;
    painter.FillRect({left, 0, left + size - 1, Height() - 1}, mMainLineBackColor);
    painter.FillRect({left, 0, left + size - 1, mMainLine2Length - 1}, mMainLineFillColor2);
    painter.FillRect({left, 0, left + size - 1, mButtonPosition - 1}, mMainLineFillColor1);
    int x = (Width() - mButtonSize.width) / 2;
    JRect button{x, mButtonPosition, x + mButtonSize.width - 1, mButtonPosition + mButtonSize.height - 1};
    if (!mButtonImage.IsEmpty())
        painter.DrawImage(button, mButtonImage, JPainter::Center);
    else
        painter.FillRect(button, mButtonColor);
}
