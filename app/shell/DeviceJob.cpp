/*
 * Runs a window's device work on the wait window's task thread and then reports how it ended.
 * Requests serialises each operation on the device's request mutex and lends the job's cancel flag
 * to the device only for that operation. Run creates the flag and the cancel action that sets it
 * and wakes the device, and it turns the wait window's result into a JobEnd. ShowOutcome turns
 * that end into a tip. The flag lives in Run's frame, so a Requests object is usable only while
 * Run is still running.
 */
#include <app/shell/DeviceJob.h>

#include <app/common/Language.h>
#include <app/device/Device.h>
#include <app/shell/TipWindow.h>
#include <app/shell/WaitWindow.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

// How often a job waiting for the device's request mutex (held by the
// connection thread through a login pass) looks whether it was cancelled.
constexpr std::chrono::milliseconds LockRetry{10};

} // namespace

bool DeviceJob::Requests::operator()(const std::function<bool(Device&)>& operation) const
{
    if (mDevice == nullptr)
        return false;
    std::unique_lock lock(mDevice->Mutex, std::defer_lock);
    // Polls instead of blocking, so a cancel that comes during a long login pass ends the wait
    // within about one LockRetry (10 ms).
    while (!lock.try_lock()) {
        if (mCancelled)
            return false;
        std::this_thread::sleep_for(LockRetry);
    }
    // Checked again once the lock is held: a cancel that arrived during the last sleep would
    // otherwise still start the operation.
    if (mCancelled)
        return false;
    // Taken back however the operation ends: the flag lives no longer than the job.
    struct Lent
    {
        Device& device;
        ~Lent() { device.SetRequestCancel(nullptr); }
    };
    // The device sees the flag only while this job holds the mutex, so a cancel cannot reach
    // another job's request.
    mDevice->SetRequestCancel(&mCancelled);
    const Lent lent{*mDevice};
    return operation(*mDevice);
}

JobEnd DeviceJob::Run(JWidget* owner, const std::shared_ptr<Device>& device,
                      const std::function<bool(const Requests&)>& work, Report report)
{
    if (device)
        device->ClearOperationMessages();
    // Taken before the nested wait, during which the owner may be deleted; an expired token then
    // yields Abandoned and no tip.
    std::weak_ptr<const void> ownerAlive;
    if (owner != nullptr)
        ownerAlive = owner->SlotToken();
    std::atomic<bool> cancelled = false;
    const Requests requests(device.get(), cancelled);
    std::function<void()> cancel;
    // Without a device, cancel stays empty and the wait window gets nothing to cancel with.
    if (device) {
        cancel = [&cancelled, device] {
            cancelled = true;
            device->WakeRequest();
        };
    }
    const bool ok = WaitWindow::Run(
        owner, [&work, &requests] { return work(requests); }, cancel);
    if (owner != nullptr && ownerAlive.expired())
        return JobEnd::Abandoned;
    // Success wins over a late cancel: ok true with cancelled true still gives Succeeded; only a
    // failed run asks whether it was cancelled.
    const JobEnd end = ok ? JobEnd::Succeeded : cancelled ? JobEnd::Cancelled : JobEnd::Failed;
    if (device)
        ShowOutcome(owner, *device, end, report);
    return end;
}

void DeviceJob::ShowOutcome(JWidget* owner, const Device& device, JobEnd end, Report report)
{
    switch (end) {
    case JobEnd::Succeeded:
        if (report == Change)
            TipWindow::ShowResult(owner, true, {});
        break;
    case JobEnd::Failed:
        TipWindow::ShowResult(owner, false, device.OperationMessages());
        break;
    case JobEnd::Cancelled:
        TipWindow::Show(owner, false, Language::Instance()->TranslateWord("OperationCancelled"));
        break;
    case JobEnd::Abandoned:
        break;
    }
}
