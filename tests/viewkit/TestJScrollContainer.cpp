/*
 * Checks JScrollContainer: its bars appear only for content that exceeds the viewport, bar values
 * move the content, the wheel scrolls, and it owns its content. Content is a widget with a fixed
 * minimum size. It can report its destruction through a flag. The fixture puts a 200 x 100
 * container in a 400 x 300 FakeScreen, and most checks follow mScreen.Settle or Relayout.
 */
#include "FakeScreen.h"

#include <viewkit/JScrollBar.h>
#include <viewkit/JScrollContainer.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class Content : public JWidget
{
public:
    // A null pointer means the destruction is not tracked.
    explicit Content(JSize minimum, bool* destroyed = nullptr) : mDestroyed(destroyed)
    {
        SetMinimumSize(minimum);
    }
    ~Content() override
    {
        if (mDestroyed)
            *mDestroyed = true;
    }

    bool* mDestroyed;
};

class ScrollContainerTest : public ::testing::Test
{
protected:
    ScrollContainerTest()
    {
        mContainer = new JScrollContainer(&mScreen.mWindow);
        mContainer->SetGeometry({0, 0, 199, 99});
    }

    FakeScreen mScreen{400, 300};
    JScrollContainer* mContainer;
};

TEST_F(ScrollContainerTest, BarsShowOnlyForContentLargerThanTheViewport)
{
    // Judging by the viewports, each bar takes 10 pixels. In the last case the vertical bar leaves
    // 190 pixels, less than the 195 needed, so the horizontal bar appears too.
    const struct
    {
        JSize minimum;
        bool vertical;
        bool horizontal;
        JRect viewport;
    } cases[] = {
        {{100, 50}, false, false, {0, 0, 199, 99}},
        {{100, 300}, true, false, {0, 0, 189, 99}},
        {{500, 50}, false, true, {0, 0, 199, 89}},
        {{500, 300}, true, true, {0, 0, 189, 89}},
        // The vertical bar takes the width that the content needed.
        {{195, 300}, true, true, {0, 0, 189, 89}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum.width << " x " << c.minimum.height);
        auto* content = new Content(c.minimum);
        mContainer->SetScrollableContent(content);
        mScreen.Settle();
        EXPECT_EQ(mContainer->VerticalScrollBar()->Visible(false), c.vertical);
        EXPECT_EQ(mContainer->HorizontalScrollBar()->Visible(false), c.horizontal);
        EXPECT_EQ(mContainer->Viewport()->Geometry(), c.viewport);
        // Content is stretched to at least the viewport's size in each direction.
        EXPECT_EQ(content->Width(), std::max(c.minimum.width, c.viewport.Width()));
        EXPECT_EQ(content->Height(), std::max(c.minimum.height, c.viewport.Height()));
        if (c.vertical) {
            // The range is the hidden part of the content. In the fourth case that is 300 − 90 =
            // 210, and the page is the viewport's 90.
            EXPECT_EQ(mContainer->VerticalScrollBar()->Maximum(), c.minimum.height - c.viewport.Height());
            EXPECT_EQ(mContainer->VerticalScrollBar()->PageStep(), c.viewport.Height());
        }
    }
}

TEST_F(ScrollContainerTest, BarValuesMoveTheContentAndShrinkingContentReturnsToTheTop)
{
    auto* content = new Content({400, 300});
    mContainer->SetScrollableContent(content);
    mScreen.Settle();
    mContainer->VerticalScrollBar()->SetValue(120);
    mContainer->HorizontalScrollBar()->SetValue(30);
    // The bar values move the content's top-left to their negatives.
    EXPECT_EQ(content->Geometry().TopLeft(), (JPoint{-30, -120}));

    // Once the content fits, the bar hides, its value returns to 0, and the content fills the
    // viewport.
    content->SetMinimumSize({100, 60});
    mContainer->Relayout();
    EXPECT_FALSE(mContainer->VerticalScrollBar()->Visible(false));
    EXPECT_EQ(mContainer->VerticalScrollBar()->Value(), 0);
    EXPECT_EQ(content->Geometry(), (JRect{0, 0, 199, 99}));
}

TEST_F(ScrollContainerTest, WheelScrollsTheVisibleBarOrGoesOnToTheParent)
{
    auto* content = new Content({100, 400});
    mContainer->SetScrollableContent(content);
    mContainer->VerticalScrollBar()->SetSingleStep(30);
    mScreen.Settle();
    // Two notches at a single step of 30 scroll by 60.
    mScreen.Mouse(JEvent::MouseWheel, {50, 50}, JMouseButtonNone, -2);
    EXPECT_EQ(mContainer->VerticalScrollBar()->Value(), 60);
    EXPECT_EQ(content->Geometry().top, -60);

    content->SetMinimumSize({100, 50});
    mContainer->Relayout();
    JMouseEvent wheel(JEvent::MouseWheel, {50, 50}, -1);
    // Once no bar is visible, the container's Notify returns nullptr for the wheel.
    EXPECT_EQ(mContainer->Notify(&wheel, false), nullptr);
}

TEST_F(ScrollContainerTest, ReplacingTheContentDeletesThePreviousOne)
{
    bool firstGone = false;
    bool secondGone = false;
    auto* first = new Content({10, 10}, &firstGone);
    mContainer->SetScrollableContent(first);
    // Setting the same content again must not delete it.
    mContainer->SetScrollableContent(first);
    EXPECT_FALSE(firstGone);
    EXPECT_EQ(first->ParentWidget(), mContainer->Viewport());
    // Replacing the content deletes the previous one. Passing nullptr deletes the current one.
    mContainer->SetScrollableContent(new Content({10, 10}, &secondGone));
    EXPECT_TRUE(firstGone);
    mContainer->SetScrollableContent(nullptr);
    EXPECT_TRUE(secondGone);
    mScreen.Settle();
    EXPECT_FALSE(mContainer->VerticalScrollBar()->Visible(false));
    EXPECT_EQ(mContainer->Viewport()->Geometry(), (JRect{0, 0, 199, 99}));
}

} // namespace
