/*
 * A call popup that shows the caller's contact and notes and offers to add an unknown number to
 * the phone book. Show builds one on the top-level window of the given widget and opens it.
 */
#include <app/shell/CallPopupWindow.h>
#include <app/shell/EditContactWindow.h>
#include <app/shell/Skin.h>
#include <app/shell/TipWindow.h>

#include <app/common/ContactManager.h>
#include <app/common/Language.h>

#include <viewkit/JButton.h>
#include <viewkit/JTextBox.h>

#include <memory>

CallPopupWindow::CallPopupWindow(JWidget* parent) : ContactPopupWindow(parent, 225)
{
    mName = "CallPopupWindow";
    AddLabel({20, 140, 109, 165}, "ContactNotesTitleLabel");
    mNotesBox = new JTextBox(this);
    mNotesBox->SetGeometry({110, 140, 409, 204});
    mNotesBox->SetBorder(Skin::ThinBorder);
    mNotesBox->SetReadOnly(true);
    mAddContactButton = AddButton(100, "AddContactButton");
    mAddContactButton->mClicked.Connect(this, &CallPopupWindow::OnAddContactClicked);
}

CallPopupWindow* CallPopupWindow::Show(JWidget* widget, const JString& number, bool outgoing, int location,
                                       int seconds)
{
    // With no widget, the popup has no parent.
    auto* popup = new CallPopupWindow(widget != nullptr ? widget->GetTopParent() : nullptr);
    popup->Open(number, outgoing, location, seconds);
    return popup;
}

void CallPopupWindow::Open(const JString& number, bool outgoing, int location, int seconds)
{
    mNumber = number;
    const bool known = ShowContact(number, mNotesBox);
    // Adding is offered only for a number that ShowContact did not find.
    mAddContactButton->SetEnabled(!known);
    Present(outgoing ? "OutgoingCall" : "IncomingCall", location, seconds);
}

void CallPopupWindow::OnAddContactClicked(JButton*)
{
    AddContact();
}

void CallPopupWindow::AddContact()
{
    HoldOpen();
    ContactItem contact;
    contact.PhoneNumber = mNumber;
    auto* editor = new EditContactWindow(this);
    // The popup, and the editor with it, may go while the editor runs: the
    // main window closed by the operator.
    const std::weak_ptr<const void> alive = SlotToken();
    const bool confirmed = editor->Exec(&contact, false);
    // If the popup was destroyed during Exec, neither it nor the editor is touched again.
    if (alive.expired())
        return;
    // The contact is saved only when the editor was confirmed. Once the popup is known to still
    // exist, the editor is freed whatever the outcome.
    const bool saved = confirmed && ContactManager::Instance()->AddContact(editor->Contact());
    delete editor;
    // A saved contact closes the popup. A failed save shows a tip and leaves the popup open, and a
    // cancel just leaves it open.
    if (saved)
        ClosePopup();
    else if (confirmed)
        TipWindow::Show(this, false, Language::Instance()->TranslateWord("UnableToSaveContact"));
}
