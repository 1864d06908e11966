#pragma once

#include <app/pages/MonitorPage.h>

#include "PageSession.h"

#include <string>
#include <vector>

// The monitor page over test recorders, and what its tests read of its grid.
class MonitorPageSession : public PageSessionOf<MonitorPage>
{
protected:
    // What the grid shows: its row count as last read, and one cell read
    // under the model's lock.
    int GridRows() const;
    std::string CellText(int row, int column);
    bool ShowsIcon(int row);
    // The rows whose listening icon shows.
    std::vector<int> IconRows();
    // A right press on the row, then the menu item as the operator chooses it.
    void RightPress(int row);
    void Choose(int item);
};
