#pragma once

#include <app/pages/GridModelBase.h>

// Every download queued in this run, as the download manager keeps them:
// the file saved, its size and its progress. The model holds no rows: Lock
// takes the manager's lock and every read goes to its task list. A task that
// failed is drawn in the error red: it may have reached any percentage.
class DownloadModel : public GridModelBase
{
public:
    enum Column
    {
        LocalPath,
        Size,
        Progress,
        Count
    };

    DownloadModel();

    void Lock() override;
    void Unlock() override;
    int RowCount() const override;
    JColor RowForeColor(int row) const override;

protected:
    JVariant Cell(int row, int column) const override;
};
