#pragma once

#include <corekit/JString.h>
#include <corekit/JTextList.h>
#include <viewkit/JContainer.h>
#include <viewkit/RowWidths.h>

class JScrollBar;

// A display list of text lines in a bordered box, with scroll bars that show
// when the lines do not fit. It reacts to the wheel only; the program may mark
// one line as selected, which is drawn in the selected colours.
// Lines are measured when they come into view, not when they are set: the
// content width is that of the widest line shown so far, so setting, painting
// and scrolling cost what is visible, whatever the number and length of the
// lines. A line too long to read is shown cut, with an ellipsis. The lines
// are held as one block (JTextList), shared with whoever handed them over.
class VIEWKIT_API JItemList : public JContainer
{
public:
    explicit JItemList(JWidget* parent = nullptr);
    ~JItemList() override;

    void SetItems(JTextList items);
    const JTextList& Items() const { return mItems; }
    void AddItem(const JString& text);
    // Inserts before index; index = count appends, others insert nothing.
    void InsetItem(int index, const JString& text);
    // Not range-checked: an index beyond the lines selects nothing visible.
    void SetSelectedIndex(int index);
    int SelectedIndex() const { return mSelectedIndex; }
    void SetCanSelectItem(bool on) { mCanSelectItem = on; }
    bool CanSelectItem() const { return mCanSelectItem; }
    // A height below 1 is ignored: every figure divides by it.
    void SetItemHeight(int height);
    int ItemHeight() const { return mItemHeight; }
    void SetItemBackColorSelected(const JColor& color) { mItemBackColorSelected = color; }
    void SetItemForeColorSelected(const JColor& color) { mItemForeColorSelected = color; }
    // The space around the block of lines; the container's own padding is
    // not used.
    void SetPadding(const JMargin& padding);
    void ComputeItemsContentSize();
    const JSize& ContentSize() const { return mContentSize; }
    const JRect& ListArea() const { return mListArea; }
    JScrollBar* VerticalScrollBar() const { return mVerticalScrollBar; }
    JScrollBar* HorizontalScrollBar() const { return mHorizontalScrollBar; }

    bool Event(JEvent* event) override;
    void Relayout() override;

protected:
    void PaintEvent(JPaintEvent* event) override;

private:
    void ContentChanged();
    void ValueChanged(int value);
    // The visible lines, first to end - 1, for a list area of that height.
    void VisibleLines(int areaHeight, int& first, int& end) const;
    // Measures the lines not measured yet; true when the widest line grew.
    bool MeasureLines(int first, int end);
    JString ShownText(int index) const;

    JSize mContentSize{-1, -1};
    JRect mListArea;
    JScrollBar* mVerticalScrollBar = nullptr;
    JScrollBar* mHorizontalScrollBar = nullptr;
    int mSelectedIndex = -1;
    bool mCanSelectItem = true;
    int mItemHeight = 20;
    JTextList mItems;
    RowWidths mLineWidths;
    JColor mItemBackColorSelected = 0;
    JColor mItemForeColorSelected = 0;
    JMargin mItemPadding{8, 4, 8, 4};
};
