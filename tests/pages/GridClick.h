#pragma once

#include "shell/SdlClicks.h"
#include "support/UiLoop.h"

#include <viewkit/JGridList.h>

// A left click in a shown grid, in the middle of a column, on a row (25
// pixels each under the 30-pixel header) or on the header (row -1), as the
// operator's would arrive; then the GUI loop until the grid has taken it: the
// row selected, or the header's press signalled. The row must not be the
// selected one already. False when the watchdog fired first.
inline bool ClickGrid(JGridList* grid, int row, int column)
{
    if (row >= 0 && grid->SelectedRow() == row)
        return false;
    if (!UiLoop::RunUntil([grid] { return grid->Visible(true) && grid->Width() > 0; }))
        return false;
    int x = grid->EffectiveColumnWidth(column) / 2;
    for (int c = 0; c < column; ++c)
        x += grid->EffectiveColumnWidth(c);
    const int y = grid->Border().top + (row < 0 ? 15 : 30 + row * 25 + 12);
    bool headerPressed = false;
    auto connection = grid->mColumnHeaderPressed.Connect([&headerPressed](int) { headerPressed = true; });
    QueueClick(grid, {x, y});
    const bool taken = UiLoop::RunUntil([&] { return row < 0 ? headerPressed : grid->SelectedRow() == row; });
    grid->mColumnHeaderPressed.Disconnect(connection);
    return taken;
}
