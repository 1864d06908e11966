/*
 * Implements the drop-down box: the box paints the selected text and an arrow, while a hidden
 * popup scroll container shows the list. Both the popup and its content widget have the box as
 * event filter, so EventFilter and ContentEvent paint rows, track the hovered row and handle
 * clicks, the wheel, Esc and outside presses. Every item change goes through ItemsChanged, which
 * measures the rows in view through mWidths and sizes the content to the widest measured item and
 * all rows. Rows are mItemHeight high below a 5-pixel top margin, a layout RowAt, PaintList and
 * MeasureShownRows all assume.
 */
#include <viewkit/JApplication.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JFontMetrics.h>
#include <viewkit/JPainter.h>
#include <viewkit/JScrollBar.h>
#include <viewkit/JScrollContainer.h>
#include <viewkit/Platform.h>
#include <viewkit/PlatformWindow.h>
#include <viewkit/Resources.h>

#include <algorithm>
#include <cmath>

using viewkit::Resources;

namespace {
// The open list is at most this high.
constexpr int MaxListHeight = 200;
} // namespace

JComboBox::JComboBox(JWidget* parent) : JWidget(parent)
{
    // The popup copies this back colour each time it opens.
    SetBackColor(0xFFFFFFFF);
    mDropDown = new JScrollContainer(this);
    mDropDown->SetVisible(false);
    mDropDown->SetWindowFlags(JWindowFlagPopup);
    mDropDown->SetBorder({1, 1, 1, 1});
    auto* content = new JWidget;
    mDropDown->SetScrollableContent(content);
    // The content's events are used to draw and operate the list; the container's catch Esc and
    // presses outside it.
    content->InstallEventFilter(this);
    mDropDown->InstallEventFilter(this);
    for (JScrollBar* bar : {mDropDown->VerticalScrollBar(), mDropDown->HorizontalScrollBar()}) {
        // Opaque blue sliders that stay the same colour when hovered.
        bar->SetSliderColor(0xFF0000FF);
        bar->SetSliderColorHover(0xFF0000FF);
    }
    // One wheel notch, one item.
    mDropDown->VerticalScrollBar()->SetSingleStep(mItemHeight);
    // Scrolling can bring unmeasured rows into view, which may widen the list.
    mDropDown->VerticalScrollBar()->mValueChanged.Connect(this, &JComboBox::OnListScrolled);
}

JComboBox::~JComboBox()
{
    // The popup is deleted with the children, after this part of the object.
    DropDownContent()->RemoveEventFilter(this);
    mDropDown->RemoveEventFilter(this);
}

JWidget* JComboBox::DropDownContent() const
{
    return mDropDown->ScrollableContent();
}

void JComboBox::ComputeItemsContentSize()
{
    JWidget* content = DropDownContent();
    // Width is the widest measured item plus 20, matching the 10-pixel text inset on each side;
    // height is every row plus 5-pixel margins above and below, e.g. 3 items of 20 give 3 * 20 +
    // 10 = 70.
    content->SetMinimumSize({20 + mWidths.Widest(), mItems.Size() * mItemHeight + 10});
    const JRect& at = content->Geometry();
    // Clamped to the minimum size: exactly the list's size.
    content->SetGeometry({at.left, at.top, at.left - 1, at.top - 1});
}

bool JComboBox::MeasureShownRows()
{
    // A closed list measures nothing, so items are measured only once they are shown.
    if (!mDropDown->Visible(false))
        return false;
    // The rows of the list's greatest height from where it is scrolled to.
    const int top = mDropDown->VerticalScrollBar()->Value();
    // E.g. scrolled to 45 with rows of 20: first = (45 - 5) / 20 = 2 and end = (45 + 200 - 5) / 20
    // + 1 = 13 (if there are that many items), so rows 2 to 12 are measured; the +1 takes in a
    // partly shown last row.
    const int first = std::max(0, (top - 5) / mItemHeight);
    const int end = std::min(mItems.Size(), (top + MaxListHeight - 5) / mItemHeight + 1);
    JFontMetrics metrics(Font());
    // The lambda gives an item's width in the current font, by index as RowWidths asks for it.
    return mWidths.Measure(first, end,
                           [&](int index) { return metrics.BoundingRect(mItems[index], true).Width(); });
}

