#pragma once

#include <corekit/JSignal.h>
#include <corekit/JVector.h>
#include <viewkit/JMenuItem.h>
#include <viewkit/JWidget.h>

// A popup menu of text entries shown at a screen point. A left release over
// an enabled entry hides the menu and then reports the entry; losing the
// activation (a press anywhere else) or Esc hides it without a report: the
// open menu holds the keys (JApplication::HoldKeys). The menu is kept inside
// the work area of the display it opens on.
class VIEWKIT_API JMenu : public JWidget
{
public:
    explicit JMenu(JWidget* parent = nullptr);
    // Deletes the items still in the menu.
    ~JMenu() override;

    // The menu owns the item from now on.
    void AddItem(JMenuItem* item);
    // Removes every occurrence; the item is not deleted and belongs to the
    // caller again.
    void RemoveItem(JMenuItem* item);
    const JVector<JMenuItem*>& Items() const { return mItems; }
    // The point is in screen pixels.
    void Show(const JPoint& point);

    void SetItemBackColorHovering(JColor color) { mItemBackColorHovering = color; }
    void SetItemForeColorHovering(JColor color) { mItemForeColorHovering = color; }
    void SetItemForeColorDisabled(JColor color) { mItemForeColorDisabled = color; }
    void SetPadding(const JMargin& padding) { mPadding = padding; }
    const JMargin& Padding() const { return mPadding; }
    JMenuItem* HoverItem() const { return mHoverItem; }

    // Emitted after the menu has been hidden.
    JSignal<JMenuItem*> mItemClicked;

protected:
    bool Event(JEvent* event) override;
    void PaintEvent(JPaintEvent* event) override;
    void MouseEvent(JMouseEvent* event) override;

private:
    JMenuItem* ItemAt(int y) const;

    JMenuItem* mHoverItem = nullptr;
    JVector<JMenuItem*> mItems;
    JColor mItemBackColorHovering = 0;
    JColor mItemForeColorHovering = 0;
    JColor mItemForeColorDisabled = 0;
    JMargin mPadding;
    int mItemHeight = 20;
};
