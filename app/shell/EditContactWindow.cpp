/*
 * Builds a fixed-layout editor of eight fields and keeps an edited contact's gender through
 * language changes until the operator picks another. Exec resets the gender state and applies the
 * skin and then the language; the language pass refills the gender list, after which ShowGender
 * selects the kept gender. Exec then fills the text boxes and runs the dialog modally, and Contact
 * reads the result back. mShowingGender marks the program's own changes to the gender box, so
 * OnGenderChanged records only the operator's picks.
 */
#include <app/shell/EditContactWindow.h>

#include <app/common/ContactGender.h>
#include <app/common/Language.h>
#include <app/shell/LanguageApplier.h>
#include <app/shell/MakeWidget.h>
#include <app/shell/Skin.h>
#include <app/shell/TipWindow.h>

#include <viewkit/JButton.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>

EditContactWindow::EditContactWindow(JWidget* parent) : ModalDialog(parent, {600, 320})
{
    mName = ContactGender::WindowName;
    MakeWidget<JLabel>(this, "NameLabel", {20, 50, 109, 75});
    MakeWidget<JLabel>(this, "GenderLabel", {20, 85, 109, 110});
    MakeWidget<JLabel>(this, "PositionLabel", {20, 120, 109, 145});
    MakeWidget<JLabel>(this, "PhoneNumberLabel", {20, 155, 109, 180});
    MakeWidget<JLabel>(this, "NoteLabel", {20, 190, 109, 215});
    MakeWidget<JLabel>(this, "CompanyNameLabel", {300, 85, 414, 110});
    MakeWidget<JLabel>(this, "CompanyAddressLabel", {300, 120, 414, 145});
    MakeWidget<JLabel>(this, "CompanyPhoneLabel", {300, 155, 414, 180});
    mNameBox = MakeWidget<JTextBox>(this, "", {110, 50, 279, 75});
    mGenderBox = MakeWidget<JComboBox>(this, ContactGender::ListName, {110, 85, 279, 110});
    mPositionBox = MakeWidget<JTextBox>(this, "", {110, 120, 279, 145});
    mPhoneNumberBox = MakeWidget<JTextBox>(this, "", {110, 155, 279, 180});
    mCompanyNameBox = MakeWidget<JTextBox>(this, "", {420, 85, 579, 110});
    mCompanyAddressBox = MakeWidget<JTextBox>(this, "", {420, 120, 579, 145});
    mCompanyPhoneBox = MakeWidget<JTextBox>(this, "", {420, 155, 579, 180});
    mNoteBox = MakeWidget<JTextBox>(this, "", {110, 190, 579, 249});
    auto* confirm = MakeWidget<JButton>(this, "ConfirmButton", {195, 270, 274, 295});
    auto* cancel = MakeWidget<JButton>(this, "CancelButton", {325, 270, 404, 295});
    confirm->mClicked.Connect(this, &EditContactWindow::OnConfirmButtonClicked);
    mGenderBox->mSelectedIndexChanged.Connect(this, &EditContactWindow::OnGenderChanged);
    SetCancelButton(cancel);
    // The editor is the receiver: an editor that is gone is never called.
    Skin::Instance()->Changed.Connect(this, &EditContactWindow::OnSkinChanged);
    Language::Instance()->Changed.Connect(this, &EditContactWindow::OnLanguageChanged);
}

EditContactWindow::~EditContactWindow() = default;

bool EditContactWindow::Exec(const ContactItem* item, bool editing)
{
    // A null item with editing true is still a new contact.
    mEditing = item != nullptr && editing;
    const ContactItem empty;
    // Refers to a local when item is null; each field is copied into a box or member before
    // RunModal, so nothing refers to it afterwards.
    const ContactItem& contact = item ? *item : empty;
    // A new contact keeps nothing, so ShowGender leaves the list's first item selected.
    mKeepsGender = mEditing;
    mKeptGender = contact.Gender;
    // Reset on every Exec, because one editor can run several times.
    mGenderPicked = false;
    OnSkinChanged();
    // ShowGender runs inside this call, so the kept gender is selected before the modal loop
    // starts.
    OnLanguageChanged();
    mNameBox->SetText(contact.Name);
    mPositionBox->SetText(contact.Position);
    mPhoneNumberBox->SetText(contact.PhoneNumber);
    mCompanyNameBox->SetText(contact.CompanyName);
    mCompanyAddressBox->SetText(contact.CompanyAddress);
    mCompanyPhoneBox->SetText(contact.CompanyPhone);
    mNoteBox->SetText(contact.Note);
    return RunModal();
}

void EditContactWindow::ShowGender()
{
    // The language's items have just replaced the box's, the first selected:
    // what a new contact starts with.
    if (!mKeepsGender || mGenderPicked)
        return;
    // The list index of a kept gender, which may be written in another language's terms. A result
    // beyond the box's items falls through to the branches below.
    if (const int known = ContactGender::Index(mKeptGender);
        known >= 0 && known < mGenderBox->Items().Size()) {
        mGenderBox->SetSelectedIndex(known);
    } else if (!mKeptGender.IsEmpty()) {
        // An unknown, non-empty gender becomes the last item. Example: two language items plus "X"
        // selects index 2.
        mGenderBox->AddItem(mKeptGender);
        mGenderBox->SetSelectedIndex(mGenderBox->Items().Size() - 1);
    } else {
        // An empty kept gender shows no selection; Contact still returns the empty gender unless
        // the operator picks one.
        mGenderBox->SetSelectedIndex(-1);
    }
}

void EditContactWindow::OnGenderChanged(int)
{
    // Selection changes also fire while the language pass refills the box; only changes outside
    // that pass count as picks.
    if (!mShowingGender)
        mGenderPicked = true;
}

ContactItem EditContactWindow::Contact() const
{
    ContactItem contact;
    contact.Name = mNameBox->Text();
    // The box's text is ignored until a pick, so a gender shown as this language's item is saved
    // in its original form.
    contact.Gender = mKeepsGender && !mGenderPicked ? mKeptGender : mGenderBox->SelectedText();
    contact.CompanyName = mCompanyNameBox->Text();
    contact.Position = mPositionBox->Text();
    contact.PhoneNumber = mPhoneNumberBox->Text();
    contact.CompanyPhone = mCompanyPhoneBox->Text();
    contact.CompanyAddress = mCompanyAddressBox->Text();
    contact.Note = mNoteBox->Text();
    return contact;
}

void EditContactWindow::OnConfirmButtonClicked(JButton*)
{
    // Only an empty name is refused; the editor stays with its entries.
    if (mNameBox->Text().IsEmpty()) {
        TipWindow::Show(this, false, Language::Instance()->TranslateWord("ContactNameEmpty"));
        return;
    }
    Accept();
}

void EditContactWindow::OnSkinChanged()
{
    Skin::Instance()->Apply(this);
}

void EditContactWindow::OnLanguageChanged()
{
    // Brackets the refill and the reselection, whose index changes must not set mGenderPicked.
    mShowingGender = true;
    LanguageApplier::Apply(this);
    ShowGender();
    mShowingGender = false;
    const Language* language = Language::Instance();
    SetTitle(mEditing ? language->TranslateWord("EditContact") : language->TranslateWord("NewContact"));
}
