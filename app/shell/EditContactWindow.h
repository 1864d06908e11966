#pragma once

#include <app/common/ContactItem.h>
#include <app/shell/ModalDialog.h>

class JComboBox;
class JTextBox;

// The contact editor: the contacts page edits and adds contacts with it,
// and a call popup adds its caller's number as a new contact. Only a name is
// required; the gender comes from the language's list.
//
// An edited contact keeps the gender it had unless the operator picks
// another: a gender kept in another language's terms shows as this
// language's item, and one that no list knows shows as an extra item of
// its own (ContactGender.h).
class EditContactWindow : public ModalDialog
{
public:
    explicit EditContactWindow(JWidget* parent);
    ~EditContactWindow() override;

    // Fills the boxes from the contact (empty for none) and runs the editor;
    // true when the operator confirmed, and Contact() then holds the result.
    // The title says "EditContact" for a contact with editing, else
    // "NewContact". A new contact starts with the list's first gender.
    bool Exec(const ContactItem* item, bool editing);
    // The boxes' texts and the gender, not selected in the list: the gender
    // picked, else the edited contact's own.
    ContactItem Contact() const;

    void OnConfirmButtonClicked(JButton* button);
    void OnGenderChanged(int index);
    void OnSkinChanged();
    void OnLanguageChanged();

    JTextBox* NameBox() const { return mNameBox; }
    JComboBox* GenderBox() const { return mGenderBox; }
    JTextBox* PhoneNumberBox() const { return mPhoneNumberBox; }
    JTextBox* CompanyNameBox() const { return mCompanyNameBox; }

private:
    // Selects the kept gender, with an extra item of its own if no list
    // knows it; called once the language's items are in the box.
    void ShowGender();

    JTextBox* mNameBox = nullptr;
    JComboBox* mGenderBox = nullptr;
    JTextBox* mPositionBox = nullptr;
    JTextBox* mPhoneNumberBox = nullptr;
    JTextBox* mCompanyNameBox = nullptr;
    JTextBox* mCompanyAddressBox = nullptr;
    JTextBox* mCompanyPhoneBox = nullptr;
    JTextBox* mNoteBox = nullptr;
    bool mEditing = false;
    // The edited contact's gender, kept unless the operator picks another.
    JString mKeptGender;
    bool mKeepsGender = false;
    bool mGenderPicked = false;
    // The program is filling or selecting the gender box: not a pick.
    bool mShowingGender = false;
};
