#pragma once

#include <viewkit/JGridListModel.h>

#include <atomic>
#include <mutex>
#include <vector>

// A grid model whose rows a test (or a worker) changes under its mutex. Cells
// are Int values row * 100 + column; rows and columns out of range answer a
// null value and are counted, as are all cell reads.
class TableModel : public JGridListModel
{
public:
    void Lock() override { mMutex.lock(); }
    void Unlock() override { mMutex.unlock(); }
    int RowCount() const override { return mRows; }
    int ColumnCount() const override { return int(mWidths.size()); }
    int RowHeight() const override { return mRowHeight; }
    int ColumnHeaderHeight() const override { return mHeaderHeight; }
    int ColumnWidth(int column) const override { return mWidths[size_t(column)]; }
    JColor SingleRowBackColor() const override { return mSingle; }
    JColor DoubleRowBackColor() const override { return mDouble; }
    JColor SelectedRowBackColor() const override { return mSelected; }
    JColor GridLineColor() const override { return mGridLine; }
    JVariant RowData(int row, int column) const override
    {
        ++mCellReads;
        if (row < 0 || row >= mRows || column < 0 || column >= ColumnCount()) {
            ++mOutOfRange;
            return {};
        }
        if (mBoolColumn == column)
            return JVariant(row % 2 == 0);
        return JVariant(row * 100 + column);
    }
    JVariant ColumnHeaderData(int column) const override { return JVariant("Header"); }
    bool MouseClickEvent(int row, int column) override
    {
        mClicks.push_back({row, column});
        return true;
    }
    void SetColumnWidth(int column, int width) override
    {
        mWidthCalls.push_back({column, width});
        if (mKeepWidths)
            mWidths[size_t(column)] = width;
    }

    // Under the lock, as a worker does it.
    void SetRows(int rows)
    {
        std::lock_guard lock(mMutex);
        mRows = rows;
    }

    std::mutex mMutex;
    int mRows = 0;
    int mRowHeight = 20;
    int mHeaderHeight = 24;
    int mBoolColumn = -1;
    bool mKeepWidths = true;
    std::vector<int> mWidths{100, 80, 60};
    JColor mSingle = 0xFF101010;
    JColor mDouble = 0xFF202020;
    JColor mSelected = 0xFF3030F0;
    JColor mGridLine = 0;
    mutable std::atomic<long> mCellReads = 0;
    mutable std::atomic<long> mOutOfRange = 0;
    std::vector<std::pair<int, int>> mClicks;
    std::vector<std::pair<int, int>> mWidthCalls;
};
