#pragma once

#include <viewkit/JWindow.h>

class JButton;

// The shape every modal dialog of the program shares: a fixed-size window
// that blocks its owner, with a 30-pixel caption, a centred title and no
// system buttons, which the operator can neither move nor resize. A
// subclass's Exec fills its fields and returns RunModal(); only its
// confirming button calls Accept. A close request from the system (the
// window manager's close) cancels the dialog rather than destroying it while
// it runs. Esc is its Cancel button's click, wherever the keyboard is, while
// that button is enabled: the dialog takes the keys first while it runs and
// passes every other key on. With no drop shadow on this platform, a thin
// frame in the skin's border colour marks the dialog's edge.
class ModalDialog : public JWindow
{
public:
    ModalDialog(JWidget* parent, const JSize& size);
    ~ModalDialog() override;

    bool Accepted() const { return mAccepted; }
    // Its clicks, and Esc, end the dialog without accepting it.
    void SetCancelButton(JButton* button);

    bool Event(JEvent* event) override;

protected:
    void PaintEvent(JPaintEvent* event) override;

    // Clears the accepted flag, centres the dialog on its top-level window
    // and runs it until it quits; the accepted flag.
    bool RunModal();
    void Accept();

private:
    void CancelClicked(JButton* button);

    bool mAccepted = false;
    JButton* mCancelButton = nullptr;
};
