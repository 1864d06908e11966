#pragma once

#include <app/shell/TabPageBase.h>

// The downloads queued in this run.
// For now the page's frame: its place among the pages, reached from the top bar.
class DownloadPage : public TabPageBase
{
public:
    DownloadPage();
    ~DownloadPage() override;
};
