/*
 * Presents one device's backup run from the backup manager as a grid with three columns: file
 * name, size and arrived share. Lock and Unlock pass straight to the manager. RowCount,
 * RowForeColor and Cell each look the task up again by device ID, so the rows always follow the
 * manager's current file list.
 */
#include <app/pages/BackupModel.h>

#include <app/common/Language.h>
#include <app/services/BackupManager.h>
#include <app/shell/Skin.h>

BackupModel::BackupModel() : GridModelBase({690, 100, 100})
{
    // The percent column is registered with the "NotOnTheDevice" word, which is the text Cell puts
    // there for a lost file.
    AddColumnLanguageWord(Percent, "NotOnTheDevice");
}

void BackupModel::Lock()
{
    BackupManager::Instance()->Lock();
}

void BackupModel::Unlock()
{
    BackupManager::Instance()->Unlock();
}

const DeviceBackupTask* BackupModel::Task() const
{
    // An empty ID means no device is selected, so the manager is not asked for a task.
    return mDeviceID.IsEmpty() ? nullptr : BackupManager::Instance()->Task(mDeviceID);
}

int BackupModel::RowCount() const
{
    const DeviceBackupTask* task = Task();
    return task ? int(task->Files.size()) : 0;
}

JColor BackupModel::RowForeColor(int row) const
{
    const DeviceBackupTask* task = Task();
    // The index is checked first; a row outside the task's file list gets the base colour.
    if (task && row >= 0 && size_t(row) < task->Files.size()) {
        const BackupFileStatus status = task->Files[size_t(row)].Status;
        if (status == BackupFileFailed || status == BackupFileLost)
            return Skin::Instance()->ErrorColor;
    }
    return GridModelBase::RowForeColor(row);
}

JVariant BackupModel::Cell(int row, int column) const
{
    // The row is expected to be below RowCount, read while the same lock is held.
    const BackupFileTask& file = Task()->Files[size_t(row)];
    switch (Column(column)) {
    case FileName:
        return file.FileName.Data();
    case Size:
        return CellText(row, column, FormatSize(file.FileSize));
    case Percent:
        // A recording the device has lost never arrives: no share of it does.
        if (file.Status == BackupFileLost)
            return CellText(row, column, Language::Instance()->TranslateWord("NotOnTheDevice"));
        return CellText(row, column, FormatPercent(file.Percent));
    case Count:
        break;
    }
    return {};
}
