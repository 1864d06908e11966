#pragma once

#include <app/pages/settings/SettingPageBase.h>

// The device's network interface: address mode, MAC, IP address, mask,
// gateway, DNS server and port, beside the address the device reports now.
// A save is not read back: the device may be reachable only at its new
// address. The page then shows what the device took.
class NetworkSettingPage : public SettingPageBase
{
public:
    static constexpr int PageHeight = 360;

    explicit NetworkSettingPage(JWidget* parent);
    ~NetworkSettingPage() override;

    enum Slot
    {
        Address,
        Mode,
        Mac,
        IP,
        Mask,
        Gateway,
        DNS,
        Port,
        SlotCount
    };

protected:
    void Fill(Device& device) override;
    void Clear() override;
    std::optional<SettingJob> ReadJob() override;
    std::optional<SettingJob> SaveJob() override;
};
