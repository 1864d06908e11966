/*
 * Reads the monitor page's grid and model for tests, and drives its row menu as the operator
 * would. Cells and icons are read from ChannelStatusModel between Lock and Unlock, while the row
 * count comes from the grid's metrics. RightPress and Choose call the page's handlers directly
 * instead of sending input.
 */
#include "MonitorPageSession.h"

#include <app/pages/RowMenu.h>
#include <app/shell/Resources.h>

#include <viewkit/JGridList.h>

int MonitorPageSession::GridRows() const
{
    // The grid's row count as last laid out, which can lag the model.
    return mPage->GridList()->GetMetrics().mRowCount;
}

std::string MonitorPageSession::CellText(int row, int column)
{
    ChannelStatusModel& model = mPage->Model();
    model.Lock();
    JVariant value = model.RowData(row, column);
    // A string is taken as is and a null string reads as empty. An int reads as decimal, and any
    // other type as empty.
    std::string text = value.IsString() && value.GetString() ? value.GetString() : "";
    if (value.GetType() == JVariant::Int)
        text = std::to_string(value.GetInt());
    model.Unlock();
    return text;
}

bool MonitorPageSession::ShowsIcon(int row)
{
    ChannelStatusModel& model = mPage->Model();
    model.Lock();
    JVariant value = model.RowData(row, ChannelStatusModel::Monitoring);
    model.Unlock();
    // The icon is recognised by its address, Resources::MonitoringIcon.
    return value.GetType() == JVariant::Bitmap && value.GetBitmap() == &Resources::MonitoringIcon;
}

std::vector<int> MonitorPageSession::IconRows()
{
    std::vector<int> rows;
    // Each row takes the lock on its own, so the rows can change between reads.
    for (int row = 0; row < GridRows(); ++row) {
        if (ShowsIcon(row))
            rows.push_back(row);
    }
    return rows;
}

void MonitorPageSession::RightPress(int row)
{
    mPage->OnChannelStatusGridListRightClicked(row);
}

void MonitorPageSession::Choose(int item)
{
    RowMenu* menu = mPage->GridListMenu();
    menu->SetVisible(false);
    // The item must be a valid index into Items(). The menu is hidden before the handler runs.
    mPage->OnChannelStatusGridListMenuClicked(menu->Items()[item]);
}
