#pragma once

#include <app/pages/GridModelBase.h>

#include <corekit/JString.h>

struct DeviceBackupTask;

// The audio files of one device's backup run, as the backup manager keeps
// them: the local file, its size and how much of it has arrived. The model
// holds no rows: Lock takes the manager's lock, and every read goes to the
// device's task under it. A file that failed, or that the device no longer
// holds ("not on the device" in place of its share), is drawn in the error
// red.
class BackupModel : public GridModelBase
{
public:
    enum Column
    {
        FileName,
        Size,
        Percent,
        Count
    };

    BackupModel();

    void Lock() override;
    void Unlock() override;
    // 0 when the manager has no task for the device.
    int RowCount() const override;
    JColor RowForeColor(int row) const override;

    // Empty shows none.
    void SetDeviceID(const JString& id) { mDeviceID = id; }
    const JString& DeviceID() const { return mDeviceID; }

protected:
    JVariant Cell(int row, int column) const override;

private:
    // Null without a task; the caller holds the lock.
    const DeviceBackupTask* Task() const;

    JString mDeviceID;
};