void JComboBox::ItemsChanged()
{
    // Measuring first lets the size computed next include rows that just came into view.
    MeasureShownRows();
    ComputeItemsContentSize();
    if (mDropDown->Visible(false))
        mDropDown->RequestRelayout(false);
}

void JComboBox::OnListScrolled(int)
{
    // Only a grown widest width needs the content resized.
    if (MeasureShownRows())
        ItemsChanged();
}

void JComboBox::AddItem(const JString& text)
{
    // An appended row lies past every existing index, so unlike InsertItem and RemoveItem there is
    // no index shift to tell mWidths about.
    mItems.Append(text);
    ItemsChanged();
}

void JComboBox::InsertItem(int index, const JString& text)
{
    // An index equal to the item count appends.
    if (index < 0 || index > mItems.Size())
        return;
    mItems.Insert(index, text);
    mWidths.Inserted(index);
    ItemsChanged();
    // The new item now sits at the selected index, so the box's text has changed.
    if (index == mSelectedIndex)
        Repaint();
}

void JComboBox::RemoveItem(int index)
{
    if (!ValidIndex(index))
        return;
    mItems.Erase(index);
    mWidths.Removed(index);
    ItemsChanged();
    // Goes through SetSelectedIndex so the box repaints and -1 is emitted.
    if (index == mSelectedIndex)
        SetSelectedIndex(-1);
}

void JComboBox::SetItemText(int index, const JString& text)
{
    if (!ValidIndex(index))
        return;
    mItems.Replace(index, text);
    mWidths.Changed(index);
    ItemsChanged();
    if (index == mSelectedIndex)
        Repaint();
}

void JComboBox::SetItems(JTextList items)
{
    mItems = std::move(items);
    // Widths of the old list no longer apply; rows are measured again as they come into view.
    mWidths.Forget();
    ItemsChanged();
}

void JComboBox::Clear()
{
    // Clearing an empty list emits nothing.
    if (mItems.IsEmpty())
        return;
    mItems.Clear();
    mWidths.Forget();
    ItemsChanged();
    // Unlike RemoveItem, this sets the index directly, then repaints and emits -1.
    if (mSelectedIndex == -1)
        return;
    mSelectedIndex = -1;
    Repaint();
    mSelectedIndexChanged(-1);
}

void JComboBox::SetSelectedIndex(int index)
{
    // Re-selecting the same index returns early, so no repeated signal.
    if (index == mSelectedIndex || index >= mItems.Size())
        return;
    mSelectedIndex = index;
    Repaint();
    mSelectedIndexChanged(index);
}

JString JComboBox::SelectedText() const
{
    return ValidIndex(mSelectedIndex) ? mItems[mSelectedIndex] : JString();
}

void JComboBox::SetItemHeight(int height)
{
    // Rows are found by dividing by the height.
    if (height <= 0)
        return;
    mItemHeight = height;
    mDropDown->VerticalScrollBar()->SetSingleStep(height);
    // Only the content size follows here; an open list is not asked to lay out again.
    ComputeItemsContentSize();
}

void JComboBox::SetDropDownArrowColorNormal(JColor color)
{
    if (color == mDropDownArrowColorNormal)
        return;
    mDropDownArrowColorNormal = color;
    // The arrow bitmap is rebuilt from the shared indicator image in the new colour.
    mDropDownArrowNormal = Resources::Recoloured(Resources::DropDownIndicatorNormalBitmaps,
                                                 Resources::Image_DropDownIndicator, color);
    if (Enabled())
        Repaint();
}

void JComboBox::SetDropDownArrowColorDisabled(JColor color)
{
    if (color == mDropDownArrowColorDisabled)
        return;
    mDropDownArrowColorDisabled = color;
    mDropDownArrowDisabled = Resources::Recoloured(Resources::DropDownIndicatorDisabledBitmaps,
                                                   Resources::Image_DropDownIndicator, color);
    if (!Enabled())
        Repaint();
}

