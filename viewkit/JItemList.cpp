#include <viewkit/JFontMetrics.h>
#include <viewkit/JItemList.h>
#include <viewkit/JLayout.h>
#include <viewkit/JPainter.h>
#include <viewkit/JScrollBar.h>
#include <viewkit/ScrollBarPair.h>

#include <algorithm>
#include <climits>

JItemList::JItemList(JWidget* parent) : JContainer(parent)
{
    SetMouseTransparent(false);
    mVerticalScrollBar = new JScrollBar(JScrollBar::Vertical, this);
    mHorizontalScrollBar = new JScrollBar(JScrollBar::Horizontal, this);
    for (JScrollBar* bar : {mVerticalScrollBar, mHorizontalScrollBar}) {
        bar->SetGeometry({0, 0, 9, 9});
        bar->SetSliderColor(ScrollBarPair::DefaultSliderColor);
        bar->SetSliderColorHover(ScrollBarPair::DefaultSliderColor);
        bar->mValueChanged.Connect(this, &JItemList::ValueChanged);
    }
}

JItemList::~JItemList() = default;

void JItemList::ValueChanged(int)
{
    Repaint();
}

void JItemList::ContentChanged()
{
    ComputeItemsContentSize();
    RequestRelayout(false);
}

void JItemList::SetItems(const JVector<JString>& items)
{
    mItems = items;
    ContentChanged();
}

void JItemList::AddItem(const JString& text)
{
    mItems.Append(text);
    ContentChanged();
}

void JItemList::InsetItem(int index, const JString& text)
{
    if (index >= 0 && index <= mItems.Size())
        mItems.Insert(index, text);
    ContentChanged();
}

void JItemList::SetSelectedIndex(int index)
{
    mSelectedIndex = index;
    Repaint();
}

void JItemList::SetItemHeight(int height)
{
    if (height < 1)
        return;
    mItemHeight = height;
    ContentChanged();
}

void JItemList::SetPadding(const JMargin& padding)
{
    mItemPadding = padding;
    ContentChanged();
}

void JItemList::ComputeItemsContentSize()
{
    JFontMetrics metrics(Font());
    int widest = 0;
    for (const JString& line : mItems)
        widest = std::max(widest, metrics.BoundingRect(line, true).Width());
    int64_t height = int64_t(mItems.Size()) * mItemHeight + mItemPadding.top + mItemPadding.bottom;
    mContentSize = {widest + mItemPadding.left + mItemPadding.right, int(std::min<int64_t>(height, INT_MAX))};
}

void JItemList::Relayout()
{
    JRect area;
    JLayout::CalculateContentArea(this, area);
    mListArea =
        ScrollBarPair{mVerticalScrollBar, mHorizontalScrollBar}.Place(area, mContentSize, mItemHeight);
    Repaint();
}

bool JItemList::Event(JEvent* event)
{
    if (event->Type() == JEvent::MouseWheel) {
        return ScrollBarPair{mVerticalScrollBar, mHorizontalScrollBar}.ForwardWheel(event);
    }
    return JContainer::Event(event);
}

void JItemList::PaintEvent(JPaintEvent*)
{
    const JMargin& p = mItemPadding;
    int h = mItemHeight;
    int64_t v = mVerticalScrollBar->Value();
    int first = int(std::max<int64_t>(0, v - p.top) / h);
    int64_t n = v + 1 + (mListArea.bottom - mListArea.top) - p.top;
    int end = n > 0 ? int(std::min<int64_t>(mItems.Size(), (n + h - 1) / h)) : 0;

    JPainter painter(this);
    DrawBackground(painter, LocalRect(), BackColor());
    DrawBorder(painter, BorderColor());
    painter.SetClipRect(mListArea);
    painter.SetPen(ForeColor());
    int x0 = mListArea.left - mHorizontalScrollBar->Value();
    int w = std::max(mListArea.Width(), mContentSize.width);
    int textWidth = std::max(0, w - p.left - p.right);
    int64_t y = p.top + mListArea.top + int64_t(h) * first - v;
    for (int index = first; index < end; ++index, y += h) {
        int top = int(y);
        JRect text{x0 + p.left, top, x0 + p.left + textWidth - 1, top + h - 1};
        if (index == mSelectedIndex) {
            painter.FillRect({x0, top, x0 + w - 1, top + h - 1}, mItemBackColorSelected);
            painter.SetPen(mItemForeColorSelected);
            painter.DrawText(text, Font(), mItems[index], JAlignLeft);
            painter.SetPen(ForeColor());
        } else {
            painter.DrawText(text, Font(), mItems[index], JAlignLeft);
        }
    }
}
