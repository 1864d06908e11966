/*
 * Caches row widths by row index and keeps the largest. Edits renumber the map through Move, which
 * rebuilds it and recomputes the widest from the rows it keeps, so a removal can shrink it.
 */
#include <viewkit/RowWidths.h>

#include <algorithm>

void RowWidths::Forget()
{
    mWidths.clear();
    mWidest = 0;
}

bool RowWidths::Measure(int first, int end, const std::function<int(int row)>& width)
{
    bool grew = false;
    for (int row = first; row < end; ++row) {
        if (mWidths.contains(row))
            continue;
        const int measured = width(row);
        mWidths.emplace(row, measured);
        if (measured > mWidest) {
            mWidest = measured;
            grew = true;
        }
    }
    return grew;
}

void RowWidths::Inserted(int row)
{
    Move(row, 1, -1);
}

void RowWidths::Removed(int row)
{
    Move(row + 1, -1, row);
}

void RowWidths::Changed(int row)
{
    Move(row, 0, row);
}

// Example: rows 0 to 3 measured, Inserted(1) runs Move(1, 1, -1); row 0 stays, rows 1 to 3 become
// 2 to 4, and row 1 is left unmeasured.
void RowWidths::Move(int from, int by, int dropped)
{
    std::unordered_map<int, int> moved;
    mWidest = 0;
    for (const auto& [row, width] : mWidths) {
        if (row == dropped)
            continue;
        moved.emplace(row < from ? row : row + by, width);
        mWidest = std::max(mWidest, width);
    }
    mWidths = std::move(moved);
}
