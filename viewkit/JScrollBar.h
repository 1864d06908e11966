#pragma once

#include <corekit/JSignal.h>
#include <viewkit/JWidget.h>

#include <cstdint>

// A flat track with one rounded slider and no arrow buttons. The slider's
// length shows the page step against the whole range and its position the
// value; dragging, clicking the track and the wheel change the value, and
// every change is announced through mValueChanged. Products of a value and a
// length are taken in 64 bits, so ranges of millions of pixels map exactly.
class VIEWKIT_API JScrollBar : public JWidget
{
public:
    enum Orientation
    {
        Vertical = 0,
        Horizontal = 1,
    };

    JScrollBar(Orientation orientation, JWidget* parent = nullptr);
    ~JScrollBar() override;

    Orientation GetOrientation() const { return mOrientation; }

    // Each setter that changes the value emits mValueChanged.
    void SetValue(int value);
    int Value() const { return mValue; }
    void SetMinimum(int minimum);
    int Minimum() const { return mMinimum; }
    void SetMaximum(int maximum);
    int Maximum() const { return mMaximum; }
    void SetPageStep(int step);
    int PageStep() const { return mPageStep; }
    void SetSingleStep(int step) { mSingleStep = step; }
    int SingleStep() const { return mSingleStep; }
    void SetSliderMinLength(int length);
    int SliderMinLength() const { return mSliderMinLength; }
    void SetSliderRadius(int radius);
    void SetSliderColor(JColor color);
    JColor SliderColor() const { return mSliderColor; }
    void SetSliderColorHover(JColor color);
    JColor SliderColorHover() const { return mSliderColorHover; }

    const JRect& SliderRect() const { return mSliderRect; }
    bool Hovering() const { return mHovering; }
    bool Dragging() const { return mDragging; }

    // Clamped; true when it changed (and was emitted). The slider stays.
    bool ChangeValue(int value);
    // Clamped to the travel; true when the slider moved. The value stays.
    bool ChangeSliderPos(int position);
    bool UpdateSliderLength();
    bool UpdateSliderPos();
    bool UpdateValue();

    JSignal<int> mValueChanged;

protected:
    bool Event(JEvent* event) override;
    void PaintEvent(JPaintEvent* event) override;
    void MouseEvent(JMouseEvent* event) override;

private:
    int Length() const;
    int SliderLength() const;
    int SliderPos() const;
    int Travel() const;
    int Clamp(int64_t value) const;
    bool OnSlider(JPoint point) const { return mSliderRect.IsValid() && mSliderRect.Contains(point); }
    int Along(JPoint point) const { return mOrientation == Vertical ? point.y : point.x; }
    void PlaceSlider(int position, int length);

    Orientation mOrientation;
    JRect mSliderRect;
    JColor mSliderColor = 0;
    JColor mSliderColorHover = 0;
    int mSliderMinLength = 10;
    int mSliderRadius = 0;
    int mValue = 0;
    int mMinimum = 0;
    int mMaximum = 0;
    int mPageStep = 0;
    int mSingleStep = 10;
    int mDragPos = 0;
    bool mHovering = false;
    bool mDragging = false;
};
