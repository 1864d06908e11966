#pragma once

#include <app/shell/Resources.h>
#include <app/shell/WaitAnimationThread.h>
#include <app/shell/WaitTaskThread.h>

#include <viewkit/JImage.h>
#include <viewkit/JWindow.h>

#include <functional>

class JButton;

// Runs one job on a worker thread behind a small modal window that plays a
// busy animation, and returns to the caller when the job is done, as if the
// call had been synchronous: the operator cannot start a second action
// meanwhile, yet the UI loop goes on. The window cannot be closed, stays
// shown when another window is activated, and goes only when its job ends.
//
// A job that can be cancelled gets a Cancel button (and Esc) once it has run
// about CancelDelay: the window grows below the animation to show it, runs
// the cancel action once, and stays until the job has ended. The window
// holds the keys while its job runs (JApplication::HoldKeys), also those the
// window manager hands to the windows it blocks, so that Esc reaches it
// wherever the window manager left the focus.
//
// SDL windows have no per-pixel alpha: the window shows its owner's pixels
// beneath its corners and draws the frames in the accent colour on an
// opaque dark rounded backing, so that they show on any owner and nothing
// of the owner (a grid's text) shows through.
class WaitWindow : public JWindow
{
public:
    static constexpr int WindowSize = 100;
    static constexpr JColor BackingColor = 0xFF282828;
    static constexpr int BackingRadius = 16;
    // Milliseconds of a job before Cancel is offered.
    static constexpr int CancelDelay = 2000;
    static constexpr JRect CancelButtonRect{10, 104, 89, 131};
    static constexpr int HeightWithCancel = 140;

    explicit WaitWindow(JWidget* parent);
    // A window destroyed while its job runs (its parent went) cancels the
    // job when it can be, waits for it and ends the nested loop of RunTask.
    ~WaitWindow() override;

    // The job's result once it has finished; false when it threw. UI thread.
    // Device work goes through DeviceJob, which also reports the outcome.
    static bool Run(JWidget* parent, const std::function<bool()>& job, std::function<void()> cancel = {});

    // Shows the window and runs the job, returning once it has finished.
    // False, running nothing, while this window's earlier job still runs (a
    // call from a queued slot inside its loop). With a cancel action, Cancel
    // is offered after CancelDelay; the action runs on the UI thread and must
    // make the job end soon.
    [[nodiscard]] bool RunTask(const std::function<void()>& job, std::function<void()> cancel = {});
    bool Running() const { return mLoop != nullptr; }
    // Runs the cancel action, once, while Cancel is offered.
    void Cancel();
    bool CancelOffered() const { return mCancelOffered; }
    JButton* CancelButton() const { return mCancelButton; }
    int FrameIndex() const { return mFrameIndex; }
    const JImage& Frame(int index) const { return mFrames[index]; }

    void OnTaskFinished();
    void OnFrameChanged();

    // Refuses every close and takes Esc, which cancels while Cancel is
    // offered.
    bool Event(JEvent* event) override;

protected:
    void PaintEvent(JPaintEvent* event) override;

private:
    void TintFrames();
    void OfferCancel();
    void WithdrawCancel();

    JImage mFrames[Resources::WaitWindowFrameCount];
    int mFrameIndex = 0;
    // Frames shown since the job started.
    int mFramesShown = 0;
    JButton* mCancelButton = nullptr;
    std::function<void()> mCancel;
    bool mCancelOffered = false;
    WaitTaskThread mTaskThread;
    WaitAnimationThread mAnimationThread;
    // The target of RunTask's nested loop while a job runs.
    JObject* mLoop = nullptr;
};
