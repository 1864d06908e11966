#include <viewkit/JWindow.h>
#include <viewkit/SdlWindowDrag.h>

#include <gtest/gtest.h>

#include <vector>

// When a press on a window's caption or border becomes the window manager's
// move or resize: only after the pointer has moved a few pixels with the
// button held.

namespace {

struct PointerMotion
{
    JPoint point;
    bool held;
};

struct CaptionDrag
{
    const char* name;
    int pressedCode;
    std::vector<PointerMotion> motions;
    // The hit code started at the last motion; 0 for none.
    int started;
};

// Every press at (100, 10).
const CaptionDrag CaptionDrags[] = {
    {"APressAndReleaseMovesNothing", JWindow::HitCaption, {{{100, 10}, false}}, 0},
    {"AJitterBelowTheDistance", JWindow::HitCaption, {{{103, 13}, true}}, 0},
    {"TheDistanceAcross", JWindow::HitCaption, {{{104, 10}, true}}, JWindow::HitCaption},
    {"TheDistanceUp", JWindow::HitCaption, {{{100, 6}, true}}, JWindow::HitCaption},
    {"ByStepsToTheDistance", JWindow::HitCaption, {{{102, 10}, true}, {{96, 10}, true}}, JWindow::HitCaption},
    {"ABorderSizes", JWindow::HitBottomRight, {{{110, 20}, true}}, JWindow::HitBottomRight},
    {"TheButtonUpBeforeTheDistance", JWindow::HitCaption, {{{101, 10}, false}, {{120, 10}, true}}, 0},
    {"AlreadyStarted", JWindow::HitCaption, {{{110, 10}, true}, {{120, 10}, true}}, 0},
    {"ClientArea", JWindow::HitClient, {{{150, 10}, true}}, 0},
    {"TheMaximizeButton", JWindow::HitMaximizeButton, {{{150, 10}, true}}, 0},
};

TEST(SdlWindowDrag, AMoveStartsOnlyOnceThePointerHasMovedWithTheButtonHeld)
{
    for (const CaptionDrag& c : CaptionDrags) {
        SCOPED_TRACE(c.name);
        SdlWindowDrag drag;
        drag.Press(c.pressedCode, {100, 10});
        int started = 0;
        for (const PointerMotion& motion : c.motions)
            started = drag.Move(motion.point, motion.held);
        EXPECT_EQ(started, c.started);
        EXPECT_EQ(drag.PressPoint(), (JPoint{100, 10}));
    }
}

TEST(SdlWindowDrag, AReleaseEndsThePress)
{
    SdlWindowDrag drag;
    drag.Press(JWindow::HitCaption, {100, 10});
    drag.Release();
    EXPECT_EQ(drag.Move({140, 10}, true), 0);
}

} // namespace
