/*
 * Shows text items as rows of mItemHeight, starting 5 pixels below the top padding. Show, ItemAt
 * and PaintEvent all skip hidden items, so their row numbers agree. Show sizes and places the menu
 * and takes the keys. Mouse moves set the hover item, and a left release over an enabled one hides
 * the menu and emits mItemClicked.
 */
#include <viewkit/JApplication.h>
#include <viewkit/JFontMetrics.h>
#include <viewkit/JMenu.h>
#include <viewkit/JPainter.h>
#include <viewkit/Platform.h>
#include <viewkit/PlatformWindow.h>

#include <algorithm>
#include <cmath>

JMenu::JMenu(JWidget* parent) : JWidget(parent)
{
    SetWindowFlags(JWindowFlags(JWindowFlagPopup | JWindowFlagDrawShadow));
    SetVisible(false);
}

JMenu::~JMenu()
{
    // An item added twice is deleted only at its first index, so it is never freed twice.
    for (int index = 0; index < mItems.Size(); ++index)
        if (mItems.IndexOf(mItems[index]) == index)
            delete mItems[index];
}

void JMenu::AddItem(JMenuItem* item)
{
    mItems.Append(item);
}

void JMenu::RemoveItem(JMenuItem* item)
{
    for (int index = mItems.IndexOf(item); index >= 0; index = mItems.IndexOf(item))
        mItems.Erase(index);
    if (mHoverItem == item)
        mHoverItem = nullptr;
}

void JMenu::Show(const JPoint& point)
{
    mHoverItem = nullptr;
    // The starting 10 leaves 5 pixels above the first row and 5 below the last.
    int width = 10;
    int height = 10;
    JFontMetrics metrics(Font());
    for (const JMenuItem* item : mItems) {
        if (!item->mVisible)
            continue;
        JRect bounds = metrics.BoundingRect(item->mText, true);
        width = std::max(width, bounds.right - bounds.left + 1);
        height += mItemHeight;
    }
    JSize size = TrimSize({mPadding.left + mPadding.right + width, mPadding.top + mPadding.bottom + height});
    // NOTE: the menu opens at the point but never reaches past the work area:
    // near the right or bottom edge it moves back by what would be hidden.
    int x = point.x;
    int y = point.y;
    JRect area = Platform::GetWorkArea(point);
    if (area.IsValid()) {
        double scale = Window()->mScaleFactor;
        // The size is logical and the work area is in screen pixels, so the size is scaled first.
        // At scale 1.5 a 200-wide menu needs 300; with area right 1919 and point x 1800, x becomes
        // 1620. A menu wider than the area starts at the area's left edge.
        x = std::max(area.left, std::min(x, area.right + 1 - int(std::lround(size.width * scale))));
        y = std::max(area.top, std::min(y, area.bottom + 1 - int(std::lround(size.height * scale))));
    }
    SetGeometry({x, y, x + size.width - 1, y + size.height - 1});
    SetVisible(true);
    // For Esc; hiding the menu releases them.
    JApplication::HoldKeys(this);
}

JMenuItem* JMenu::ItemAt(int y) const
{
    // Example: padding.top 2, row height 20 and y 50 give offset 43 and row 2, the third visible
    // item. A y above the first row still maps to row 0, and a y past the last row gives null.
    int offset = y - mPadding.top - 5;
    int row = offset < 0 ? 0 : offset / mItemHeight;
    for (JMenuItem* item : mItems) {
        if (!item->mVisible)
            continue;
        if (row == 0)
            return item;
        --row;
    }
    return nullptr;
}

bool JMenu::Event(JEvent* event)
{
    switch (event->Type()) {
    case JEvent::MouseLeave:
        mHoverItem = nullptr;
        Repaint();
        break;
    case JEvent::KeyPress:
        // Only Esc is handled here; it is consumed without reaching JWidget::Event.
        if (static_cast<JKeyEvent*>(event)->mKey != JKeyEscape)
            break;
        SetVisible(false);
        return true;
    case JEvent::Hide:
        Quit();
        break;
    default:
        break;
    }
    return JWidget::Event(event);
}

void JMenu::MouseEvent(JMouseEvent* event)
{
    if (event->Type() == JEvent::MouseMove) {
        JMenuItem* hovered = ItemAt(event->mPoint.y);
        if (hovered != mHoverItem) {
            mHoverItem = hovered;
            Repaint();
        }
        return;
    }
    if (event->Type() != JEvent::MouseRelease || event->mButton != JMouseButtonLeft)
        return;
    // The item comes from the last mouse move, not from the release position. It is kept before
    // hiding so the signal still gets it if hiding clears the hover.
    JMenuItem* chosen = mHoverItem;
    if (chosen == nullptr || !chosen->mEnabled)
        return;
    SetVisible(false);
    mItemClicked(chosen);
}

void JMenu::PaintEvent(JPaintEvent* event)
{
    JWidget::PaintEvent(event);
    JPainter painter(this);
    DrawBackground(painter, LocalRect(), BackColor());
    int innerWidth = Width() - mPadding.left - mPadding.right;
    int top = mPadding.top + 5;
    for (const JMenuItem* item : mItems) {
        if (!item->mVisible)
            continue;
        int bottom = top + mItemHeight - 1;
        JRect text{mPadding.left + 5, top, mPadding.left + innerWidth - 6, bottom};
        // Disabled wins over hover, so a hovered disabled item gets no highlight. The highlight
        // spans the whole menu less 5 pixels per side, ignoring the padding.
        if (!item->mEnabled) {
            painter.SetPen(mItemForeColorDisabled);
        } else if (item == mHoverItem) {
            painter.FillRect({5, top, Width() - 1 - 5, bottom}, mItemBackColorHovering);
            painter.SetPen(mItemForeColorHovering);
        } else {
            painter.SetPen(ForeColor());
        }
        painter.DrawText(text, Font(), item->mText, JAlignLeft);
        top += mItemHeight;
    }
    DrawBorder(painter, BorderColor());
}
