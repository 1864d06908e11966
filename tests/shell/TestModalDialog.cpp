#include <app/shell/ModalDialog.h>
#include <app/shell/WaitWindow.h>

#include "shell/SdlClicks.h"
#include "shell/WaitWindowHand.h"
#include "support/OffscreenApplication.h"
#include "support/UiLoop.h"

#include <corekit/JSignalSlot.h>
#include <viewkit/JApplication.h>
#include <viewkit/JButton.h>
#include <viewkit/JImageButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// A dialog as the pages make them: Exec fills a field and runs the dialog.
class NoteDialog : public ModalDialog
{
public:
    explicit NoteDialog(JWidget* parent) : ModalDialog(parent, {300, 200})
    {
        mNote = new JLabel(this);
        mBox = new JTextBox(this);
        mBox->SetGeometry({20, 60, 219, 85});
        mOk = new JButton(this);
        mCancel = new JButton(this);
        mOk->mClicked.Connect(this, &NoteDialog::OkClicked);
        SetCancelButton(mCancel);
    }

    bool Exec(const JString& note)
    {
        mNote->SetText(note);
        return RunModal();
    }

    void OkClicked(JButton*) { Accept(); }

    JLabel* mNote = nullptr;
    // Takes every key it gets, Esc too.
    JTextBox* mBox = nullptr;
    JButton* mOk = nullptr;
    JButton* mCancel = nullptr;
};

class ModalDialogTest : public testing::Test
{
protected:
    // Runs the dialog; the action runs on the UI thread once it is shown.
    bool ExecWith(const std::function<void()>& action)
    {
        std::thread actor([&] { ASSERT_TRUE(UiLoop::RunOnUiThread(action)); });
        const bool accepted = mDialog->Exec("a note");
        actor.join();
        return accepted;
    }

    OffscreenApplication mApplication;
    std::unique_ptr<JWindow> mOwner = std::make_unique<JWindow>();
    NoteDialog* mDialog = new NoteDialog(mOwner.get());
};

TEST_F(ModalDialogTest, HasTheSharedShape)
{
    EXPECT_TRUE(mDialog->WindowFlags() & JWindowFlagModal);
    EXPECT_TRUE(mDialog->OwnsWindow());
    EXPECT_EQ(mDialog->CaptionHeight(), 30);
    EXPECT_FALSE(mDialog->Movable());
    EXPECT_FALSE(mDialog->Resizable());
    EXPECT_EQ(mDialog->Geometry().Size(), (JSize{300, 200}));
    EXPECT_EQ(mDialog->MinimumSize(), (JSize{300, 200}));
    EXPECT_EQ(mDialog->MaximumSize(), (JSize{300, 200}));
    mDialog->Relayout();
    // No system buttons: all three have no width.
    for (JImageButton* button :
         {mDialog->CloseButton(), mDialog->MaximizeButton(), mDialog->MinimizeButton()})
        EXPECT_EQ(button->Width(), 0);
}

TEST_F(ModalDialogTest, OnlyTheConfirmingButtonAccepts)
{
    EXPECT_TRUE(ExecWith([&] { mDialog->mOk->mClicked(mDialog->mOk); }));
    EXPECT_EQ(mDialog->mNote->Text(), "a note");
    // Each run starts unaccepted.
    EXPECT_FALSE(ExecWith([&] { mDialog->mCancel->mClicked(mDialog->mCancel); }));
    EXPECT_FALSE(mDialog->Visible(false));
}

TEST_F(ModalDialogTest, RunsCentredOnItsTopLevelWindow)
{
    mOwner->SetGeometry({100, 100, 1123, 759});
    // A dialog inside a page is centred on the window that holds the page.
    auto* page = new JWidget(mOwner.get());
    auto* dialog = new NoteDialog(page);
    JRect shown;
    std::thread actor([&] {
        ASSERT_TRUE(UiLoop::RunOnUiThread([&] {
            shown = dialog->Geometry();
            dialog->mCancel->mClicked(dialog->mCancel);
        }));
    });
    (void)dialog->Exec("");
    actor.join();
    // left = 100 + ((1123 - 100) - (299 - 0)) / 2, top = 100 + ((759 - 100) - (199 - 0)) / 2
    EXPECT_EQ(shown, (JRect{462, 330, 761, 529}));
}

