/*
 * Pins down how JLayout places a container's children. Docked children take bands off the
 * remaining area in child order, and anchored children follow changes in the container's size by
 * the edges they keep. The minimum size, content area and scroll-bar needs are derived from the
 * children, the borders and the content. Rects are inclusive, so {0, 0, 399, 299} is 400 x 300.
 * Most tests start there, add plain widgets, and compare geometry after Relayout or after the
 * container is resized.
 */
#include <viewkit/JContainer.h>
#include <viewkit/JLayout.h>

#include <corekit/JVector.h>

#include <gtest/gtest.h>

namespace {

JWidget* Child(JContainer* parent, JDock dock, JRect geometry)
{
    auto* child = new JWidget(parent);
    child->SetGeometry(geometry);
    child->SetDock(dock);
    return child;
}

TEST(JLayout, DockedChildrenTakeBandsInChildOrder)
{
    JContainer container;
    container.SetGeometry({0, 0, 399, 299});
    JWidget* top = Child(&container, JDockTop, {0, 0, 9, 29});
    JWidget* left = Child(&container, JDockLeft, {0, 0, 99, 9});
    JWidget* fill = Child(&container, JDockFill, {0, 0, 9, 9});
    // Top takes its 30-pixel height across the full width, left takes its 100-pixel width below
    // that, and fill takes the rest from x 100, y 30.
    container.Relayout();
    EXPECT_EQ(top->Geometry(), (JRect{0, 0, 399, 29}));
    EXPECT_EQ(left->Geometry(), (JRect{0, 30, 99, 299}));
    EXPECT_EQ(fill->Geometry(), (JRect{100, 30, 399, 299}));
}

TEST(JLayout, FillFirstLeavesLaterDocksAnEmptyBand)
{
    JContainer container;
    container.SetGeometry({0, 0, 399, 299});
    JWidget* fill = Child(&container, JDockFill, {0, 0, 9, 9});
    JWidget* top = Child(&container, JDockTop, {0, 0, 9, 29});
    // The fill child takes the whole area first, so the later top band gets no width.
    container.Relayout();
    EXPECT_EQ(fill->Geometry(), (JRect{0, 0, 399, 299}));
    EXPECT_EQ(top->Geometry().Width(), 0);
}

TEST(JLayout, BottomAndRightDocksTakeTheFarEdges)
{
    JContainer container;
    container.SetGeometry({0, 0, 399, 299});
    JWidget* bottom = Child(&container, JDockBottom, {0, 0, 9, 19});
    JWidget* right = Child(&container, JDockRight, {0, 0, 49, 9});
    // Bottom keeps its 20-pixel height at y 280 to 299. Right, docked after it, keeps its 50
    // pixels at x 350 to 399 and ends above the bottom band at y 279.
    container.Relayout();
    EXPECT_EQ(bottom->Geometry(), (JRect{0, 280, 399, 299}));
    EXPECT_EQ(right->Geometry(), (JRect{350, 0, 399, 279}));
}

struct AnchorCase
{
    // Anchor flags as a raw byte, cast back to JAnchor by the test.
    uint8_t anchor;
    JRect before;
    int growBy;
    JRect after;
};

class JLayoutAnchors : public testing::TestWithParam<AnchorCase>
{
};

TEST_P(JLayoutAnchors, FollowTheChangeOfTheArea)
{
    const AnchorCase& c = GetParam();
    JContainer container;
    container.SetGeometry({0, 0, 399, 299});
    auto* child = new JWidget(&container);
    child->SetGeometry(c.before);
    child->SetAnchor(JAnchor(c.anchor));
    // Only the width changes, by growBy. No Relayout is called, so the resize itself must
    // reposition the child.
    container.SetGeometry({0, 0, 399 + c.growBy, 299});
    EXPECT_EQ(child->Geometry(), c.after);
}

// With growth of 100, right alone moves 100, left and right stretch by 100, and top and left stay
// put. Top alone centres horizontally and moves 50. The last case shrinks by 5 and takes 5 off the
// width.
INSTANTIATE_TEST_SUITE_P(
    Table, JLayoutAnchors,
    testing::Values(AnchorCase{JAnchorRight, {350, 10, 379, 19}, 100, {450, 10, 479, 19}},
                    AnchorCase{JAnchorLeft | JAnchorRight, {350, 10, 379, 19}, 100, {350, 10, 479, 19}},
                    AnchorCase{JAnchorTop | JAnchorLeft, {350, 10, 379, 19}, 100, {350, 10, 379, 19}},
                    AnchorCase{JAnchorTop, {100, 10, 119, 19}, 100, {150, 10, 169, 19}},
                    AnchorCase{
                        JAnchorTop | JAnchorLeft | JAnchorRight, {10, 10, 19, 19}, -5, {10, 10, 14, 19}}));

TEST(JLayout, CentredChildMovesHalfOfSeveralOddChanges)
{
    JContainer container;
    container.SetGeometry({0, 0, 399, 299});
    auto* child = new JWidget(&container);
    child->SetGeometry({100, 100, 119, 119});
    child->SetAnchor(JAnchor(0));
    // The shift is half the total growth since the first size, not a sum of per-step halves: +1
    // gives 0, +2 in all gives 1, and +4 in all gives 2.
    container.SetGeometry({0, 0, 400, 299});
    EXPECT_EQ(child->Geometry().left, 100);
    container.SetGeometry({0, 0, 401, 299});
    EXPECT_EQ(child->Geometry().left, 101);
    container.SetGeometry({0, 0, 403, 300});
    EXPECT_EQ(child->Geometry().left, 102);
}

// Every way there, through sizes too small for any area at all, ends where
// going there directly does.
TEST(JLayout, AnySequenceOfSizesEndsAsTheLastSizeAlone)
{
    const JAnchor anchors[] = {JAnchorRight,        JAnchorTop | JAnchorBottom, JAnchorLeft | JAnchorRight,
                               JAnchorBottom,       JAnchor(0),                 JAnchorBottom | JAnchorRight,
                               JAnchorTop | JAnchorLeft};
    const JSize sequences[][4] = {
        {{1, 1}, {1000, 700}, {37, 2}, {513, 301}},
        {{513, 301}, {513, 301}, {513, 301}, {513, 301}},
        {{399, 299}, {0, 0}, {401, 298}, {513, 301}},
        {{600, 500}, {601, 499}, {602, 501}, {513, 301}},
    };
    auto place = [&](JContainer& container, const JSize* sizes, int count) {
        // Each run starts at 400 x 300 with seven children at 150,100 to 249,149, one per anchor.
        container.SetGeometry({0, 0, 399, 299});
        JVector<JWidget*> children;
        for (JAnchor anchor : anchors) {
            auto* child = new JWidget(&container);
            child->SetGeometry({150, 100, 249, 149});
            child->SetAnchor(anchor);
            children.Append(child);
        }
        for (int i = 0; i < count; ++i)
            container.SetGeometry({0, 0, sizes[i].width - 1, sizes[i].height - 1});
        return children;
    };
    JContainer direct;
    const JSize last{513, 301};
    // The reference goes straight from 400 x 300 to 513 x 301.
    JVector<JWidget*> expected = place(direct, &last, 1);
    // Right-anchored: the area grew by 113 x 1.
    ASSERT_EQ(expected[0]->Geometry(), (JRect{263, 100, 362, 149}));
    // The sequences pass through 1 x 1 and 0 x 0, repeat the final size, and wander near it before
    // ending at 513 x 301.
    for (const auto& sizes : sequences) {
        JContainer container;
        JVector<JWidget*> children = place(container, sizes, 4);
        for (int i = 0; i < children.Size(); ++i)
            EXPECT_EQ(children[i]->Geometry(), expected[i]->Geometry()) << "anchor " << int(anchors[i]);
    }
}

// Room for each child's distances to the edges it keeps, clear of what is
// fixed at the opposite edge in its rows, and for every docked band.
TEST(JLayout, TheSmallestSizeKeepsEveryChildInReach)
{
    JContainer container;
    container.SetGeometry({0, 0, 799, 599});
    auto* logo = new JWidget(&container);
    logo->SetGeometry({0, 0, 119, 49});
    auto* button = new JWidget(&container);
    // 700 to 744 is 45 wide and leaves 55 to the right edge at 799.
    button->SetGeometry({700, 10, 744, 39});
    button->SetAnchor(JAnchorTop | JAnchorRight);
    Child(&container, JDockBottom, {0, 0, 9, 69});
    JWidget* bar = Child(&container, JDockLeft, {0, 0, 99, 9});
    for (int i = 0; i < 4; ++i)
        (new JWidget(bar))->SetGeometry({0, i * 90, 99, i * 90 + 89});
    container.Relayout();
    // The logo's 120, the button's 45 and its 55 to the right edge; four
    // rows of 90 above the panel's 70.
    EXPECT_EQ(container.LayoutMinimumSize(), (JSize{220, 430}));
}

TEST(JLayout, AnchoredChildrenStayAtTheFirstLayout)
{
    JContainer container;
    // The child is placed before the container has a size, and the first SetGeometry on the
    // container doesn't move it.
    auto* child = new JWidget(&container);
    child->SetGeometry({350, 10, 379, 19});
    child->SetAnchor(JAnchorRight);
    container.SetGeometry({0, 0, 399, 299});
    EXPECT_EQ(child->Geometry(), (JRect{350, 10, 379, 19}));
}

TEST(JLayout, HiddenChildrenAreNeitherPlacedNorCounted)
{
    JContainer container;
    container.SetGeometry({0, 0, 399, 299});
    JWidget* hidden = Child(&container, JDockTop, {0, 0, 9, 29});
    hidden->SetVisible(false);
    JWidget* top = Child(&container, JDockTop, {0, 0, 9, 19});
    container.Relayout();
    // The hidden child keeps its own rect and takes no band, so the visible top band starts at y
    // 0.
    EXPECT_EQ(hidden->Geometry(), (JRect{0, 0, 9, 29}));
    EXPECT_EQ(top->Geometry(), (JRect{0, 0, 399, 19}));
}

TEST(JLayout, SamePaddingStillRelaysOut)
{
    JContainer container;
    container.SetGeometry({0, 0, 399, 299});
    JWidget* top = Child(&container, JDockTop, {0, 0, 9, 29});
    top->SetGeometry({0, 0, 9, 29});
    // Setting the padding to the same empty margin still relays out, stretching the top band to
    // 400 wide without a Relayout call.
    container.SetPadding(JMargin{});
    EXPECT_EQ(top->Geometry(), (JRect{0, 0, 399, 29}));
}

TEST(JLayout, ContentAreaLeavesBorderAndMargin)
{
    JContainer container;
    container.SetGeometry({0, 0, 99, 49});
    container.SetBorder({1, 2, 3, 4});
    JRect area;
    // The result implies the border values are taken as top 1, bottom 2, left 3, right 4: 0 to 99
    // becomes 3 to 95, and 0 to 49 becomes 1 to 47.
    JLayout::CalculateContentArea(&container, area);
    EXPECT_EQ(area, (JRect{3, 1, 95, 47}));
    JLayout::CalculateContentArea(&container, JMargin{10, 10, 10, 10}, area);
    // A 10-pixel margin on every side moves each edge a further 10 inward.
    EXPECT_EQ(area, (JRect{13, 11, 85, 37}));
}

struct ScrollCase
{
    int contentWidth, contentHeight, viewWidth, viewHeight;
    bool vertical, horizontal;
    int resultWidth, resultHeight;
};

class JLayoutScroll : public testing::TestWithParam<ScrollCase>
{
};

TEST_P(JLayoutScroll, NeedsTheBarsThatTheContentAsksFor)
{
    const ScrollCase& c = GetParam();
    // The last two fields are 10 each, the amount a bar takes from the view in the results below.
    JScrollLayoutInfo info{c.contentWidth, c.contentHeight, c.viewWidth, c.viewHeight, 10, 10};
    JLayout::CalculateScrollLayout(info);
    EXPECT_EQ(info.mVerticalBarNeeded, c.vertical);
    EXPECT_EQ(info.mHorizontalBarNeeded, c.horizontal);
    EXPECT_EQ(info.mViewWidth, c.resultWidth);
    EXPECT_EQ(info.mViewHeight, c.resultHeight);
}

// A horizontal bar takes 10 from the height, which can then call for a vertical bar. So 300 x 100
// in 200 x 100 needs both bars and ends at 190 x 90. In the same way, 195 x 300 needs the vertical
// bar, whose 10 pixels leave 190, too narrow for 195, so the horizontal bar follows.
INSTANTIATE_TEST_SUITE_P(Table, JLayoutScroll,
                         testing::Values(ScrollCase{100, 100, 200, 100, false, false, 200, 100},
                                         ScrollCase{300, 100, 200, 100, true, true, 190, 90},
                                         ScrollCase{300, 50, 200, 100, false, true, 200, 90},
                                         ScrollCase{150, 300, 200, 100, true, false, 190, 100},
                                         ScrollCase{195, 300, 200, 100, true, true, 190, 90}));

} // namespace
