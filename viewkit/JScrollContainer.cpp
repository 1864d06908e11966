/*
 * Wraps one content widget in a viewport and two scroll bars. The bars' mValueChanged signals move
 * the content's origin to minus the value, so scrolling is done by shifting the content inside the
 * viewport. Relayout asks JLayout::CalculateScrollLayout which bars are needed and how much view
 * remains. It then places the visible bars beside the view and sets each bar's page step and
 * maximum from the content's minimum size. Wheel events are sent to the bar pair instead of the
 * container.
 */
#include <viewkit/JLayout.h>
#include <viewkit/JScrollBar.h>
#include <viewkit/JScrollContainer.h>
#include <viewkit/ScrollBarPair.h>

JScrollContainer::JScrollContainer(JWidget* parent) : JContainer(parent)
{
    SetMouseTransparent(false);
    mViewport = new JWidget(this);
    // The container itself takes mouse input, while the viewport lets it through.
    mViewport->SetMouseTransparent(true);
    mVerticalScrollBar = new JScrollBar(JScrollBar::Vertical, this);
    // Each bar starts 10 by 10, so Width() and Height() give its thickness for Relayout before it
    // has been placed.
    mVerticalScrollBar->SetGeometry({0, 0, 9, 9});
    mHorizontalScrollBar = new JScrollBar(JScrollBar::Horizontal, this);
    mHorizontalScrollBar->SetGeometry({0, 0, 9, 9});
    mVerticalScrollBar->mValueChanged.Connect(this, &JScrollContainer::VerticalValueChanged);
    mHorizontalScrollBar->mValueChanged.Connect(this, &JScrollContainer::HorizontalValueChanged);
}

JScrollContainer::~JScrollContainer() = default;

void JScrollContainer::VerticalValueChanged(int value)
{
    if (mContent == nullptr)
        return;
    const JRect& r = mContent->Geometry();
    // Keeps the height and moves the top to minus the value: value 40 puts the content's top at
    // -40, 40 pixels above the viewport.
    mContent->SetGeometry({r.left, -value, r.right, -value + r.Height() - 1});
}

void JScrollContainer::HorizontalValueChanged(int value)
{
    if (mContent == nullptr)
        return;
    const JRect& r = mContent->Geometry();
    mContent->SetGeometry({-value, r.top, -value + r.Width() - 1, r.bottom});
}

void JScrollContainer::SetScrollableContent(JWidget* content)
{
    if (content == mContent)
        return;
    // The old content is detached from the viewport before it is deleted. Passing null just
    // removes the current content.
    if (mContent != nullptr) {
        mContent->SetParent(nullptr);
        delete mContent;
    }
    mContent = content;
    if (mContent != nullptr)
        mContent->SetParent(mViewport);
    // The bars depend on the content's minimum size, so a new content needs a new layout.
    RequestRelayout(false);
}

bool JScrollContainer::Event(JEvent* event)
{
    if (event->Type() == JEvent::MouseWheel) {
        // The result comes from ScrollBarPair::ForwardWheel, and JContainer::Event does not see
        // wheel events.
        return ScrollBarPair{mVerticalScrollBar, mHorizontalScrollBar}.ForwardWheel(event);
    }
    return JContainer::Event(event);
}

void JScrollContainer::Relayout()
{
    JRect area;
    GetLayoutArea(area);
    // With no content, the viewport takes the whole layout area and both bars are hidden.
    if (mContent == nullptr) {
        mVerticalScrollBar->SetVisible(false);
        mHorizontalScrollBar->SetVisible(false);
        mViewport->SetGeometry(area);
        return;
    }
    JScrollLayoutInfo info;
    info.mContentWidth = mContent->MinimumSize().width;
    info.mContentHeight = mContent->MinimumSize().height;
    info.mViewWidth = area.Width();
    info.mViewHeight = area.Height();
    info.mVerticalBarWidth = mVerticalScrollBar->Width();
    info.mHorizontalBarHeight = mHorizontalScrollBar->Height();
    JLayout::CalculateScrollLayout(info);

    if (info.mVerticalBarNeeded) {
        // The vertical bar starts right after the view width that CalculateScrollLayout left, and
        // it is as tall as the view.
        int left = area.left + info.mViewWidth;
        mVerticalScrollBar->SetGeometry(
            {left, area.top, left + mVerticalScrollBar->Width() - 1, area.top + info.mViewHeight - 1});
        // The page step is set before the maximum so that SetMaximum's length update uses it. With
        // content 1000 and view 300, the maximum is 700 and the total is 1000. A 300-pixel bar
        // gets a 90-pixel slider, and value 350 puts it at 350*210/700 = 105.
        mVerticalScrollBar->SetPageStep(info.mViewHeight);
        mVerticalScrollBar->SetMaximum(info.mContentHeight - info.mViewHeight);
    } else {
        // A maximum of 0 clamps the value to it when the minimum is 0. The resulting mValueChanged
        // moves the content back to its origin on that axis.
        mVerticalScrollBar->SetMaximum(0);
    }
    if (info.mHorizontalBarNeeded) {
        int top = area.top + info.mViewHeight;
        mHorizontalScrollBar->SetGeometry(
            {area.left, top, area.left + info.mViewWidth - 1, top + mHorizontalScrollBar->Height() - 1});
        mHorizontalScrollBar->SetPageStep(info.mViewWidth);
        mHorizontalScrollBar->SetMaximum(info.mContentWidth - info.mViewWidth);
    } else {
        mHorizontalScrollBar->SetMaximum(0);
    }
    const JRect& r = mContent->Geometry();
    // The content's origin holds the scroll offset, so it is kept and only the size is changed.
    mContent->SetGeometry({r.left, r.top, r.left + info.mViewWidth - 1, r.top + info.mViewHeight - 1});
    mVerticalScrollBar->SetVisible(info.mVerticalBarNeeded);
    mHorizontalScrollBar->SetVisible(info.mHorizontalBarNeeded);
    mViewport->SetGeometry(
        {area.left, area.top, area.left + info.mViewWidth - 1, area.top + info.mViewHeight - 1});
}
