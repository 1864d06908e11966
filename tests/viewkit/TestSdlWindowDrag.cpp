#include <viewkit/JWindow.h>
#include <viewkit/SdlWindowDrag.h>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// Where a press on a window's caption or border puts the window: nowhere
// else until the pointer has moved a few pixels with the button held, then
// by the pointer's whole travel from the press, within the window's limits.

namespace {

struct PointerMotion
{
    JPoint point;
    bool held;
};

struct Drag
{
    const char* name;
    int pressedCode;
    std::vector<PointerMotion> motions;
    // Where the button comes up, when it does.
    std::optional<JPoint> release;
    // The window's last place asked for; none when it stays.
    std::optional<JRect> placed;
};

// Every press at (300, 60) on the screen, on a 400 x 300 window at
// (100, 50) that may be 200 x 150 to 600 x 400.
constexpr JPoint PressAt{300, 60};
constexpr JRect Window{100, 50, 499, 349};
constexpr JSize Smallest{200, 150};
constexpr JSize Largest{600, 400};

const Drag Drags[] = {
    {"AClickMovesNothing", JWindow::HitCaption, {}, JPoint{300, 60}, std::nullopt},
    {"AJitterBelowTheDistance", JWindow::HitCaption, {{{303, 63}, true}}, JPoint{303, 63}, std::nullopt},
    {"TheDistanceAcross", JWindow::HitCaption, {{{304, 60}, true}}, std::nullopt, JRect{104, 50, 503, 349}},
    {"TheDistanceUp", JWindow::HitCaption, {{{300, 56}, true}}, std::nullopt, JRect{100, 46, 499, 345}},
    {"OneLongStep", JWindow::HitCaption, {{{420, 130}, true}}, JPoint{420, 130}, JRect{220, 120, 619, 419}},
    {"StepsAddUpToTheTravel",
     JWindow::HitCaption,
     {{{302, 60}, true}, {{296, 60}, true}, {{250, 100}, true}},
     JPoint{250, 100},
     JRect{50, 90, 449, 389}},
    {"BackNearThePressOnceMoving",
     JWindow::HitCaption,
     {{{320, 60}, true}, {{302, 61}, true}},
     JPoint{302, 61},
     JRect{102, 51, 501, 350}},
    {"TheReleaseAloneBeyondTheDistance", JWindow::HitCaption, {}, JPoint{330, 70}, JRect{130, 60, 529, 359}},
    {"TheButtonUpBeforeTheDistance",
     JWindow::HitCaption,
     {{{301, 60}, false}, {{320, 60}, true}},
     JPoint{320, 60},
     std::nullopt},
    {"TheButtonFoundUpWhileMoving",
     JWindow::HitCaption,
     {{{320, 60}, true}, {{340, 60}, false}, {{360, 60}, true}},
     JPoint{360, 60},
     JRect{120, 50, 519, 349}},
    {"ClientArea", JWindow::HitClient, {{{400, 200}, true}}, JPoint{400, 200}, std::nullopt},
    {"TheMaximizeButton", JWindow::HitMaximizeButton, {{{400, 200}, true}}, JPoint{400, 200}, std::nullopt},
    {"BottomRightGrows",
     JWindow::HitBottomRight,
     {{{350, 100}, true}},
     JPoint{350, 100},
     JRect{100, 50, 549, 389}},
    {"BottomLeft", JWindow::HitBottomLeft, {{{310, 70}, true}}, JPoint{310, 70}, JRect{110, 50, 499, 359}},
    {"TopLeft", JWindow::HitTopLeft, {{{280, 30}, true}}, JPoint{280, 30}, JRect{80, 20, 499, 349}},
    {"TopRight", JWindow::HitTopRight, {{{330, 80}, true}}, JPoint{330, 80}, JRect{100, 70, 529, 349}},
    {"LeftStopsAtTheSmallestWidth",
     JWindow::HitLeft,
     {{{600, 60}, true}},
     JPoint{600, 60},
     JRect{300, 50, 499, 349}},
    {"RightStopsAtTheSmallestWidth",
     JWindow::HitRight,
     {{{-200, 60}, true}},
     JPoint{-200, 60},
     JRect{100, 50, 299, 349}},
    {"TopStopsAtTheLargestHeight",
     JWindow::HitTop,
     {{{300, -140}, true}},
     JPoint{300, -140},
     JRect{100, -50, 499, 349}},
    {"BottomOneShortOfTheLargest",
     JWindow::HitBottom,
     {{{300, 159}, true}},
     JPoint{300, 159},
     JRect{100, 50, 499, 448}},
    {"BottomAtTheLargest",
     JWindow::HitBottom,
     {{{300, 160}, true}},
     JPoint{300, 160},
     JRect{100, 50, 499, 449}},
    {"BottomOnePastTheLargest",
     JWindow::HitBottom,
     {{{300, 161}, true}},
     JPoint{300, 161},
     JRect{100, 50, 499, 449}},
};

TEST(SdlWindowDrag, TheWindowGoesWhereThePointersTravelFromThePressPutsIt)
{
    for (const Drag& d : Drags) {
        SCOPED_TRACE(d.name);
        SdlWindowDrag drag;
        drag.Press(d.pressedCode, PressAt, Window, Smallest, Largest);
        std::optional<JRect> placed;
        for (const PointerMotion& motion : d.motions) {
            if (std::optional<JRect> to = drag.Move(motion.point, motion.held))
                placed = to;
        }
        if (d.release.has_value()) {
            if (std::optional<JRect> to = drag.Release(*d.release))
                placed = to;
            EXPECT_FALSE(drag.Dragging());
        }
        EXPECT_EQ(placed, d.placed);
    }
}

// A press after a drag starts from its own point and the window's place
// then, whatever the drag before it did; a release ends the press.
TEST(SdlWindowDrag, EveryPressStartsAfresh)
{
    SdlWindowDrag drag;
    drag.Press(JWindow::HitCaption, PressAt, Window, Smallest, Largest);
    EXPECT_EQ(drag.Move({420, 130}, true), (JRect{220, 120, 619, 419}));
    EXPECT_TRUE(drag.Dragging());
    EXPECT_EQ(drag.Release({428, 135}), (JRect{228, 125, 627, 424}));
    EXPECT_EQ(drag.Move({500, 200}, true), std::nullopt);

    drag.Press(JWindow::HitCaption, {500, 200}, {228, 125, 627, 424}, Smallest, Largest);
    EXPECT_FALSE(drag.Dragging());
    EXPECT_EQ(drag.Move({502, 201}, true), std::nullopt);
    EXPECT_EQ(drag.Move({510, 200}, true), (JRect{238, 125, 637, 424}));
}

// A maximized window on a 1280 x 800 screen, whose normal size is 1024 x 660.
constexpr JRect MaximizedOnScreen{0, 0, 1279, 799};
constexpr JSize RestoredSize{1024, 660};

// Dragged by its caption, a maximized window asks once to be restored, as
// soon as the pointer has gone the distance; the window manager's answer
// then puts it under the pointer, the pointer at the same share of its
// width and the same height in the caption, and it follows from there. The
// size reported while it is still maximized places nothing.
TEST(SdlWindowDrag, AMaximizedWindowDraggedByItsCaptionIsRestoredUnderThePointer)
{
    SdlWindowDrag drag;
    drag.Press(JWindow::HitCaption, {640, 25}, MaximizedOnScreen, Smallest, Largest, true);
    EXPECT_EQ(drag.Move({643, 28}, true), std::nullopt);
    EXPECT_FALSE(drag.TakeRestore());
    EXPECT_EQ(drag.Move({650, 25}, true), std::nullopt);
    EXPECT_TRUE(drag.TakeRestore());
    EXPECT_FALSE(drag.TakeRestore());
    EXPECT_TRUE(drag.Restoring());
    EXPECT_EQ(drag.Move({660, 40}, true), std::nullopt);
    EXPECT_EQ(drag.Restored(MaximizedOnScreen.Size()), std::nullopt);
    // 640 of 1280 across is 512 of 1024; 25 down stays 25.
    EXPECT_EQ(drag.Restored(RestoredSize), (JRect{148, 15, 1171, 674}));
    EXPECT_TRUE(drag.Dragging());
    EXPECT_EQ(drag.Move({700, 100}, true), (JRect{188, 75, 1211, 734}));
    EXPECT_EQ(drag.Release({710, 110}), (JRect{198, 85, 1221, 744}));
    EXPECT_FALSE(drag.Dragging());
    EXPECT_EQ(drag.Restored(RestoredSize), std::nullopt);
}

// Let go before the window manager answered, the window still comes where
// the pointer was let go, once, and the press is spent; a button found up
// meanwhile alike.
TEST(SdlWindowDrag, ARestoreAnsweredAfterTheReleaseStillPlacesTheWindow)
{
    for (const bool byRelease : {true, false}) {
        SCOPED_TRACE(byRelease ? "released" : "found up");
        SdlWindowDrag drag;
        drag.Press(JWindow::HitCaption, {1279, 10}, MaximizedOnScreen, Smallest, Largest, true);
        EXPECT_EQ(drag.Move({1200, 200}, true), std::nullopt);
        EXPECT_TRUE(drag.TakeRestore());
        if (byRelease)
            EXPECT_EQ(drag.Release({1100, 300}), std::nullopt);
        else
            EXPECT_EQ(drag.Move({1100, 300}, false), std::nullopt);
        // The far right end stays on the window: 1279 of 1280 is 1023 of 1024.
        EXPECT_EQ(drag.Restored(RestoredSize), (JRect{77, 290, 1100, 949}));
        EXPECT_FALSE(drag.Dragging());
        EXPECT_EQ(drag.Move({1000, 300}, true), std::nullopt);
        EXPECT_EQ(drag.Restored(RestoredSize), std::nullopt);
    }
}

// A maximized window has no border and no restore on a click: a caption
// released at once, the maximize button and the client area ask nothing;
// a new press forgets a restore under way.
TEST(SdlWindowDrag, AMaximizedWindowRestoresOnlyFromACaptionDrag)
{
    for (const int code : {int(JWindow::HitClient), int(JWindow::HitMaximizeButton), int(JWindow::HitLeft),
                           int(JWindow::HitBottomRight)}) {
        SCOPED_TRACE(code);
        SdlWindowDrag drag;
        drag.Press(code, {640, 25}, MaximizedOnScreen, Smallest, Largest, true);
        EXPECT_EQ(drag.Move({700, 300}, true), std::nullopt);
        EXPECT_EQ(drag.Release({700, 300}), std::nullopt);
        EXPECT_FALSE(drag.TakeRestore());
        EXPECT_EQ(drag.Restored(RestoredSize), std::nullopt);
    }
    SdlWindowDrag drag;
    drag.Press(JWindow::HitCaption, {640, 25}, MaximizedOnScreen, Smallest, Largest, true);
    EXPECT_EQ(drag.Release({641, 25}), std::nullopt);
    EXPECT_FALSE(drag.TakeRestore());

    drag.Press(JWindow::HitCaption, {640, 25}, MaximizedOnScreen, Smallest, Largest, true);
    EXPECT_EQ(drag.Move({700, 300}, true), std::nullopt);
    EXPECT_TRUE(drag.TakeRestore());
    drag.Press(JWindow::HitClient, {100, 100}, {0, 0, 1023, 659}, Smallest, Largest);
    EXPECT_EQ(drag.Restored(RestoredSize), std::nullopt);
}

// The caption and the eight border zones move or size the window; the
// maximize button and the client area are the widgets'.
TEST(SdlWindowDrag, TheCaptionAndTheBordersMoveOrSize)
{
    for (int code = JWindow::HitClient; code <= JWindow::HitBottomRight; ++code)
        EXPECT_EQ(SdlWindowDrag::MovesOrSizes(code),
                  code != JWindow::HitClient && code != JWindow::HitMaximizeButton)
            << code;
    EXPECT_FALSE(SdlWindowDrag::MovesOrSizes(11));
    EXPECT_FALSE(SdlWindowDrag::MovesOrSizes(-1));
}

} // namespace
