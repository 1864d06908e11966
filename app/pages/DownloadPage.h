#pragma once

#include <app/pages/CoalescedRefresh.h>
#include <app/pages/DownloadModel.h>
#include <app/shell/TabPageBase.h>

class JGridList;
class JLabel;
class JWidget;

// Every download queued in this run, as the download manager works through
// them; the page starts, stops and removes nothing. The main window shows it
// from its top bar and after the record page queues downloads.
class DownloadPage : public TabPageBase
{
public:
    DownloadPage();
    ~DownloadPage() override;

    void OnTasksChanged();
    void OnSkinChanged();

    JGridList* GridList() const { return mGridList; }
    DownloadModel& Model() { return mModel; }

private:
    JWidget* mPanel = nullptr;
    JLabel* mTitleLabel = nullptr;
    JGridList* mGridList = nullptr;
    DownloadModel mModel;
    // The manager reports every step of every file: one refresh per pass.
    CoalescedRefresh mRefresh;
};
