/*
 * A 435 by 140 modal dialog with a note box and confirm and cancel buttons; Exec fills the box,
 * reapplies skin and language, and runs modally. Confirm accepts, and cancelling is left to the
 * button handed to SetCancelButton.
 */
#include <app/pages/EditRecordNoteWindow.h>

#include <app/shell/LanguageApplier.h>
#include <app/shell/MakeWidget.h>
#include <app/shell/Skin.h>

#include <app/common/Language.h>
#include <viewkit/JButton.h>
#include <viewkit/JTextBox.h>

EditRecordNoteWindow::EditRecordNoteWindow(JWidget* parent) : ModalDialog(parent, {435, 140})
{
    mName = "EditRecordNoteWindow";
    mNoteBox = MakeWidget<JTextBox>(this, "", {19, 51, 418, 76});
    auto* confirm = MakeWidget<JButton>(this, "ConfirmButton", {119, 91, 198, 116});
    confirm->mClicked.Connect(this, &EditRecordNoteWindow::OnConfirmButtonClicked);
    SetCancelButton(MakeWidget<JButton>(this, "CancelButton", {229, 91, 308, 116}));
    Skin::Instance()->Changed.Connect(this, &EditRecordNoteWindow::OnSkinChanged);
    Language::Instance()->Changed.Connect(this, &EditRecordNoteWindow::OnLanguageChanged);
}

EditRecordNoteWindow::~EditRecordNoteWindow() = default;

bool EditRecordNoteWindow::Exec(const JString& note)
{
    mNoteBox->SetText(note);
    // Applied on every Exec as well as on the change signals, so a reused dialog matches the
    // current skin and language when shown.
    OnSkinChanged();
    OnLanguageChanged();
    return RunModal();
}

const JString& EditRecordNoteWindow::Note() const
{
    // A reference into the text box, valid while the dialog lives.
    return mNoteBox->Text();
}

void EditRecordNoteWindow::OnConfirmButtonClicked(JButton*)
{
    Accept();
}

void EditRecordNoteWindow::OnSkinChanged()
{
    Skin::Instance()->Apply(this);
}

void EditRecordNoteWindow::OnLanguageChanged()
{
    LanguageApplier::Apply(this);
}
