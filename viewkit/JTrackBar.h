#pragma once

#include <corekit/JSignal.h>
#include <viewkit/JImage.h>
#include <viewkit/JWidget.h>

// A slider: a line with a button standing for the first value, a fill up to
// the button and a second, independent fill. The button is moved by dragging
// it (relative to the pointer's movement) or by a press on the line, which
// makes the button's leading edge jump to the pointer.
//
// NOTE: with a range whose maximum is not above its minimum, or a button at
// least as long as the widget, the mappings have nothing to divide by: the
// button and the fill sit at the start and the value is the minimum.
class VIEWKIT_API JTrackBar : public JWidget
{
public:
    enum TrackType
    {
        Horizontal = 0,
        Vertical = 1,
    };

    explicit JTrackBar(JWidget* parent = nullptr);
    ~JTrackBar() override;

    void SetType(TrackType type);
    TrackType Type() const { return mType; }
    void SetMainLineSize(int size);
    void SetMainLineBackColor(JColor color);
    void SetMainLineFillColor1(JColor color);
    void SetMainLineFillColor2(JColor color);
    void SetButtonColor(JColor color);
    void SetButtonColorHover(JColor color);
    void SetButtonColorDisabled(JColor color);
    void SetButtonSize(const JSize& size);
    void SetButtonImage(const JImage& image);
    void SetMaximum(int maximum);
    int Maximum() const { return mMaximum; }
    void SetMinimum(int minimum);
    int Minimum() const { return mMinimum; }
    // Clamped to the range; emit their signal when the value changes.
    void SetValue1(int value);
    int Value1() const { return mValue1; }
    void SetValue2(int value);
    int Value2() const { return mValue2; }

    int ButtonPosition() const { return mButtonPosition; }
    int MainLine2Length() const { return mMainLine2Length; }
    const JRect& MainLineRect() const { return mMainLineRect; }

    void ComputeMainLineDrawArea();
    void ComputeButtonLocation();
    void ComputeMainLine2Length();
    // Emits mValue1Changed even when the value stays the same.
    void ComputeValue();

    JSignal<int> mValue1Changed;
    JSignal<int> mValue2Changed;
    // The first value when the user finishes a press on the line or a drag.
    JSignal<int> mValue1Committed;

protected:
    bool Event(JEvent* event) override;
    void PaintEvent(JPaintEvent* event) override;

private:
    int Length() const { return mType == Horizontal ? Width() : Height(); }
    int ButtonLength() const { return mType == Horizontal ? mButtonSize.width : mButtonSize.height; }
    int TrackLength() const { return Length() - ButtonLength(); }
    int Along(const JPoint& point) const { return mType == Horizontal ? point.x : point.y; }
    void SetColor(JColor& member, JColor color);
    void MousePressed(int position);
    void MouseMoved(int position);

    TrackType mType = Horizontal;
    int mMainLineSize = 10;
    JColor mMainLineBackColor = 0;
    JColor mMainLineFillColor1 = 0;
    JColor mMainLineFillColor2 = 0;
    JSize mButtonSize{-1, -1};
    JColor mButtonColor = 0;
    JColor mButtonColorHover = 0;
    JColor mButtonColorDisabled = 0;
    JImage mButtonImage;
    int mMaximum = 100;
    int mMinimum = 0;
    int mValue1 = 0;
    int mValue2 = 0;
    int mButtonPosition = 0;
    int mDragPosition = 0;
    int mMainLine2Length = 0;
    JRect mMainLineRect{0, 0, -1, -1};
    bool mDragging = false;
};