void JComboBox::ShowDropdown()
{
    // No row is highlighted until the pointer moves over one.
    mHoverIndex = -1;
    // Capped at MaxListHeight, so a long list scrolls; e.g. 30 rows of 20 need over 600 pixels and
    // get 200.
    int height = std::min(MaxListHeight, DropDownContent()->Height() + Border().top + Border().bottom);
    JRect at = DropDownPlace(height);
    mDropDown->SetGeometry(at);
    // Colours are copied at each opening, so a change to the box's colours reaches the list the
    // next time it opens.
    mDropDown->SetBackColor(BackColor());
    mDropDown->SetBorderColor(BorderColor());
    mDropDown->SetVisible(true);
    // What comes into view is measured now.
    ItemsChanged();
    // Released again in HideDropdown.
    JApplication::SetCapture(mDropDown);
    // For Esc; hiding the list releases them.
    JApplication::HoldKeys(mDropDown);
}

JRect JComboBox::DropDownPlace(int height) const
{
    // The list's top edge lies on the box's bottom border; where the work
    // area ends first, its bottom edge lies on the box's top border, and
    // where neither side has room, it takes the larger side and is shortened.
    JPoint below = MapToGlobal({0, Height() - Border().bottom});
    JPoint above = MapToGlobal({0, Border().top});
    int x = below.x;
    int y = below.y;
    JRect area = Platform::GetWorkArea(below);
    if (area.IsValid()) {
        // Positions from MapToGlobal and the work area are compared in physical pixels, so logical
        // heights and widths are scaled to them first.
        double scale = Window() != nullptr ? Window()->mScaleFactor : 1.0;
        auto physical = [scale](int length) { return int(std::lround(length * scale)); };
        auto logical = [scale](int length) { return int(length / scale); };
        int roomBelow = area.bottom + 1 - below.y;
        int roomAbove = above.y - area.top;
        // E.g. at scale 1, a 200-high list with 150 free below and 400 above opens above at
        // above.y - 200; with only 120 above as well, it is cut to 150 and stays below, the larger
        // side.
        if (physical(height) > roomBelow) {
            if (physical(height) > roomAbove)
                height = std::max(1, logical(std::max(roomBelow, roomAbove)));
            if (roomAbove > roomBelow)
                y = above.y - physical(height);
        }
        // Pushed left so its right edge stays inside the work area, but never past the area's left
        // edge.
        x = std::max(area.left, std::min(x, area.right + 1 - physical(Width())));
    }
    return {x, y, x + Width() - 1, y + height - 1};
}

void JComboBox::HideDropdown()
{
    mDropDown->SetVisible(false);
    JApplication::ReleaseCapture(mDropDown);
}

bool JComboBox::Event(JEvent* event)
{
    switch (event->Type()) {
    case JEvent::MouseEnter:
        mHovering = true;
        Repaint();
        break;
    case JEvent::MouseLeave:
        mHovering = false;
        Repaint();
        break;
    case JEvent::FontChanged:
        // The widths were of the old font.
        mWidths.Forget();
        ItemsChanged();
        break;
    case JEvent::MouseClick:
        // A click on the box toggles the list; a box with no items never opens it.
        if (mDropDown->Visible(false)) {
            HideDropdown();
        } else if (!mItems.IsEmpty()) {
            ShowDropdown();
            // Repaints so the border drops the hover colour while the list is open.
            Repaint();
        }
        break;
    default:
        break;
    }
    return JWidget::Event(event);
}

bool JComboBox::EventFilter(JObject* watched, JEvent* event)
{
    if (watched == mDropDown) {
        switch (event->Type()) {
        // While the popup holds the mouse, a press outside it reaches the
        // frame itself.
        case JEvent::MousePress:
            HideDropdown();
            // Returning true keeps the press from going further.
            return true;
        case JEvent::KeyPress:
            // Other keys go on to the popup as usual.
            if (static_cast<JKeyEvent*>(event)->mKey != JKeyEscape)
                return false;
            HideDropdown();
            return true;
        default:
            return false;
        }
    }
    if (watched == DropDownContent())
        return ContentEvent(event);
    return false;
}

