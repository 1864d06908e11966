#include <app/pages/EditRecordNoteWindow.h>

#include <app/shell/LanguageApplier.h>
#include <app/shell/Skin.h>

#include <app/common/Language.h>
#include <viewkit/JButton.h>
#include <viewkit/JTextBox.h>

EditRecordNoteWindow::EditRecordNoteWindow(JWidget* parent) : ModalDialog(parent, {435, 140})
{
    mName = "EditRecordNoteWindow";
    constexpr JMargin thin{1, 1, 1, 1};
    mNoteBox = new JTextBox(this);
    mNoteBox->SetGeometry({19, 51, 418, 76});
    mNoteBox->SetBorder(thin);
    auto* confirm = new JButton(this);
    confirm->mName = "ConfirmButton";
    confirm->SetGeometry({119, 91, 198, 116});
    confirm->SetBorder(thin);
    confirm->mClicked.Connect(this, &EditRecordNoteWindow::OnConfirmButtonClicked);
    auto* cancel = new JButton(this);
    cancel->mName = "CancelButton";
    cancel->SetGeometry({229, 91, 308, 116});
    cancel->SetBorder(thin);
    SetCancelButton(cancel);
    Skin::Instance()->Changed.Connect(this, &EditRecordNoteWindow::OnSkinChanged);
    Language::Instance()->Changed.Connect(this, &EditRecordNoteWindow::OnLanguageChanged);
}

EditRecordNoteWindow::~EditRecordNoteWindow() = default;

bool EditRecordNoteWindow::Exec(const JString& note)
{
    mNoteBox->SetText(note);
    OnSkinChanged();
    OnLanguageChanged();
    return RunModal();
}

const JString& EditRecordNoteWindow::Note() const
{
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
