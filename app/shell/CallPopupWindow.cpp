#include <app/shell/CallPopupWindow.h>

#include <viewkit/JButton.h>
#include <viewkit/JTextBox.h>

CallPopupWindow::CallPopupWindow(JWidget* parent) : ContactPopupWindow(parent, 225)
{
    mName = "CallPopupWindow";
    AddLabel({20, 140, 109, 165}, "ContactNotesTitleLabel");
    mNotesBox = new JTextBox(this);
    mNotesBox->SetGeometry({110, 140, 409, 204});
    mNotesBox->SetBorder({1, 1, 1, 1});
    mNotesBox->SetReadOnly(true);
    mAddContactButton = AddButton(100, "AddContactButton");
    mAddContactButton->mClicked.Connect(this, &CallPopupWindow::OnAddContactClicked);
}

void CallPopupWindow::Show(JWidget* widget, const JString& number, bool outgoing, int location, int seconds)
{
    (new CallPopupWindow(widget != nullptr ? widget->GetTopParent() : nullptr))
        ->Open(number, outgoing, location, seconds);
}

void CallPopupWindow::Open(const JString& number, bool outgoing, int location, int seconds)
{
    mNumber = number;
    const bool known = ShowContact(number, mNotesBox);
    mAddContactButton->SetEnabled(!known);
    Present(outgoing ? "OutgoingCall" : "IncomingCall", location, seconds);
}

void CallPopupWindow::OnAddContactClicked(JButton*)
{
    AddContact();
}

void CallPopupWindow::AddContact()
{
    StopTimer();
}
