#pragma once

#include <app/shell/Resources.h>
#include <app/shell/WaitAnimationThread.h>
#include <app/shell/WaitTaskThread.h>

#include <viewkit/JImage.h>
#include <viewkit/JWindow.h>

#include <functional>

class Device;

// Runs one job on a worker thread behind a small modal window that plays a
// busy animation, and returns to the caller when the job is done, as if the
// call had been synchronous: the operator cannot start a second action
// meanwhile, yet the UI loop goes on. The window cannot be closed, stays
// shown when another window is activated, and goes only when its job ends.
//
// SDL windows have no per-pixel alpha: the window shows its owner's pixels
// beneath its corners and draws the frames in the accent colour on a
// translucent dark rounded backing, so that they show on any owner.
class WaitWindow : public JWindow
{
public:
    static constexpr int WindowSize = 100;
    static constexpr JColor BackingColor = 0xC8282828;
    static constexpr int BackingRadius = 16;

    explicit WaitWindow(JWidget* parent);
    // A window destroyed while its job runs (its parent went) waits for the
    // job and ends the nested loop of RunTask.
    ~WaitWindow() override;

    // The job's result once it has finished; false when it threw. UI thread.
    static bool Run(JWidget* parent, const std::function<bool()>& job);
    // The same for a device job; afterwards a tip tells the outcome: the
    // device's own message or "NetworkRequestFailed" on failure,
    // "OperationSucceeded" on success when showSuccess (a change, not a read).
    static bool Run(JWidget* parent, Device* device, const std::function<bool()>& job, bool showSuccess);

    // Shows the window and runs the job, returning once it has finished.
    // False, running nothing, while this window's earlier job still runs (a
    // call from a queued slot inside its loop).
    [[nodiscard]] bool RunTask(const std::function<void()>& job);
    bool Running() const { return mLoop != nullptr; }
    int FrameIndex() const { return mFrameIndex; }
    const JImage& Frame(int index) const { return mFrames[index]; }

    void OnTaskFinished();
    void OnFrameChanged();

    // Refuses every close.
    bool Event(JEvent* event) override;

protected:
    void PaintEvent(JPaintEvent* event) override;

private:
    void TintFrames();

    JImage mFrames[Resources::WaitWindowFrameCount];
    int mFrameIndex = 0;
    WaitTaskThread mTaskThread;
    WaitAnimationThread mAnimationThread;
    // The target of RunTask's nested loop while a job runs.
    JObject* mLoop = nullptr;
};
