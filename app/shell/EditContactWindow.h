#pragma once

#include <app/common/ContactItem.h>
#include <app/shell/ModalDialog.h>

class JComboBox;
class JTextBox;

// The contact editor: the contacts page edits and adds contacts with it,
// and a call popup adds its caller's number as a new contact. Only a name is
// required; the gender comes from the language's list.
class EditContactWindow : public ModalDialog
{
public:
    explicit EditContactWindow(JWidget* parent);
    ~EditContactWindow() override;

    // Fills the boxes from the contact (empty for none) and runs the editor;
    // true when the operator confirmed, and Contact() then holds the result.
    // The title says "EditContact" for a contact with editing, else
    // "NewContact". A gender the list lacks selects its first item.
    bool Exec(const ContactItem* item, bool editing);
    // The boxes' texts, the selected gender, not selected in the list.
    ContactItem Contact() const;

    void OnConfirmButtonClicked(JButton* button);
    void OnSkinChanged();
    void OnLanguageChanged();

    JTextBox* NameBox() const { return mNameBox; }
    JComboBox* GenderBox() const { return mGenderBox; }
    JTextBox* PhoneNumberBox() const { return mPhoneNumberBox; }

private:
    JTextBox* mNameBox = nullptr;
    JComboBox* mGenderBox = nullptr;
    JTextBox* mPositionBox = nullptr;
    JTextBox* mPhoneNumberBox = nullptr;
    JTextBox* mCompanyNameBox = nullptr;
    JTextBox* mCompanyAddressBox = nullptr;
    JTextBox* mCompanyPhoneBox = nullptr;
    JTextBox* mNoteBox = nullptr;
    bool mEditing = false;
};
