#pragma once

#include <app/shell/DeviceJob.h>

#include <corekit/JSignal.h>

#include <functional>
#include <vector>

class Device;

// The device requests of one button press on a settings page, run in order
// on the wait window's task thread. Each request is one synchronous operation
// of the device, made through the job's requests (the device's request mutex
// held for that request alone); the first that fails ends the job, and the steps behind it neither
// run nor announce anything. A step may instead announce the job's progress
// through one of the device's signals, or do the page's own work on what
// the requests gave, outside the mutex.
class SettingJob
{
public:
    using Request = std::function<bool(Device&)>;

    SettingJob& Then(Request request);
    SettingJob& Then(bool (Device::*operation)());
    SettingJob& ThenEmit(JSignal<Device*> Device::*signal);
    // Work that need not hold the device, kept off the UI thread.
    SettingJob& ThenWork(std::function<void()> work);

    // The result of the last step that ran. Task thread.
    bool Run(const DeviceJob::Requests& requests, Device& device) const;

private:
    struct Step
    {
        Request request;
        JSignal<Device*> Device::*signal = nullptr;
        std::function<void()> work;
    };

    std::vector<Step> mSteps;
};
