#pragma once

#include <app/shell/TabPageBase.h>

// The scan for devices and their registration.
// For now the page's frame: its place among the pages, reached from the top bar.
class DeviceManagePage : public TabPageBase
{
public:
    DeviceManagePage();
    ~DeviceManagePage() override;
};
