#pragma once

#include <corekit/JVariant.h>
#include <viewkit/JColor.h>
#include <viewkit/ViewKitExport.h>

// What a grid list reads from the application's table. The grid reads the
// figures, colours and cells only between Lock and Unlock, so a model filled
// from a worker thread takes its own mutex there. A model answers a row or
// column out of range with a null value: the grid re-reads the row count
// under the lock while painting, but MouseClickEvent comes without the lock.
class VIEWKIT_API JGridListModel
{
public:
    JGridListModel() = default;
    JGridListModel(const JGridListModel&) = delete;
    JGridListModel& operator=(const JGridListModel&) = delete;
    virtual ~JGridListModel();

    virtual void Lock() {}
    virtual void Unlock() {}
    virtual int RowCount() const = 0;
    virtual int ColumnCount() const = 0;
    virtual int RowHeight() const = 0;
    // 0 for no header band.
    virtual int ColumnHeaderHeight() const = 0;
    virtual int ColumnWidth(int column) const = 0;
    // Transparent: no lines.
    virtual JColor GridLineColor() const { return 0; }
    // Rows with an odd index.
    virtual JColor SingleRowBackColor() const { return 0; }
    // Rows with an even index.
    virtual JColor DoubleRowBackColor() const { return 0; }
    virtual JColor SelectedRowBackColor() const { return 0; }
    virtual JColor RowForeColor(int row) const { return 0xFF000000; }
    virtual JVariant RowData(int row, int column) const = 0;
    virtual JVariant ColumnHeaderData(int column) const = 0;
    // The grid never calls the two data setters.
    virtual void SetRowData(int row, int column, const JVariant& value) {}
    virtual void SetColumnHeaderData(int column, const JVariant& value) {}
    // A left press on a cell; true asks the grid to repaint.
    virtual bool MouseClickEvent(int row, int column) { return false; }
    // The user dragged a column's edge.
    virtual void SetColumnWidth(int column, int width) {}
};
