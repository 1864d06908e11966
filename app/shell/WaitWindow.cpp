#include <app/shell/LanguageApplier.h>
#include <app/shell/Skin.h>
#include <app/shell/WaitWindow.h>

#include <viewkit/JApplication.h>
#include <viewkit/JButton.h>
#include <viewkit/JPainter.h>

#include <memory>
#include <utility>

WaitWindow::WaitWindow(JWidget* parent) : JWindow(parent)
{
    mName = "WaitWindow";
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
    mCancelButton = new JButton(this);
    mCancelButton->mName = "CancelButton";
    mCancelButton->SetGeometry(CancelButtonRect);
    mCancelButton->SetBorder(Skin::ThinBorder);
    mCancelButton->SetVisible(false);
    Skin::SkipAutoApply(mCancelButton);
    mCancelButton->mClicked.Connect([this](JButton*) { Cancel(); });
    TintFrames();
    Repaint();
}

WaitWindow::~WaitWindow()
{
    if (mLoop == nullptr)
        return;
    // Nobody is left to wait for a job that can be cut short.
    if (mCancel)
        std::exchange(mCancel, nullptr)();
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

void WaitWindow::OfferCancel()
{
    mCancelOffered = true;
    const JRect place = Geometry();
    SetGeometry({place.left, place.top, place.right, place.top + HeightWithCancel - 1});
    CenterTo(GetTopParent());
    // An accent button on the dark backing, in the accent of this run.
    const Skin* skin = Skin::Instance();
    mCancelButton->SetBackColor(skin->AccentColor);
    mCancelButton->SetBackColorHovering(skin->HoverColor);
    mCancelButton->SetBackColorPressed(skin->PressedColor);
    mCancelButton->SetBorderColor(skin->AccentColor);
    mCancelButton->SetBorderColorHovering(skin->HoverColor);
    mCancelButton->SetForeColor(skin->AccentTextColor);
    mCancelButton->SetForeColorHovering(skin->AccentTextColor);
    mCancelButton->SetFont(Skin::Font());
    LanguageApplier::Apply(this);
    mCancelButton->SetEnabled(true);
    mCancelButton->SetVisible(true);
    Repaint();
}

void WaitWindow::WithdrawCancel()
{
    mCancelOffered = false;
    mCancel = nullptr;
    mCancelButton->SetVisible(false);
    const JRect place = Geometry();
    SetGeometry({place.left, place.top, place.right, place.top + WindowSize - 1});
}

void WaitWindow::Cancel()
{
    if (!mCancelOffered || !mCancel)
        return;
    // Once: the job is already on its way out.
    const std::function<void()> cancel = std::exchange(mCancel, nullptr);
    mCancelButton->SetEnabled(false);
    cancel();
}

bool WaitWindow::RunTask(const std::function<void()>& job, std::function<void()> cancel)
{
    if (Running())
        return false;
    WithdrawCancel();
    mCancel = std::move(cancel);
    mFramesShown = 0;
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
        mCancel = nullptr;
        return false;
    }
    SetVisible(true);
    // Hiding the window releases them.
    JApplication::HoldKeys(this);
    JApplication::Exec(&loop);
    // The window may have gone with its parent meanwhile; its destructor
    // then waited for the job.
    if (alive.expired())
        return true;
    mLoop = nullptr;
    WithdrawCancel();
    mTaskThread.Join();
    // A system quit ends the loop before OnTaskFinished could stop it.
    mAnimationThread.StopAnimation();
    mAnimationThread.Join();
    return true;
}

void WaitWindow::OnTaskFinished()
{
    mCancel = nullptr;
    mAnimationThread.StopAnimation();
    SetVisible(false);
    if (mLoop != nullptr)
        JApplication::PostEvent(mLoop, new JEvent(JEvent::Quit));
}

void WaitWindow::OnFrameChanged()
{
    mFrameIndex = (mFrameIndex + 1) % Resources::WaitWindowFrameCount;
    ++mFramesShown;
    if (mCancel && !mCancelOffered && mFramesShown * WaitAnimationThread::FrameInterval >= CancelDelay)
        OfferCancel();
    Repaint();
}

bool WaitWindow::Event(JEvent* event)
{
    if (event->Type() == JEvent::Close)
        return false;
    // Taken whether Cancel is offered yet or not: Esc closes no window this
    // one blocks.
    if (event->Type() == JEvent::KeyPress && static_cast<JKeyEvent*>(event)->mKey == JKeyEscape) {
        Cancel();
        return true;
    }
    return JWindow::Event(event);
}

void WaitWindow::PaintEvent(JPaintEvent*)
{
    JPainter painter(this);
    painter.FillRoundedRect(LocalRect(), BackingRadius, BackingColor);
    painter.DrawImage(JPoint{0, 0}, mFrames[mFrameIndex]);
}

bool WaitWindow::Run(JWidget* parent, const std::function<bool()>& job, std::function<void()> cancel)
{
    // On the heap: the window is also its parent's child, and goes with the
    // parent should that be destroyed while the job runs.
    auto* window = new WaitWindow(parent);
    std::weak_ptr<const void> alive = window->SlotToken();
    bool result = false;
    // An empty job throws on the task thread and leaves the result false.
    (void)window->RunTask([&result, &job] { result = job(); }, std::move(cancel));
    if (!alive.expired())
        delete window;
    return result;
}
