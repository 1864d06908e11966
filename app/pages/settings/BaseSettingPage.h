#pragma once

#include <app/pages/settings/SettingPageBase.h>

class JTrackBar;

// The device's base recording setting: recording times, ring and dialling
// rules, the keys that start and stop a recording, voice sensitivity and the
// storage reserve; beside it the storage the device reports.
class BaseSettingPage : public SettingPageBase
{
public:
    static constexpr int PageHeight = 450;

    explicit BaseSettingPage(JWidget* parent);
    ~BaseSettingPage() override;

    // Refreshes the two storage boxes when the device is the one shown.
    void UpdateDeviceRunningStatus(Device* device);
    void OnReserveSpaceChanged(int value);

    JTrackBar* ReserveSpaceTrackBar() const { return mReserveSpace; }

    enum Slot
    {
        MinimumRecordTime,
        MaximumRecordTime,
        TimeBetweenRing,
        PhoneNumberMinimum,
        LeadingDigits,
        KeyRecordStart,
        KeyRecordStop,
        DialWaitTime,
        VoiceSensitivity,
        StorageCapacity,
        StorageFree,
        ReservePercent,
        RecyclingSpace,
        SaveMissedCall,
        SlotCount
    };

protected:
    void Fill(Device& device) override;
    void Clear() override;
    void FollowDevice(Device& device) override;
    std::optional<SettingJob> ReadJob() override;
    std::optional<SettingJob> SaveJob() override;

private:
    JTrackBar* mReserveSpace = nullptr;
    // The slider holds 10 to 30: the value read goes back as it was unless
    // the operator moves the slider.
    int mReserveSpaceRead = 0;
    bool mReserveSpaceMoved = false;
    bool mFilling = false;
};
