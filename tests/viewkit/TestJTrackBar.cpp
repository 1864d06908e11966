/*
 * Drives JTrackBar through FakeInputTest's press, move, release and click helpers and checks
 * button position, values, emitted signals and painting. MakeTrackBar puts the bar at the top-left
 * of a 500-by-500 window, so window coordinates are bar coordinates and the frame buffer has 500
 * pixels to a row. It logs each Value1 change and commit in mEmitted, which the tests compare and
 * clear. A 210-pixel bar with a 10-pixel button gives 200 pixels of travel, so value v of 0 to 100
 * sits at 2 v.
 */
#include "FakeInput.h"

#include <corekit/JVector.h>
#include <viewkit/JTrackBar.h>

namespace {
class TrackBarTest : public FakeInputTest
{
protected:
    // A window holding one track bar at its top-left corner.
    JTrackBar* MakeTrackBar(int width, int height, JTrackBar::TrackType type = JTrackBar::Horizontal)
    {
        mWindow.SetWindowFlags(JWindowFlagWindow);
        mWindow.SetGeometry({100, 100, 599, 599});
        auto* bar = new JTrackBar(&mWindow);
        bar->SetType(type);
        bar->SetGeometry({0, 0, width - 1, height - 1});
        bar->SetButtonSize({10, 10});
        bar->mValue1Changed.Connect(
            [this](int value) { mEmitted.Append("changed " + std::to_string(value)); });
        bar->mValue1Committed.Connect(
            [this](int value) { mEmitted.Append("committed " + std::to_string(value)); });
        return bar;
    }

    JWidget mWindow;
    JVector<std::string> mEmitted;
};
} // namespace

TEST_F(TrackBarTest, PressOnTheLineJumpsThereAndCommits)
{
    struct Case
    {
        int x;
        int position;
        int value;
    };
    // A press off the button moves its left edge to the pressed x, clamped to 0..200. The value is
    // that position times 100 over 200, rounded down: x 3 gives 1.5, kept as 1, and x 205 stops at
    // 200.
    const Case cases[] = {{150, 150, 75}, {205, 200, 100}, {3, 3, 1}, {0, 0, 0}};
    for (const Case& c : cases) {
        JTrackBar* bar = MakeTrackBar(210, 20);
        bar->SetValue1(50);
        EXPECT_EQ(bar->ButtonPosition(), 100);
        EXPECT_EQ(mEmitted, (JVector<std::string>{"changed 50"}));
        mEmitted.Clear();
        Click(&mWindow, {c.x, 10});
        EXPECT_EQ(bar->ButtonPosition(), c.position) << c.x;
        EXPECT_EQ(bar->Value1(), c.value) << c.x;
        EXPECT_EQ(mEmitted, (JVector<std::string>{"changed " + std::to_string(c.value),
                                                  "committed " + std::to_string(c.value)}))
            << c.x;
        delete bar;
        mEmitted.Clear();
    }
}

TEST_F(TrackBarTest, SetValue1ClampsAndEmitsOnlyChanges)
{
    JTrackBar* bar = MakeTrackBar(210, 20);
    bar->SetValue1(150);
    EXPECT_EQ(bar->Value1(), 100);
    EXPECT_EQ(bar->ButtonPosition(), 200);
    bar->SetValue1(100);
    bar->SetValue1(-3);
    EXPECT_EQ(bar->Value1(), 0);
    EXPECT_EQ(mEmitted, (JVector<std::string>{"changed 100", "changed 0"}));
}

TEST_F(TrackBarTest, PressOnTheButtonWithoutMovingOnlyCommits)
{
    JTrackBar* bar = MakeTrackBar(210, 20);
    bar->SetValue1(50);
    mEmitted.Clear();
    // Both ends of the button count as on it.
    for (int x : {100, 105, 110}) {
        Click(&mWindow, {x, 10});
        EXPECT_EQ(bar->Value1(), 50);
    }
    EXPECT_EQ(mEmitted, (JVector<std::string>{"committed 50", "committed 50", "committed 50"}));
}

TEST_F(TrackBarTest, DragIsRelativeAndEmitsOnEveryMovedPixel)
{
    JTrackBar* bar = MakeTrackBar(210, 20);
    bar->SetValue1(50);
    mEmitted.Clear();
    Press(&mWindow, {104, 10});
    // One pixel further the value is still 50, and it is reported again.
    Move(&mWindow, {105, 10});
    // Each move shifts the button by the pointer's step along the line: 104 to 105 moves it from
    // 100 to 101, and 101 times 100 over 200 still rounds down to 50.
    EXPECT_EQ(bar->ButtonPosition(), 101);
    EXPECT_EQ(mEmitted, (JVector<std::string>{"changed 50"}));
    // Past the end the button stops; moving back moves it back at once.
    Move(&mWindow, {300, 12});
    EXPECT_EQ(bar->ButtonPosition(), 200);
    EXPECT_EQ(bar->Value1(), 100);
    // The 10-pixel step back is taken from the clamped 200, not from the overshot pointer, giving
    // 190 and value 95.
    Move(&mWindow, {290, 12});
    EXPECT_EQ(bar->ButtonPosition(), 190);
    EXPECT_EQ(bar->Value1(), 95);
    // No movement along the line, no emission.
    Move(&mWindow, {290, 15});
    Release(&mWindow, {290, 15});
    EXPECT_EQ(mEmitted, (JVector<std::string>{"changed 50", "changed 100", "changed 95", "committed 95"}));
    // After the release, moves do nothing.
    Move(&mWindow, {10, 10});
    EXPECT_EQ(bar->ButtonPosition(), 190);
}

