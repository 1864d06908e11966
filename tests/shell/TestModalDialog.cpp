#include <app/shell/ModalDialog.h>

#include "support/OffscreenApplication.h"
#include "support/UiLoop.h"

#include <viewkit/JButton.h>
#include <viewkit/JImageButton.h>
#include <viewkit/JLabel.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A dialog as the pages make them: Exec fills a field and runs the dialog.
class NoteDialog : public ModalDialog
{
public:
    explicit NoteDialog(JWidget* parent) : ModalDialog(parent, {300, 200})
    {
        mNote = new JLabel(this);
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

} // namespace
