#include <app/device/Device.h>
#include <app/shell/Skin.h>
#include <app/shell/TipWindow.h>
#include <app/shell/WaitWindow.h>

#include <viewkit/JApplication.h>
#include <viewkit/JPainter.h>

#include <memory>

WaitWindow::WaitWindow(JWidget* parent) : JWindow(parent)
{
    // A popup that a click elsewhere would hide would free its owner mid-job.
    SetWindowFlags(JWindowFlags(JWindowFlagPopup | JWindowFlagModal | JWindowFlagStayShown));
    SetSystemButtonSize({0, 0});
    SetCaptionHeight(0);
    SetMovable(false);
    SetResizable(false);
    SetBackColor(0);
    JRect place = Geometry();
    SetGeometry({place.left, place.top, place.left + WindowSize - 1, place.top + WindowSize - 1});
    mTaskThread.Finished.Connect(this, &WaitWindow::OnTaskFinished);
    mAnimationThread.FrameChanged.Connect(this, &WaitWindow::OnFrameChanged);
    TintFrames();
    Repaint();
}

WaitWindow::~WaitWindow()
{
    if (mLoop == nullptr)
        return;
    mAnimationThread.StopAnimation();
    // The job may use the caller's frame below RunTask, which stays until
    // the nested loop ends.
    mTaskThread.Join();
    mAnimationThread.Join();
    JApplication::PostEvent(mLoop, new JEvent(JEvent::Quit));
}

void WaitWindow::TintFrames()
{
    for (int i = 0; i < Resources::WaitWindowFrameCount; ++i) {
        mFrames[i] = Resources::WaitWindowFrames[i];
        mFrames[i].ReplaceColor(0xFFFFFFFF, Skin::Instance()->AccentColor, true);
    }
}

bool WaitWindow::RunTask(const std::function<void()>& job)
{
    if (Running())
        return false;
    mFrameIndex = 0;
    // The accent may have changed since the last run.
    TintFrames();
    Repaint();
    mTaskThread.SetJob(job);
    CenterTo(GetTopParent());

    JObject loop;
    mLoop = &loop;
    std::weak_ptr<const void> alive = SlotToken();
    if (!mAnimationThread.StartAnimation() || !mTaskThread.Start()) {
        mAnimationThread.StopAnimation();
        mAnimationThread.Join();
        mLoop = nullptr;
        return false;
    }
    SetVisible(true);
    JApplication::Exec(&loop);
    // The window may have gone with its parent meanwhile; its destructor
    // then waited for the job.
    if (alive.expired())
        return true;
    mLoop = nullptr;
    mTaskThread.Join();
    mAnimationThread.Join();
    return true;
}

void WaitWindow::OnTaskFinished()
{
    mAnimationThread.StopAnimation();
    SetVisible(false);
    if (mLoop != nullptr)
        JApplication::PostEvent(mLoop, new JEvent(JEvent::Quit));
}

void WaitWindow::OnFrameChanged()
{
    mFrameIndex = (mFrameIndex + 1) % Resources::WaitWindowFrameCount;
    Repaint();
}

bool WaitWindow::Event(JEvent* event)
{
    if (event->Type() == JEvent::Close)
        return false;
    return JWindow::Event(event);
}

void WaitWindow::PaintEvent(JPaintEvent*)
{
    JPainter painter(this);
    painter.FillRoundedRect(LocalRect(), BackingRadius, BackingColor);
    painter.DrawImage(JPoint{0, 0}, mFrames[mFrameIndex]);
}

bool WaitWindow::Run(JWidget* parent, const std::function<bool()>& job)
{
    // On the heap: the window is also its parent's child, and goes with the
    // parent should that be destroyed while the job runs.
    auto* window = new WaitWindow(parent);
    std::weak_ptr<const void> alive = window->SlotToken();
    bool result = false;
    // An empty job throws on the task thread and leaves the result false.
    (void)window->RunTask([&result, &job] { result = job(); });
    if (!alive.expired())
        delete window;
    return result;
}

bool WaitWindow::Run(JWidget* parent, Device* device, const std::function<bool()>& job, bool showSuccess)
{
    if (device != nullptr)
        device->ClearOperationMessages();
    std::weak_ptr<const void> parentAlive;
    if (parent != nullptr)
        parentAlive = parent->SlotToken();
    bool ok = Run(parent, job);
    if (ok && !showSuccess)
        return ok;
    // A tip has nothing to sit on once its parent has gone.
    if (parent != nullptr && parentAlive.expired())
        return ok;
    JList<JString> messages = device != nullptr ? device->OperationMessages() : JList<JString>();
    TipWindow::ShowResult(parent, ok, messages);
    return ok;
}
