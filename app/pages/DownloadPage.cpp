#include <app/pages/DownloadPage.h>

#include <app/services/DownloadManager.h>

DownloadPage::DownloadPage() : TabPageBase(WithoutTabButton)
{
    // The download worker starts here.
    (void)DownloadManager::Instance();
}

DownloadPage::~DownloadPage() = default;
