/*
 * Checks a vertical JScrollBar on a FakeScreen: slider size and position, dragging, track clicks,
 * the wheel, empty ranges, range changes and hover. MakeBar places a bar 20 pixels wide in the
 * screen's window and records each value the bar emits in mEmitted. The mouse helpers send events
 * at x = 5, inside the bar. Tests that build several bars delete each one before the next MakeBar.
 */
#include "FakeScreen.h"

#include <viewkit/JScrollBar.h>

#include <gtest/gtest.h>

namespace {

// A vertical bar 20 x length at (0, 0) of its own window.
class ScrollBarTest : public ::testing::Test
{
protected:
    // Each call replaces mBar. The emitted list is shared by all bars of one test.
    JScrollBar* MakeBar(int length, int minimum, int maximum, int page)
    {
        mBar = new JScrollBar(JScrollBar::Vertical, &mScreen.mWindow);
        mBar->SetGeometry({0, 0, 19, length - 1});
        mBar->SetMinimum(minimum);
        mBar->SetMaximum(maximum);
        mBar->SetPageStep(page);
        mBar->mValueChanged.Connect([this](int value) { mEmitted.push_back(value); });
        return mBar;
    }
    // A single move carries the whole delta, so the value changes in one step.
    void Drag(int fromY, int toY)
    {
        mScreen.Mouse(JEvent::MousePress, {5, fromY}, JMouseButtonLeft);
        mScreen.Mouse(JEvent::MouseMove, {5, toY});
        mScreen.Mouse(JEvent::MouseRelease, {5, toY}, JMouseButtonLeft);
    }
    int SliderLength() const { return mBar->SliderRect().Height(); }
    int SliderPos() const { return mBar->SliderRect().top; }

    // The screen is 1100 pixels tall, so a 1000-pixel bar fits.
    FakeScreen mScreen{40, 1100};
    JScrollBar* mBar = nullptr;
    std::vector<int> mEmitted;
};

struct SliderCase
{
    int length;
    int maximum;
    int page;
    int value;
    int sliderLength;
    int sliderPos;
};

TEST_F(ScrollBarTest, SliderLengthAndPositionFollowRangePageAndValue)
{
    // The expected numbers fit a slider length of length × page / (range + page), at least 10,
    // rounded down. They also fit a position of (length − slider) × value / range, rounded down.
    // For the first case, 200 × 100 / 400 = 50 and 150 × 150 / 300 = 75. In the last case, 1000 ×
    // 2,000,000 / 12,000,000 = 166.7 gives 166.
    const SliderCase cases[] = {
        {200, 300, 100, 150, 50, 75},
        {200, 300, 100, 300, 50, 150},
        {200, 10000, 1, 5000, 10, 95},
        // No range and no page: no slider at all.
        {200, 0, 0, 0, 0, 0},
        // A range of 10^7 pixels: the products exceed 32 bits.
        {1000, 10'000'000, 500, 5'000'000, 10, 495},
        {1000, 10'000'000, 500, 9'999'999, 10, 989},
        {1000, 10'000'000, 500, 10'000'000, 10, 990},
        {1000, 10'000'000, 2'000'000, 4'000'000, 166, 333},
    };
    for (const SliderCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "length " << c.length << " max " << c.maximum << " value " << c.value);
        MakeBar(c.length, 0, c.maximum, c.page);
        mBar->SetValue(c.value);
        EXPECT_EQ(mBar->Value(), c.value);
        EXPECT_EQ(SliderLength(), c.sliderLength);
        EXPECT_EQ(SliderPos(), c.sliderPos);
        EXPECT_EQ(mBar->SliderRect().Width(), 20);
        delete mBar;
    }
}

struct DragCase
{
    int maximum;
    int page;
    int startValue;
    int delta;
    int value;
};

TEST_F(ScrollBarTest, DraggingTheSliderMovesTheValueByItsTravel)
{
    // On a 200-pixel bar with a 50-pixel slider, 150 pixels of travel cover the range 300, so one
    // pixel is 2 units: 150 + 30 × 2 = 210. With 990 pixels for 10^7, one pixel is 10101 units,
    // rounded down.
    const DragCase cases[] = {
        {300, 100, 150, 30, 210},
        {300, 100, 150, -30, 90},
        {300, 100, 150, 500, 300},
        {300, 100, 150, -500, 0},
        // 10^7 pixels on a 1000-pixel bar with a 10-pixel slider: 990 pixels of travel.
        {10'000'000, 500, 0, 495, 5'000'000},
        {10'000'000, 500, 5'000'000, 1, 5'010'101},
        {10'000'000, 500, 0, 2000, 10'000'000},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "max " << c.maximum << " delta " << c.delta);
        MakeBar(c.maximum > 1000 ? 1000 : 200, 0, c.maximum, c.page);
        mBar->SetValue(c.startValue);
        // Pressing at the slider's middle lands on the slider, so a drag starts.
        int grab = SliderPos() + SliderLength() / 2;
        Drag(grab, grab + c.delta);
        EXPECT_EQ(mBar->Value(), c.value);
        EXPECT_FALSE(mBar->Dragging());
        delete mBar;
    }
}

