/*
 * Shows the download list under a titled header; each task change only requests a refresh, which
 * mRefresh runs once for a burst, and the skin's accent colours the header line and title.
 */
#include <app/pages/DownloadPage.h>

#include <app/services/DownloadManager.h>
#include <app/shell/Skin.h>

#include <viewkit/JGridList.h>
#include <viewkit/JLabel.h>

// The lambda reads mGridList only when a refresh runs, and requests start only from the signal
// connected at the end of this constructor.
DownloadPage::DownloadPage() : TabPageBase(WithoutTabButton), mRefresh([this] { mGridList->UpdateModel(); })
{
    mPanel = new JWidget(this);
    mPanel->mName = "Panel";
    mPanel->SetDock(JDockTop);
    mPanel->SetGeometry({0, 0, 0, 39});
    mPanel->SetBorder({.bottom = 1});
    mTitleLabel = new JLabel(mPanel);
    mTitleLabel->mName = "TitleLabel";
    mTitleLabel->SetGeometry({10, 0, 209, 39});
    // It takes the accent, which the skin's Apply would turn grey again.
    Skin::SkipAutoApply(mTitleLabel);

    mGridList = new JGridList(this);
    mGridList->mName = "DownloadGridList";
    mGridList->SetDock(JDockFill);
    mGridList->SetModel(&mModel);
    // Keeps the last rows in view as the list grows.
    mGridList->SetAutoScrollToBottom(true);

    // The download worker starts here.
    DownloadManager::Instance()->TasksChanged.Connect(this, &DownloadPage::OnTasksChanged);
    Skin::Instance()->Changed.Connect(this, &DownloadPage::OnSkinChanged);
}

DownloadPage::~DownloadPage() = default;

void DownloadPage::OnTasksChanged()
{
    mRefresh.Request();
}

void DownloadPage::OnSkinChanged()
{
    const JColor accent = Skin::Instance()->AccentColor;
    mPanel->SetBorderColor(accent);
    mTitleLabel->SetForeColor(accent);
}
