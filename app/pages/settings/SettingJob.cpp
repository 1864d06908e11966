#include <app/pages/settings/SettingJob.h>

#include <app/device/Device.h>

#include <mutex>

SettingJob& SettingJob::Then(Request request)
{
    mSteps.push_back({std::move(request), nullptr});
    return *this;
}

SettingJob& SettingJob::Then(bool (Device::*operation)())
{
    return Then([operation](Device& device) { return (device.*operation)(); });
}

SettingJob& SettingJob::ThenEmit(JSignal<Device*> Device::*signal)
{
    mSteps.push_back({nullptr, signal});
    return *this;
}

bool SettingJob::Run(Device& device) const
{
    bool ok = true;
    for (const Step& step : mSteps) {
        if (step.signal) {
            (device.*step.signal)(&device);
            continue;
        }
        std::lock_guard lock(device.Mutex);
        ok = step.request(device);
        if (!ok)
            break;
    }
    return ok;
}