TEST_F(TrackBarTest, VerticalRunsAlongY)
{
    JTrackBar* bar = MakeTrackBar(20, 210, JTrackBar::Vertical);
    bar->SetValue1(50);
    EXPECT_EQ(bar->ButtonPosition(), 100);
    // The line is 10 pixels thick, centred in the 20-pixel width at x 5 to 14, and runs the whole
    // length.
    EXPECT_EQ(bar->MainLineRect(), (JRect{5, 0, 14, 209}));
    mEmitted.Clear();
    Click(&mWindow, {10, 150});
    EXPECT_EQ(bar->Value1(), 75);
    EXPECT_EQ(mEmitted, (JVector<std::string>{"changed 75", "committed 75"}));
}

TEST_F(TrackBarTest, SecondFillFollowsTheWholeLengthAndResizes)
{
    JTrackBar* bar = MakeTrackBar(201, 20);
    int emitted = 0;
    bar->mValue2Changed.Connect([&](int value) { emitted = value; });
    EXPECT_EQ(bar->MainLine2Length(), 0);
    // The second fill spans the bar's whole length, not the button's travel: 25 percent of 201
    // pixels is 50.25, cut to 50, and after the resize to 401 pixels it gives 100.
    bar->SetValue2(25);
    EXPECT_EQ(emitted, 25);
    EXPECT_EQ(bar->MainLine2Length(), 50);
    bar->SetGeometry({0, 0, 400, 19});
    EXPECT_EQ(bar->MainLine2Length(), 100);
    EXPECT_EQ(bar->MainLineRect(), (JRect{0, 5, 400, 14}));
}

TEST_F(TrackBarTest, RangeChangesLeaveValueAndButtonAlone)
{
    JTrackBar* bar = MakeTrackBar(210, 20);
    bar->SetValue1(80);
    // Lowering the maximum below the value neither clamps the value nor moves the button; the next
    // SetValue1 clamps to the new maximum.
    bar->SetMaximum(50);
    EXPECT_EQ(bar->Value1(), 80);
    EXPECT_EQ(bar->ButtonPosition(), 160);
    bar->SetValue1(60);
    EXPECT_EQ(bar->Value1(), 50);
    EXPECT_EQ(bar->ButtonPosition(), 200);
}

// Nothing to divide by: the button and the fill stay at the start.
TEST_F(TrackBarTest, EmptyRangeOrTooLongButtonSitsAtTheStart)
{
    struct Case
    {
        int width;
        int minimum;
        int maximum;
    };
    // The cases are equal bounds, a minimum above the maximum, a button as long as the bar, and a
    // button longer than the bar.
    const Case cases[] = {{210, 5, 5}, {210, 10, 0}, {10, 0, 100}, {6, 0, 100}};
    for (const Case& c : cases) {
        JTrackBar* bar = MakeTrackBar(c.width, 20);
        bar->SetMinimum(c.minimum);
        bar->SetMaximum(c.maximum);
        bar->SetValue1(c.maximum);
        bar->SetValue2(c.maximum);
        EXPECT_EQ(bar->ButtonPosition(), 0) << c.width << " " << c.maximum;
        if (c.maximum <= c.minimum) {
            EXPECT_EQ(bar->MainLine2Length(), 0);
        }
        mEmitted.Clear();
        Click(&mWindow, {std::min(c.width - 1, 150), 10});
        Press(&mWindow, {0, 10});
        Move(&mWindow, {50, 10});
        Release(&mWindow, {50, 10});
        EXPECT_EQ(bar->ButtonPosition(), 0);
        // A press on a too long button is a press on the button: the value
        // stays where the program set it.
        EXPECT_EQ(bar->Value1(), c.maximum > c.minimum ? c.maximum : c.minimum);
        delete bar;
    }
}

TEST_F(TrackBarTest, WideRangeDoesNotOverflow)
{
    JTrackBar* bar = MakeTrackBar(210, 20);
    // The span of four billion exceeds an int, yet value 1 maps to the middle, and a click at 150,
    // three quarters along, gives 1,000,000,000.
    bar->SetMinimum(-2000000000);
    bar->SetMaximum(2000000000);
    bar->SetValue1(1);
    EXPECT_EQ(bar->ButtonPosition(), 100);
    Click(&mWindow, {150, 10});
    EXPECT_EQ(bar->Value1(), 1000000000);
}

TEST_F(TrackBarTest, PaintsLineFillsAndButton)
{
    JTrackBar* bar = MakeTrackBar(210, 20);
    bar->SetMainLineBackColor(0xFF0000FF);
    bar->SetMainLineFillColor1(0xFFFF0000);
    bar->SetMainLineFillColor2(0xFF00FF00);
    bar->SetButtonColor(0xFF000000);
    bar->SetValue1(50);
    bar->SetValue2(75);
    mWindow.SetVisible(true);
    mWindow.RequestUpdate(mWindow.LocalRect(), true);
    auto pixel = [&](int x, int y) { return Native(&mWindow)->mFrameBuffer[y * 500 + x]; };
    // Value 1 fills to x 100 and value 2 to 75 percent of the line, past 130. Beyond that the back
    // colour shows, and the button spans x 100 to 110.
    EXPECT_EQ(pixel(50, 10), 0xFFFF0000u);
    EXPECT_EQ(pixel(130, 10), 0xFF00FF00u);
    EXPECT_EQ(pixel(180, 10), 0xFF0000FFu);
    EXPECT_EQ(pixel(105, 6), 0xFF000000u);
    // Outside the 10-pixel line nothing is drawn.
    EXPECT_EQ(pixel(50, 2), 0u);
}