TEST_F(ScrollBarTest, DragFollowsThePointersMovementNotItsPlace)
{
    MakeBar(200, 0, 300, 100);
    // The slider covers 0 to 49 at value 0, so y = 10 grabs it.
    mScreen.Mouse(JEvent::MousePress, {5, 10}, JMouseButtonLeft);
    EXPECT_TRUE(mBar->Dragging());
    EXPECT_EQ(mBar->Value(), 0);
    // Beyond the end the slider stops, and coming back moves it at once.
    mScreen.Mouse(JEvent::MouseMove, {5, 400});
    EXPECT_EQ(mBar->Value(), 300);
    mScreen.Mouse(JEvent::MouseMove, {5, 385});
    EXPECT_EQ(SliderPos(), 135);
    EXPECT_EQ(mBar->Value(), 270);
    mScreen.Mouse(JEvent::MouseRelease, {5, 385}, JMouseButtonLeft);
    EXPECT_EQ(mEmitted, (std::vector<int>{300, 270}));
}

TEST_F(ScrollBarTest, TrackClickCentresTheSliderWithoutStartingADrag)
{
    MakeBar(200, 0, 300, 100);
    // The slider centres on y = 150, so its top goes to 125. At 2 units per pixel that is the
    // value 250.
    mScreen.Mouse(JEvent::MousePress, {5, 150}, JMouseButtonLeft);
    EXPECT_FALSE(mBar->Dragging());
    EXPECT_EQ(SliderPos(), 125);
    EXPECT_EQ(mBar->Value(), 250);
    // No drag was started, so neither this move nor the later one changes the value.
    mScreen.Mouse(JEvent::MouseMove, {5, 20});
    EXPECT_EQ(mBar->Value(), 250);
    mScreen.Mouse(JEvent::MouseRelease, {5, 20}, JMouseButtonLeft);
    mScreen.Mouse(JEvent::MouseMove, {5, 60});
    EXPECT_EQ(mBar->Value(), 250);
    EXPECT_EQ(mEmitted, (std::vector<int>{250}));
}

TEST_F(ScrollBarTest, WheelStepsTowardTheEndsAndStopsThere)
{
    // Page 100 exceeds the range of 25. The table shows that a negative notch raises the value by
    // the single step of 10, and that values clamp at 0 and 25. The repeated 25 emits nothing.
    MakeBar(200, 0, 25, 100);
    mBar->SetSingleStep(10);
    const struct
    {
        int notches;
        int value;
    } steps[] = {{-1, 10}, {-1, 20}, {-1, 25}, {-1, 25}, {1, 15}, {3, 0}};
    for (const auto& step : steps) {
        mScreen.Mouse(JEvent::MouseWheel, {5, 100}, JMouseButtonNone, step.notches);
        EXPECT_EQ(mBar->Value(), step.value);
    }
    EXPECT_EQ(mEmitted, (std::vector<int>{10, 20, 25, 15, 0}));
}

TEST_F(ScrollBarTest, EmptyRangeShowsNoSliderAndStaysAtZero)
{
    MakeBar(200, 0, 0, 0);
    EXPECT_FALSE(mBar->SliderRect().IsValid());
    mScreen.Mouse(JEvent::MouseWheel, {5, 100}, JMouseButtonNone, -3);
    mScreen.Mouse(JEvent::MousePress, {5, 150}, JMouseButtonLeft);
    mScreen.Mouse(JEvent::MouseMove, {5, 180});
    mScreen.Mouse(JEvent::MouseRelease, {5, 180}, JMouseButtonLeft);
    EXPECT_EQ(mBar->Value(), 0);
    EXPECT_TRUE(mEmitted.empty());
    // Settling the screen with the empty bar must still succeed.
    mScreen.Settle();
}

TEST_F(ScrollBarTest, RangeChangesMoveTheSliderAndClampTheValue)
{
    // With page 1, the slider takes its 10-pixel minimum and sits at 190 × 150 / 300 = 95. With a
    // maximum of 600 it sits at 47.5, which becomes 47.
    MakeBar(200, 0, 300, 1);
    mBar->SetValue(150);
    EXPECT_EQ(SliderPos(), 95);
    mBar->SetMaximum(600);
    EXPECT_EQ(SliderLength(), 10);
    EXPECT_EQ(SliderPos(), 47);
    mBar->SetMaximum(100);
    EXPECT_EQ(mBar->Value(), 100);
    EXPECT_EQ(SliderPos(), 190);
    // A maximum below the minimum is kept; the value clamps to the maximum.
    mBar->SetMinimum(200);
    EXPECT_EQ(mBar->Minimum(), 200);
    EXPECT_EQ(mBar->Value(), 100);
    EXPECT_EQ(mEmitted, (std::vector<int>{150, 100}));
}

TEST_F(ScrollBarTest, HoverFollowsTheSliderAndEndsWithTheMouse)
{
    MakeBar(200, 0, 300, 100);
    mBar->SetSliderColor(0xFF0000FF);
    mBar->SetSliderColorHover(0xFFFF0000);
    mScreen.Settle();
    // At value 0 the slider covers (10, 20), so the pixel shows the slider's normal colour.
    EXPECT_EQ(mScreen.Pixel(10, 20), 0xFF0000FFu);
    mScreen.Mouse(JEvent::MouseMove, {5, 20});
    EXPECT_TRUE(mBar->Hovering());
    mScreen.Settle();
    EXPECT_EQ(mScreen.Pixel(10, 20), 0xFFFF0000u);
    // y = 120 is off the slider, so the hover ends without leaving the bar.
    mScreen.Mouse(JEvent::MouseMove, {5, 120});
    EXPECT_FALSE(mBar->Hovering());
    mScreen.Mouse(JEvent::MouseMove, {5, 20});
    // A MouseLeave sent to the native window also ends the hover.
    JEvent leave(JEvent::MouseLeave);
    mScreen.Native()->Send(&leave);
    EXPECT_FALSE(mBar->Hovering());
}

} // namespace
