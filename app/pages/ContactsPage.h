#pragma once

#include <app/pages/ContactModel.h>
#include <app/shell/TabPageBase.h>

class EditContactWindow;
class JButton;
class JContainer;
class JGridList;
class JLabel;

// The phone book that names callers: every contact with a check mark, and
// buttons to add, edit and delete. Deleting takes the checked contacts, or
// the selected one when none is checked, without a question. A change the
// book cannot save leaves the list as it was and says so in a tip.
class ContactsPage : public TabPageBase
{
public:
    ContactsPage();
    ~ContactsPage() override;

    void AddContact();
    void EditContact(int row);
    void DeleteContact(int row);
    void OnColumnHeaderClicked(int column);
    void OnSkinChanged();

    ContactModel& Model() { return mModel; }
    JGridList* GridList() const { return mGridList; }
    EditContactWindow* Editor() const { return mEditor; }

private:
    void OnAddContactButtonClicked(JButton* button);
    void OnEditContactButtonClicked(JButton* button);
    void OnDeleteContactButtonClicked(JButton* button);
    // The tip after a change that could not be saved.
    void ShowSaveFailed();

    JContainer* mButtonPanel = nullptr;
    JLabel* mTitle = nullptr;
    JGridList* mGridList = nullptr;
    EditContactWindow* mEditor = nullptr;
    ContactModel mModel;
};
