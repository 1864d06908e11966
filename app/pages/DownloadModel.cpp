/*
 * Answers the grid from the download manager's task list: Lock and Unlock pass to the manager, and
 * the size and percent texts go through CellText so their text outlives the returned variant.
 */
#include <app/pages/DownloadModel.h>

#include <app/services/DownloadManager.h>
#include <app/shell/Skin.h>

// 700, 100 and 100 pixels for path, size and progress, in Column order.
DownloadModel::DownloadModel() : GridModelBase({700, 100, 100}) {}

void DownloadModel::Lock()
{
    DownloadManager::Instance()->Lock();
}

void DownloadModel::Unlock()
{
    DownloadManager::Instance()->Unlock();
}

int DownloadModel::RowCount() const
{
    return DownloadManager::Instance()->TaskCount();
}

JColor DownloadModel::RowForeColor(int row) const
{
    DownloadManager* manager = DownloadManager::Instance();
    // Checked here because RowForeColor does not pass through RowData's range check.
    if (row >= 0 && row < manager->TaskCount() && manager->TaskAt(row)->Status == DownloadFailed)
        return Skin::Instance()->ErrorColor;
    return GridModelBase::RowForeColor(row);
}

JVariant DownloadModel::Cell(int row, int column) const
{
    const DownloadTask& task = *DownloadManager::Instance()->TaskAt(row);
    switch (Column(column)) {
    case LocalPath:
        return task.LocalPath.Data();
    case Size:
        return CellText(row, column, FormatSize(task.FileSize));
    case Progress:
        return CellText(row, column, FormatPercent(task.Progress));
    case Count:
        break;
    }
    return {};
}
