#include "LoopFixture.h"

#include <corekit/JSignalSlot.h>
#include <corekit/JVector.h>
#include <viewkit/JWidget.h>

#include <gtest/gtest.h>

#include <memory>

namespace {
class PaintRecorder : public JWidget
{
public:
    explicit PaintRecorder(JWidget* parent = nullptr) : JWidget(parent) {}

    JVector<JRect> mPainted;

protected:
    void PaintEvent(JPaintEvent* event) override { mPainted.Append(event->mRect); }
};

} // namespace

class PaintTest : public LoopTest
{
protected:
    // One tick with its repaint: the Quit is posted from the tick's slot
    // calls, which run before the repaint, and delivered at the next tick. A
    // loop ended before the call ran leaves it to a later loop, perhaps of a
    // later test.
    [[nodiscard]] bool Tick(JObject* target)
    {
        JSignalSlot::Push([target, alive = std::weak_ptr<const void>(target->SlotToken())] {
            if (!alive.expired())
                PostQuit(target);
        });
        return Exec(target);
    }
};

TEST_P(PaintTest, TwoRepaintRequestsGiveOnePaintOfTheirUnion)
{
    PaintRecorder window;
    window.SetWindowFlags(JWindowFlagWindow);
    window.SetGeometry({100, 100, 399, 299});
    auto* a = new PaintRecorder(&window);
    a->SetGeometry({10, 10, 59, 39});
    auto* b = new PaintRecorder(&window);
    b->SetGeometry({100, 50, 149, 99});
    auto* hidden = new PaintRecorder(&window);
    hidden->SetGeometry({200, 150, 249, 189});
    hidden->SetVisible(false);
    auto* insideHidden = new PaintRecorder(hidden);
    insideHidden->SetGeometry({0, 0, 9, 9});
    ASSERT_TRUE(Tick(&window));
    window.mPainted.Clear();
    a->mPainted.Clear();
    b->mPainted.Clear();

    a->RequestUpdate(a->LocalRect(), false);
    b->RequestUpdate(b->LocalRect(), false);
    hidden->RequestUpdate(hidden->LocalRect(), false);
    EXPECT_TRUE(window.mPainted.IsEmpty());
    ASSERT_TRUE(Tick(&window));
    EXPECT_EQ(window.mPainted, (JVector<JRect>{{10, 10, 149, 99}}));
    EXPECT_EQ(a->mPainted, (JVector<JRect>{{0, 0, 49, 29}}));
    EXPECT_EQ(b->mPainted, (JVector<JRect>{{0, 0, 49, 49}}));
    EXPECT_TRUE(hidden->mPainted.IsEmpty());

    // A request of a hidden widget, or of one inside it, paints nothing.
    window.mPainted.Clear();
    hidden->RequestUpdate(hidden->LocalRect(), false);
    insideHidden->RequestUpdate(insideHidden->LocalRect(), false);
    ASSERT_TRUE(Tick(&window));
    EXPECT_TRUE(window.mPainted.IsEmpty());
}

TEST_P(PaintTest, WindowDestroyedWhileQueuedForRepaintIsForgotten)
{
    Probe target;
    auto* window = new PaintRecorder;
    window->SetWindowFlags(JWindowFlagWindow);
    window->SetGeometry({0, 0, 99, 99});
    window->RequestUpdate(window->LocalRect(), false);
    delete window;
    ASSERT_TRUE(Tick(&target));
}

TEST_P(PaintTest, NestedChildPaintsItsOwnRectangle)
{
    JWidget window;
    window.SetWindowFlags(JWindowFlagWindow);
    window.SetGeometry({0, 0, 99, 99});
    window.SetBackColor(0xFFFFFFFF);
    auto* panel = new JWidget(&window);
    panel->SetGeometry({20, 20, 79, 79});
    auto* child = new JWidget(panel);
    child->SetGeometry({10, 10, 29, 29});
    child->SetBackColor(0xFFFF0000);
    window.SetVisible(true);
    window.RequestUpdate(window.LocalRect(), true);
    // The window's pixels are its physical width wide; the scale is 1 here.
    auto pixel = [&](int x, int y) { return window.Window()->mPixels[y * 100 + x]; };
    EXPECT_EQ(pixel(30, 30), 0xFFFF0000u);
    EXPECT_EQ(pixel(49, 49), 0xFFFF0000u);
    EXPECT_EQ(pixel(29, 29), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(50, 50), 0xFFFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(Backends, PaintTest, ::testing::Values(Backend::Fake, Backend::Sdl), BackendName);
