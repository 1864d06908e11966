#pragma once

#include <app/device/NtpSettingData.h>
#include <app/pages/settings/SettingPageBase.h>

// The device's clock: its NTP servers, time zone and automatic
// synchronisation, and its time beside the PC's with three clock actions:
// read the device's time, set it from the PC, synchronise by NTP now.
class TimeSettingPage : public SettingPageBase
{
public:
    static constexpr int PageHeight = 300;

    explicit TimeSettingPage(JWidget* parent);
    ~TimeSettingPage() override;

    // Fills the clock part when the device is the one shown.
    void UpdateTime(Device* device);
    void OnCheckTimeButtonClicked(JButton* button);
    void OnSyncTimeButtonClicked(JButton* button);
    void OnImmediatelySyncTimeButtonClicked(JButton* button);

    enum Slot
    {
        NtpServer1,
        NtpServer2,
        TimeZone,
        DeviceTime,
        LocalTime,
        CheckTime,
        SyncTime,
        AutoSync,
        ImmediatelySyncTime,
        SlotCount
    };

protected:
    void Fill(Device& device) override;
    void Clear() override;
    std::optional<SettingJob> ReadJob() override;
    std::optional<SettingJob> SaveJob() override;

private:
    // A clock job, then the clock part again.
    void RunClockJob(bool (Device::*operation)(), bool showSuccess);

    // The record the page shows: a zone the table lacks is kept from it.
    NtpSettingData mShown;
};
