#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class Device;
class JWidget;

// How a window's job ended.
enum class JobEnd : uint8_t
{
    Succeeded,
    Failed,
    // The operator cancelled it; the device stays registered and usable.
    Cancelled,
    // The window that asked went while the job ran: touch nothing of it.
    Abandoned,
};

// The one way a window runs device work: behind the wait window, on its task
// thread, reaching the device only through Requests, which holds the device's
// request mutex around one operation at a time. Once the job has run a
// moment the operator may cancel it: the request in progress is aborted and
// the job's later ones are refused. Afterwards a tip tells the outcome alike
// for every window: the device's own text or "NetworkRequestFailed" for a
// failure, "OperationCancelled", and "OperationSucceeded" for a change that
// succeeded (a read that succeeds says nothing). A job without a device (the
// local backup) shows no tip and offers no cancel. When the window that asked
// has gone meanwhile, nothing further happens.
class DeviceJob
{
public:
    enum Report : uint8_t
    {
        // A read: a tip only when it did not succeed.
        Read,
        // A change: a tip for every outcome.
        Change,
    };

    // What the work gets on the task thread.
    class Requests
    {
    public:
        Requests(Device* device, const std::atomic<bool>& cancelled) : mDevice(device), mCancelled(cancelled)
        {
        }

        // One synchronous operation of the device with its request mutex
        // held; false when it failed, or, without calling it, when the job
        // has been cancelled or has no device.
        [[nodiscard]] bool operator()(const std::function<bool(Device&)>& operation) const;
        bool Cancelled() const { return mCancelled; }

    private:
        Device* mDevice;
        const std::atomic<bool>& mCancelled;
    };

    template <typename T> struct Result
    {
        JobEnd End = JobEnd::Failed;
        // What the work filled in: whole when the job succeeded, as far as
        // it got otherwise, untouched when the window that asked has gone.
        T Value{};

        bool Succeeded() const { return End == JobEnd::Succeeded; }
    };

    // UI thread. The owner is the window that asked; the device may be null.
    static JobEnd Run(JWidget* owner, const std::shared_ptr<Device>& device,
                      const std::function<bool(const Requests&)>& work, Report report);

    // The same for work that fills in a value on the task thread.
    template <typename T>
    static Result<T> Fetch(JWidget* owner, const std::shared_ptr<Device>& device,
                           const std::function<bool(const Requests&, T&)>& work, Report report)
    {
        // Written on the task thread, read once the wait window has joined it.
        T value{};
        const JobEnd end = Run(
            owner, device, [&value, &work](const Requests& requests) { return work(requests, value); },
            report);
        Result<T> result;
        result.End = end;
        if (end != JobEnd::Abandoned)
            result.Value = std::move(value);
        return result;
    }

private:
    static void ShowOutcome(JWidget* owner, const Device& device, JobEnd end, Report report);
};