TEST_F(ModalDialogTest, ACloseRequestCancelsInsteadOfDestroying)
{
    const std::weak_ptr<const void> alive = mDialog->SlotToken();
    UiLoop::Watchdog watchdog;
    EXPECT_FALSE(ExecWith([&] { mDialog->Close(); }));
    ASSERT_FALSE(watchdog.Fired()) << "the dialog's loop never ended";
    // Some ticks later the dialog is still there.
    int ticks = 0;
    ASSERT_TRUE(UiLoop::RunUntil([&] { return ++ticks > 10; }));
    EXPECT_FALSE(alive.expired());
}

// Esc is Cancel wherever the keyboard is: at the dialog, whose box has the
// focus and takes every key it gets, and at the owner, where a window
// manager may leave the keyboard. What is typed before reaches the box.
TEST_F(ModalDialogTest, EscCancelsWhereverTheKeyboardIs)
{
    mOwner->SetGeometry({100, 100, 699, 499});
    mOwner->SetVisible(true);
    for (const bool atOwner : {false, true}) {
        SCOPED_TRACE(atOwner ? "at the owner" : "at the dialog");
        UiLoop::Watchdog watchdog;
        EXPECT_FALSE(ExecWith([&] {
            mDialog->mBox->SetText("");
            JApplication::SetFocus(mDialog->mBox);
            QueueText(atOwner ? mOwner.get() : mDialog, "7");
            QueueEscape(atOwner ? mOwner.get() : mDialog);
        }));
        ASSERT_FALSE(watchdog.Fired()) << "Esc did not end the dialog";
        EXPECT_EQ(mDialog->mBox->Text(), "7");
        EXPECT_FALSE(mDialog->Visible(false));
    }
}

// While Cancel is disabled Esc ends nothing: the box has it, and the dialog
// runs on until confirmed.
TEST_F(ModalDialogTest, EscIsNothingWhileCancelIsDisabled)
{
    mDialog->mCancel->SetEnabled(false);
    UiLoop::Watchdog watchdog;
    bool shown = false;
    std::thread actor([&] {
        ASSERT_TRUE(UiLoop::RunOnUiThread([&] {
            JApplication::SetFocus(mDialog->mBox);
            QueueEscape(mDialog);
        }));
        // A later turn of the loop, which has handled the key.
        ASSERT_TRUE(UiLoop::RunOnUiThread([&] {
            shown = mDialog->Visible(false);
            mDialog->mOk->mClicked(mDialog->mOk);
        }));
    });
    EXPECT_TRUE(mDialog->Exec("a note"));
    actor.join();
    ASSERT_FALSE(watchdog.Fired());
    EXPECT_TRUE(shown) << "Esc ended the dialog";
}

// A job that the dialog runs behind the wait window takes Esc first, as
// Cancel of the job: the dialog stays. The next Esc cancels the dialog.
TEST_F(ModalDialogTest, EscCancelsTheDialogsJobBeforeTheDialog)
{
    UiLoop::Watchdog watchdog;
    std::atomic<bool> cancelled = false;
    bool stayed = false;
    EXPECT_FALSE(ExecWith([&] {
        WaitWindowHand hand(mDialog, [this](WaitWindow*) { QueueEscape(mDialog); });
        const bool done = WaitWindow::Run(
            mDialog,
            [&] {
                while (!cancelled)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return false;
            },
            [&] { cancelled = true; });
        EXPECT_FALSE(done);
        EXPECT_TRUE(hand.Acted());
        stayed = mDialog->Visible(false);
        QueueEscape(mDialog);
    }));
    ASSERT_FALSE(watchdog.Fired()) << "Esc did not end the job and the dialog";
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(stayed) << "the job's Esc ended the dialog too";
}

} // namespace
