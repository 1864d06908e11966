/*
 * Shared rectangle arithmetic: a widget's content area in its own coordinates, optionally less a
 * margin, and which scroll bars a view needs.
 */
#include <viewkit/JLayout.h>
#include <viewkit/JWidget.h>

void JLayout::CalculateContentArea(const JWidget* widget, JRect& rect)
{
    rect = widget->InnerRect();
}

void JLayout::CalculateContentArea(const JWidget* widget, const JMargin& margin, JRect& rect)
{
    const JMargin& border = widget->Border();
    // Right and bottom are inclusive edges: width 100, border 1 and margin 2 on each side give
    // left 3 and right 96.
    rect = {border.left + margin.left, border.top + margin.top,
            widget->Width() - 1 - margin.right - border.right,
            widget->Height() - 1 - margin.bottom - border.bottom};
}

void JLayout::CalculateScrollLayout(JScrollLayoutInfo& info)
{
    info.mVerticalBarNeeded = info.mContentHeight > info.mViewHeight;
    info.mHorizontalBarNeeded = info.mContentWidth > info.mViewWidth;
    if (info.mVerticalBarNeeded)
        info.mViewWidth -= info.mVerticalBarWidth;
    if (info.mHorizontalBarNeeded)
        info.mViewHeight -= info.mHorizontalBarHeight;
    // In the second pass one bar can force the other. Content 95x105 in a 100x100 view with
    // 10-pixel bars takes the vertical bar, which leaves width 90, and then needs the horizontal
    // bar too.
    if (!info.mHorizontalBarNeeded && info.mContentWidth > info.mViewWidth) {
        info.mHorizontalBarNeeded = true;
        info.mViewHeight -= info.mHorizontalBarHeight;
    } else if (!info.mVerticalBarNeeded && info.mContentHeight > info.mViewHeight) {
        info.mVerticalBarNeeded = true;
        info.mViewWidth -= info.mVerticalBarWidth;
    }
}
