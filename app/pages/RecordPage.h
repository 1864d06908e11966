#pragma once

#include <app/shell/TabPageBase.h>

// The search, play-back and download of a device's recordings.
// For now the page's frame: its tab images.
class RecordPage : public TabPageBase
{
public:
    RecordPage();
    ~RecordPage() override;
};
