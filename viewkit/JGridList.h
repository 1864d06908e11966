#pragma once

#include <corekit/JSignal.h>
#include <corekit/JVector.h>
#include <viewkit/JBitmap.h>
#include <viewkit/JContainer.h>
#include <viewkit/JGridPaintedRows.h>

class JGridListModel;
class JPainter;
class JScrollBar;
class JVariant;

// The table view of a JGridListModel: a header band, alternating row
// backgrounds, one selected row, two scroll bars, columns resized by dragging
// their right edge in the header, and check boxes for bool cells. The grid
// never owns or changes the model's data; after changing it the application
// calls UpdateModel. Only the visible rows are read and painted, and an
// UpdateModel that changed only cell values repaints only the rows whose
// cells changed.
class VIEWKIT_API JGridList : public JContainer
{
public:
    // The model's figures as last read.
    struct VIEWKIT_API Metrics
    {
        Metrics();
        // Takes every figure of other; true when any differed.
        bool Update(const Metrics& other);

        int mRowCount;
        int mColumnCount;
        int mRowHeight;
        int mColumnHeaderHeight;
        int mTotalWidth;
        int mTotalHeight;
        JVector<int> mColumnWidths;
    };

    explicit JGridList(JWidget* parent = nullptr);
    ~JGridList() override;

    // Not owned; null detaches. The model must outlive its attachment.
    void SetModel(JGridListModel* model);
    JGridListModel* Model() const { return mModel; }
    void UpdateModel();
    void SetAutoScrollToBottom(bool on);
    bool AutoScrollToBottom() const { return mAutoScrollToBottom; }
    void SetCheckIndicatorColor(JColor color);
    const JBitmap& CheckIndicator() const { return mCheckIndicator; }
    // At least 20 pixels, as a drag sets it; other columns are ignored.
    void ResizeColumn(int column, int width);

    // Row -1 is no row, -2 the header band.
    int SelectedRow() const { return mSelectedRow; }
    int ResizingColumn() const { return mResizeColumn; }
    const Metrics& GetMetrics() const { return mMetrics; }
    const JRect& RowsArea() const { return mRowsArea; }
    JScrollBar* VerticalScrollBar() const { return mVerticalScrollBar; }
    JScrollBar* HorizontalScrollBar() const { return mHorizontalScrollBar; }

    void GetCellPosition(int x, int y, int& row, int& column);
    // The last column stretches to fill the rows area when the columns are
    // narrower than it.
    int EffectiveColumnWidth(int column) const;
    // The column whose right edge in the header is within 3 pixels; -1 none.
    int GetColumnResizeIndex(int x, int y) const;

    bool Event(JEvent* event) override;
    void Relayout() override;

    // Argument: the selected row after the press (a row, -1 or -2).
    JSignal<int> mRowRightPressed;
    JSignal<int> mColumnHeaderPressed;
    JSignal<int> mRowDoubleClicked;

protected:
    void PaintEvent(JPaintEvent* event) override;
    void MouseEvent(JMouseEvent* event) override;

    void DrawCell(JPainter* painter, const JRect& rect, const JVariant& data);
    void DrawColumnHeader(JPainter* painter);
    void DrawRows(JPainter* painter);

private:
    void VerticalValueChanged(int value);
    void HorizontalValueChanged(int value);
    void SetStoredWidth(int column, int width);
    void SetCursorByHotZone(int x, int y);
    // Under the model's lock.
    JGridPaintedRows::View CurrentView() const;
    // The visible rows, first to end - 1.
    void VisibleRows(int rowCount, int& first, int& end) const;
    JRect RowRect(int row) const;
    // False when the view changed since the last paint: the caller repaints
    // all.
    bool RepaintChangedRows();

    JGridListModel* mModel = nullptr;
    JScrollBar* mVerticalScrollBar = nullptr;
    JScrollBar* mHorizontalScrollBar = nullptr;
    JRect mRowsArea;
    JBitmap mCheckIndicator;
    JColor mCheckIndicatorColor = 0;
    int mSelectedRow = -1;
    // The row (or -1 below the rows, -2 the header) of the last press: a
    // double-click must land on it. NoPressRow after a double-click.
    static constexpr int NoPressRow = -3;
    int mLastPressRow = NoPressRow;
    int mResizeColumn = -1;
    int mResizeStartX = 0;
    int mResizeStartWidth = 0;
    bool mAutoScrollToBottom = false;
    bool mUserScrolledUp = false;
    bool mScrollToBottomPending = false;
    Metrics mMetrics;
    JGridPaintedRows mPainted;
    // The area the current paint event asks for.
    JRect mPaintArea;
};
