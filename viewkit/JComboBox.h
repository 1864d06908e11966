#pragma once

#include <corekit/JSignal.h>
#include <corekit/JString.h>
#include <corekit/JTextList.h>
#include <viewkit/JBitmap.h>
#include <viewkit/JWidget.h>
#include <viewkit/RowWidths.h>

class JScrollContainer;

// A drop-down selector: the box shows the selected text and an arrow; a click
// opens a popup list of every item under it, and a click on an entry closes
// the list and selects that entry. The list is painted and operated by the
// box itself, as an event filter on the popup and its content. The list opens
// below the box, or above it where the screen's work area ends. There is no
// keyboard handling and no editing but Esc, which closes the open list: the
// list holds the keys while it is open (JApplication::HoldKeys). The popup
// closes when it loses the activation, which a press anywhere else or the
// application losing the focus takes from it.
//
// Items are a JTextList: boxes given one list share it, and an item is
// measured only once it has been in view in the open list, so that many
// boxes offering one long list cost what one costs, and little of that. The
// list is as wide as the widest item shown so far.
class VIEWKIT_API JComboBox : public JWidget
{
public:
    explicit JComboBox(JWidget* parent = nullptr);
    ~JComboBox() override;

    void AddItem(const JString& text);
    // 0 to the item count; the selected index is not shifted.
    void InsertItem(int index, const JString& text);
    // The selected index is not shifted; removing the selected item selects
    // none and emits -1.
    void RemoveItem(int index);
    void SetItemText(int index, const JString& text);
    // Keeps the selected index and emits nothing.
    void SetItems(JTextList items);
    const JTextList& Items() const { return mItems; }
    void Clear();

    // An index not below the item count does nothing; a negative one is kept
    // and means none. A change repaints and emits mSelectedIndexChanged.
    void SetSelectedIndex(int index);
    int SelectedIndex() const { return mSelectedIndex; }
    // Empty when no item is selected.
    JString SelectedText() const;

    // Also the list's scroll step. A height of 0 or less is ignored.
    void SetItemHeight(int height);
    int ItemHeight() const { return mItemHeight; }
    void SetBorderColorHovering(JColor color) { mBorderColorHovering = color; }
    void SetItemBackColorHovering(JColor color) { mItemBackColorHovering = color; }
    void SetItemForeColorHovering(JColor color) { mItemForeColorHovering = color; }
    void SetDropDownArrowColorNormal(JColor color);
    void SetDropDownArrowColorDisabled(JColor color);

    JScrollContainer* DropDown() const { return mDropDown; }
    JWidget* DropDownContent() const;
    int HoverIndex() const { return mHoverIndex; }
    void ComputeItemsContentSize();
    void ShowDropdown();
    void HideDropdown();

    JSignal<int> mSelectedIndexChanged;

protected:
    bool Event(JEvent* event) override;
    bool EventFilter(JObject* watched, JEvent* event) override;
    void PaintEvent(JPaintEvent* event) override;

private:
    bool ContentEvent(JEvent* event);
    // The items changed: the list's size follows, and what is in view of
    // an open list is measured.
    void ItemsChanged();
    // Measures the rows in view of the open list; true when the widest grew.
    bool MeasureShownRows();
    void OnListScrolled(int value);
    // The list's screen rectangle for a list of that height.
    JRect DropDownPlace(int height) const;
    // The item at a y of the list content, -1 for none.
    int RowAt(int y) const;
    void HoverAt(int y);
    void PaintList(JPaintEvent* event);
    bool ValidIndex(int index) const { return index >= 0 && index < mItems.Size(); }

    JScrollContainer* mDropDown = nullptr;
    JBitmap mDropDownArrowNormal;
    JBitmap mDropDownArrowDisabled;
    JColor mBorderColorHovering = 0;
    JColor mItemBackColorHovering = 0;
    JColor mItemForeColorHovering = 0;
    JColor mDropDownArrowColorNormal = 0;
    JColor mDropDownArrowColorDisabled = 0;
    JTextList mItems;
    RowWidths mWidths;
    int mItemHeight = 20;
    int mSelectedIndex = -1;
    int mHoverIndex = -1;
    bool mHovering = false;
};
