/*
 * Implements the scrolling text list. Items live in mItems and their measured pixel widths in
 * mLineWidths. The content size combines the widest measured line, the item count times
 * mItemHeight, and the padding. A change to items, item height, padding or font recomputes that
 * size and requests a relayout. Relayout measures the lines that would be visible, places both
 * scroll bars through ScrollBarPair and repaints. Painting measures again, because scrolling can
 * bring wider lines into view, and then draws only the visible lines, shifted by both scroll
 * values.
 */
#include <viewkit/JFontMetrics.h>
#include <viewkit/JItemList.h>
#include <viewkit/JLayout.h>
#include <viewkit/JPainter.h>
#include <viewkit/JScrollBar.h>
#include <viewkit/ScrollBarPair.h>

#include <algorithm>
#include <climits>
#include <utility>

namespace {
// Characters of a line that are shown; the rest is cut.
constexpr int MaxShownCharacters = 4096;
} // namespace

JItemList::JItemList(JWidget* parent) : JContainer(parent)
{
    // The list takes mouse events so that it receives wheel events.
    SetMouseTransparent(false);
    mVerticalScrollBar = new JScrollBar(JScrollBar::Vertical, this);
    mHorizontalScrollBar = new JScrollBar(JScrollBar::Horizontal, this);
    for (JScrollBar* bar : {mVerticalScrollBar, mHorizontalScrollBar}) {
        bar->SetGeometry({0, 0, 9, 9});
        bar->SetSliderColor(ScrollBarPair::DefaultSliderColor);
        bar->SetSliderColorHover(ScrollBarPair::DefaultSliderColor);
        // Moving either bar only repaints; the lines are measured inside PaintEvent.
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

void JItemList::SetItems(JTextList items)
{
    mItems = std::move(items);
    // New lines make every stored width stale. AddItem needs no Forget, because appending leaves
    // the existing indexes unchanged.
    mLineWidths.Forget();
    ContentChanged();
}

void JItemList::AddItem(const JString& text)
{
    mItems.Append(text);
    ContentChanged();
}

void JItemList::InsetItem(int index, const JString& text)
{
    if (index >= 0 && index <= mItems.Size()) {
        mItems.Insert(index, text);
        // Shifts the stored widths so each index still refers to its own line. An out-of-range
        // index inserts nothing but still recomputes the content size.
        mLineWidths.Inserted(index);
    }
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
    // The product is taken in 64 bits and clamped. Example: 200,000,000 lines of 20 pixels give
    // 4e9, which is stored as INT_MAX.
    int64_t height = int64_t(mItems.Size()) * mItemHeight + mItemPadding.top + mItemPadding.bottom;
    mContentSize = {mLineWidths.Widest() + mItemPadding.left + mItemPadding.right,
                    int(std::min<int64_t>(height, INT_MAX))};
}

JString JItemList::ShownText(int index) const
{
    JString line = mItems[index];
    if (line.Count() <= MaxShownCharacters)
        return line;
    // Example: a 5000-character line shows its first 4096 characters followed by an ellipsis.
    JString shown = line.Left(MaxShownCharacters);
    shown += "\u2026";
    return shown;
}

bool JItemList::MeasureLines(int first, int end)
{
    JFontMetrics metrics(Font());
    // The shown text is what gets measured, so widths match what PaintEvent draws.
    return mLineWidths.Measure(
        first, end, [&](int index) { return metrics.BoundingRect(ShownText(index), true).Width(); });
}

void JItemList::VisibleLines(int areaHeight, int& first, int& end) const
{
    const JMargin& p = mItemPadding;
    int h = mItemHeight;
    int64_t v = mVerticalScrollBar->Value();
    // Example: v 50, top padding 4 and h 20 give first = 46 / 20 = 2. With an area height of 100,
    // n = 146 and end = ceil(146 / 20) = 8, capped at the line count.
    first = int(std::max<int64_t>(0, v - p.top) / h);
    int64_t n = v + areaHeight - p.top;
    end = n > 0 ? int(std::min<int64_t>(mItems.Size(), (n + h - 1) / h)) : 0;
}

void JItemList::Relayout()
{
    JRect area;
    JLayout::CalculateContentArea(this, area);
    // The lines that come into view decide whether the horizontal bar shows.
    int first = 0;
    int end = 0;
    VisibleLines(area.Height(), first, end);
    // Measuring before Place lets the horizontal bar decision see the widest line about to show.
    if (MeasureLines(first, end))
        ComputeItemsContentSize();
    mListArea =
        ScrollBarPair{mVerticalScrollBar, mHorizontalScrollBar}.Place(area, mContentSize, mItemHeight);
    Repaint();
}

bool JItemList::Event(JEvent* event)
{
    if (event->Type() == JEvent::MouseWheel) {
        // The wheel result is returned directly; the event does not reach JContainer::Event.
        return ScrollBarPair{mVerticalScrollBar, mHorizontalScrollBar}.ForwardWheel(event);
    }
    if (event->Type() == JEvent::FontChanged) {
        // A new font changes every line's width, so all stored widths are dropped.
        mLineWidths.Forget();
        ContentChanged();
    }
    return JContainer::Event(event);
}

void JItemList::PaintEvent(JPaintEvent*)
{
    const JMargin& p = mItemPadding;
    int h = mItemHeight;
    int64_t v = mVerticalScrollBar->Value();
    int first = 0;
    int end = 0;
    VisibleLines(mListArea.Height(), first, end);
    // Lines scrolled into view may be wider than any shown before.
    if (MeasureLines(first, end)) {
        ComputeItemsContentSize();
        // The wider content is only drawn correctly after the later relayout resizes the scroll
        // bars.
        RequestRelayout(false);
    }

    JPainter painter(this);
    DrawBackground(painter, LocalRect(), BackColor());
    DrawBorder(painter, BorderColor());
    painter.SetClipRect(mListArea);
    painter.SetPen(ForeColor());
    int x0 = mListArea.left - mHorizontalScrollBar->Value();
    // Taking at least the area width makes the selection band span the whole visible row.
    int w = std::max(mListArea.Width(), mContentSize.width);
    int textWidth = std::max(0, w - p.left - p.right);
    // Example: top padding 4, list top 1, h 20, first 2 and v 50 give y = 4 + 1 + 40 - 50 = -5.
    // The first line shows partly cut.
    int64_t y = p.top + mListArea.top + int64_t(h) * first - v;
    for (int index = first; index < end; ++index, y += h) {
        int top = int(y);
        JRect text{x0 + p.left, top, x0 + p.left + textWidth - 1, top + h - 1};
        if (index == mSelectedIndex) {
            painter.FillRect({x0, top, x0 + w - 1, top + h - 1}, mItemBackColorSelected);
            painter.SetPen(mItemForeColorSelected);
            painter.DrawText(text, Font(), ShownText(index), JAlignLeft);
            // Restores the normal pen so the lines after the selected one use ForeColor.
            painter.SetPen(ForeColor());
        } else {
            painter.DrawText(text, Font(), ShownText(index), JAlignLeft);
        }
    }
}
