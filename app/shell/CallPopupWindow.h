#pragma once

#include <app/shell/ContactPopupWindow.h>

// Opens when a line rings or dials out: the caller's number with the phone
// book's name, company and notes for it, and a button that adds an unknown
// number to the phone book.
class CallPopupWindow : public ContactPopupWindow
{
public:
    explicit CallPopupWindow(JWidget* parent);

    // Opens a call popup over the widget's top-level window.
    static CallPopupWindow* Show(JWidget* widget, const JString& number, bool outgoing, int location,
                                 int seconds);
    // location: 0 bottom-left, else bottom-right; seconds: 0 keeps it open
    // until closed.
    void Open(const JString& number, bool outgoing, int location, int seconds);
    // Stops the timer and asks for the new contact; a contact saved closes
    // the popup, one that cannot be saved is reported and the popup stays.
    void AddContact();

    const JString& Number() const { return mNumber; }
    JTextBox* NotesBox() const { return mNotesBox; }
    JButton* AddContactButton() const { return mAddContactButton; }

private:
    void OnAddContactClicked(JButton* button);

    JTextBox* mNotesBox = nullptr;
    JButton* mAddContactButton = nullptr;
    JString mNumber;
};
