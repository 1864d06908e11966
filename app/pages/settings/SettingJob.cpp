/*
 * Keeps an ordered list of steps, each set to one of a device request, a device signal or plain
 * work, and Run walks them in order on the task thread.
 */
#include <app/pages/settings/SettingJob.h>

#include <app/device/Device.h>

SettingJob& SettingJob::Then(Request request)
{
    mSteps.push_back({std::move(request), nullptr});
    return *this;
}

SettingJob& SettingJob::Then(bool (Device::*operation)())
{
    // Wraps a member operation into a Request so that Run handles both forms alike.
    return Then([operation](Device& device) { return (device.*operation)(); });
}

SettingJob& SettingJob::ThenEmit(JSignal<Device*> Device::*signal)
{
    mSteps.push_back({nullptr, signal});
    return *this;
}

SettingJob& SettingJob::ThenWork(std::function<void()> work)
{
    mSteps.push_back({nullptr, nullptr, std::move(work)});
    return *this;
}

bool SettingJob::Run(const DeviceJob::Requests& requests, Device& device) const
{
    bool ok = true;
    for (const Step& step : mSteps) {
        // Signal and work steps never change ok, so a job holding no requests returns true.
        if (step.signal) {
            (device.*step.signal)(&device);
            continue;
        }
        if (step.work) {
            step.work();
            continue;
        }
        ok = requests(step.request);
        if (!ok)
            break;
    }
    return ok;
}
