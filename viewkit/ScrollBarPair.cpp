/*
 * Lays out a list's two scroll bars around a view and routes wheel turns to them. Place lets
 * JLayout decide which bars the content needs and reads back the view size it leaves. It then puts
 * each needed bar just past the view's edge and sets its range to the hidden part of the content.
 */
#include <viewkit/ScrollBarPair.h>

#include <viewkit/JApplication.h>
#include <viewkit/JLayout.h>
#include <viewkit/JScrollBar.h>

JRect ScrollBarPair::Place(const JRect& area, JSize content, int rowStep) const
{
    JScrollLayoutInfo info;
    info.mContentWidth = content.width;
    info.mContentHeight = content.height;
    info.mViewWidth = area.Width();
    info.mViewHeight = area.Height();
    info.mVerticalBarWidth = vertical->Width();
    info.mHorizontalBarHeight = horizontal->Height();
    JLayout::CalculateScrollLayout(info);

    // Rects are inclusive: with area left 0, a view width of 188 and a 12-pixel bar, the bar spans
    // columns 188 to 199.
    if (info.mVerticalBarNeeded) {
        int left = area.left + info.mViewWidth;
        vertical->SetGeometry(
            {left, area.top, left + vertical->Width() - 1, area.top + info.mViewHeight - 1});
        // The range is the part that does not fit: content 500 high in a view 300 high scrolls
        // from 0 to 200.
        vertical->SetMaximum(content.height - info.mViewHeight);
        vertical->SetPageStep(info.mViewHeight);
        vertical->SetSingleStep(rowStep);
    } else {
        vertical->SetMaximum(0);
    }
    if (info.mHorizontalBarNeeded) {
        int top = area.top + info.mViewHeight;
        horizontal->SetGeometry(
            {area.left, top, area.left + info.mViewWidth - 1, top + horizontal->Height() - 1});
        horizontal->SetMaximum(content.width - info.mViewWidth);
        horizontal->SetPageStep(info.mViewWidth);
        horizontal->SetSingleStep(info.mViewWidth / 10);
    } else {
        horizontal->SetMaximum(0);
    }
    vertical->SetVisible(info.mVerticalBarNeeded);
    horizontal->SetVisible(info.mHorizontalBarNeeded);
    return {area.left, area.top, area.left + info.mViewWidth - 1, area.top + info.mViewHeight - 1};
}

bool ScrollBarPair::ForwardWheel(JEvent* event) const
{
    JScrollBar* bar = vertical->Visible(false) ? vertical : horizontal->Visible(false) ? horizontal : nullptr;
    if (bar == nullptr)
        return false;
    JApplication::SendEvent(bar, event);
    return true;
}