bool JComboBox::ContentEvent(JEvent* event)
{
    JWidget* content = DropDownContent();
    switch (event->Type()) {
    case JEvent::MouseLeave:
        // Clears the highlight when the pointer leaves the list.
        if (mHoverIndex != -1) {
            mHoverIndex = -1;
            content->Repaint();
        }
        return true;
    case JEvent::Paint:
        // The box does all of the content's painting and marks the paint event handled.
        PaintList(static_cast<JPaintEvent*>(event));
        return true;
    case JEvent::MouseMove:
        HoverAt(static_cast<JMouseEvent*>(event)->mPoint.y);
        return true;
    case JEvent::MouseClick: {
        auto* click = static_cast<JMouseEvent*>(event);
        // Other buttons are swallowed and leave the list open.
        if (click->mButton != JMouseButtonLeft)
            return true;
        // The row under the click, which the hover may not have caught up
        // with.
        int chosen = RowAt(click->mPoint.y);
        // Hidden before selecting, so mSelectedIndexChanged slots run with the list already
        // closed.
        HideDropdown();
        if (ValidIndex(chosen))
            SetSelectedIndex(chosen);
        return true;
    }
    case JEvent::MouseWheel: {
        JScrollBar* bar = mDropDown->VerticalScrollBar();
        // With no vertical scroll bar the wheel goes on to the content.
        if (!bar->Visible(false))
            return false;
        // The pointer stays where it is while the rows move under it.
        int top = content->Geometry().top;
        // Scrolling moves the content's top; adding the change keeps the same screen spot, e.g.
        // top 0 becoming -20 turns y 50 into 70, row (70 - 5) / 20 = 3.
        JApplication::SendEvent(bar, event);
        HoverAt(static_cast<JMouseEvent*>(event)->mPoint.y + top - content->Geometry().top);
        return true;
    }
    default:
        return false;
    }
}

int JComboBox::RowAt(int y) const
{
    // Truncated toward zero: the 5-pixel top margin counts as row 0.
    int row = (y - 5) / mItemHeight;
    return ValidIndex(row) ? row : -1;
}

void JComboBox::HoverAt(int y)
{
    // Below the last row the hovered row stays as it was.
    int row = RowAt(y);
    // Hovering the same row again repaints nothing.
    if (row < 0 || row == mHoverIndex)
        return;
    mHoverIndex = row;
    DropDownContent()->Repaint();
}

void JComboBox::PaintList(JPaintEvent* event)
{
    JWidget* content = DropDownContent();
    JPainter painter(content);
    int right = content->Width() - 1;
    // Only the rows in the area being painted.
    int first = std::max(0, (event->mRect.top - 5) / mItemHeight);
    int last = std::min(mItems.Size() - 1, (event->mRect.bottom - 5) / mItemHeight);
    for (int index = first; index <= last; ++index) {
        int top = 5 + index * mItemHeight;
        int bottom = top + mItemHeight - 1;
        if (index == mHoverIndex) {
            // The highlight is inset 5 pixels each side, the text 10.
            painter.FillRect({5, top, right - 5, bottom}, mItemBackColorHovering);
            painter.SetPen(mItemForeColorHovering);
        } else {
            painter.SetPen(ForeColor());
        }
        painter.DrawText({10, top, right - 10, bottom}, Font(), mItems[index], JAlignLeft | JAlignVCenter);
    }
}

void JComboBox::PaintEvent(JPaintEvent*)
{
    JPainter painter(this);
    DrawBackground(painter, LocalRect(), BackColor());
    if (ValidIndex(mSelectedIndex)) {
        painter.SetPen(ForeColor());
        // The text stops 15 pixels short of the right edge, leaving room for the arrow.
        painter.DrawText({10, 0, Width() - 1 - 15, Height() - 1}, Font(), mItems[mSelectedIndex],
                         JAlignLeft | JAlignVCenter);
    }
    // The default arrows are made here and kept out of the caches.
    if (mDropDownArrowNormal.IsEmpty()) {
        mDropDownArrowNormal = Resources::Image_DropDownIndicator;
        // The default normal and disabled arrows differ only in the colour that replaces the
        // indicator's white.
        mDropDownArrowNormal.ReplaceColor(0xFFFFFFFF, 0xFF000000, true);
    }
    if (mDropDownArrowDisabled.IsEmpty()) {
        mDropDownArrowDisabled = Resources::Image_DropDownIndicator;
        mDropDownArrowDisabled.ReplaceColor(0xFFFFFFFF, 0xFF808080, true);
    }
    const JBitmap& arrow = Enabled() ? mDropDownArrowNormal : mDropDownArrowDisabled;
    painter.DrawImage(JPoint{Width() - 1 - Border().right - 18, (Height() - 1 - 8) / 2}, arrow);
    // While the list is open the border keeps its normal colour even when hovered.
    DrawBorder(painter, mHovering && !mDropDown->Visible(false) ? mBorderColorHovering : BorderColor());
}
