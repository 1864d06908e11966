#pragma once

#include <corekit/JString.h>
#include <corekit/JVector.h>
#include <viewkit/JColor.h>
#include <viewkit/JGeometry.h>

#include <cstdint>
#include <unordered_map>

class JGridListModel;
class JVariant;

// What a grid last painted: the view (scroll offsets, areas, widths,
// colours), the header cells and each row's cells. A model change that
// leaves the view as it was then repaints only the rows that show other
// values, instead of the whole grid.
class JGridPaintedRows
{
public:
    // One cell as drawn: its kind, and its text, image or check state.
    struct Cell
    {
        int32_t type = 0;
        const void* image = nullptr;
        bool checked = false;
        JString text;
        bool operator==(const Cell& other) const = default;
    };
    struct Row
    {
        JColor fore = 0;
        JVector<Cell> cells;
        bool operator==(const Row& other) const = default;
    };
    // Everything besides the cells that decides a row's pixels.
    struct View
    {
        int64_t vertical = 0;
        int64_t horizontal = 0;
        JRect rowsArea;
        int headerHeight = 0;
        int rowHeight = 0;
        int selectedRow = -1;
        JVector<int> widths;
        JColor single = 0;
        JColor doubled = 0;
        JColor selected = 0;
        JColor line = 0;
        bool operator==(const View& other) const = default;
    };

    static Cell CellOf(const JVariant& data);
    // The header's cells, or a row's colour and cells, as the model has them.
    static Row ReadHeader(JGridListModel& model, int columns);
    static Row ReadRow(JGridListModel& model, int row, int columns);

    // A paint under another view forgets every row painted before.
    void BeginPaint(const View& view);
    void StoreHeader(Row header) { mHeader = std::move(header); }
    void StoreRow(int row, Row painted) { mRows[row] = std::move(painted); }
    // Forgets everything: the next change repaints the whole grid.
    void Clear();

    bool Known() const { return mKnown; }
    const View& PaintedView() const { return mView; }
    const Row& Header() const { return mHeader; }
    // Null for a row not painted under the current view.
    const Row* Find(int row) const;

private:
    bool mKnown = false;
    View mView;
    Row mHeader;
    std::unordered_map<int, Row> mRows;
};
