/*
 * A fixed-size modal window that cannot be moved or resized and has a thin skinned border.
 * RunModal centres it on its top parent and runs a nested loop until Quit. It answers true only
 * when Accept ended that loop; a cancel click, Esc or a close answers false.
 */
#include <app/shell/ModalDialog.h>

#include <app/shell/Skin.h>

#include <viewkit/JApplication.h>
#include <viewkit/JButton.h>
#include <viewkit/JEvent.h>
#include <viewkit/JPainter.h>

ModalDialog::ModalDialog(JWidget* parent, const JSize& size) : JWindow(parent)
{
    SetWindowFlags(JWindowFlags(WindowFlags() | JWindowFlagModal));
    SetSystemButtonSize({0, 0});
    SetCaptionHeight(30);
    SetTitleAlign(JAlignHCenter | JAlignVCenter);
    SetMovable(false);
    SetResizable(false);
    // Equal minimum and maximum sizes pin the window at size.
    SetMinimumSize(size);
    SetMaximumSize(size);
    // Geometry is inclusive, so a 400-wide size ends at x = 399.
    SetGeometry({0, 0, size.width - 1, size.height - 1});
    SetBorder(Skin::ThinBorder);
    SetBorderColor(Skin::Instance()->BorderColor);
}

ModalDialog::~ModalDialog() = default;

void ModalDialog::SetCancelButton(JButton* button)
{
    mCancelButton = button;
    button->mClicked.Connect(this, &ModalDialog::CancelClicked);
}

bool ModalDialog::Event(JEvent* event)
{
    switch (event->Type()) {
    case JEvent::Close:
        // A close ends the loop as a cancel does; mAccepted stays false.
        Quit();
        return false;
    case JEvent::KeyPress:
        if (static_cast<JKeyEvent*>(event)->mKey == JKeyEscape && mCancelButton != nullptr &&
            mCancelButton->Enabled() && mCancelButton->Visible(true)) {
            // Esc fires the button's own signal, so every handler connected to it runs as for a
            // click, CancelClicked included.
            mCancelButton->mClicked(mCancelButton);
            return true;
        }
        return false;
    case JEvent::KeyRelease:
    case JEvent::TextInput:
        // On to the widget with the focus.
        return false;
    default:
        return JWindow::Event(event);
    }
}

void ModalDialog::PaintEvent(JPaintEvent* event)
{
    JWindow::PaintEvent(event);
    JPainter painter(this);
    DrawBorder(painter, BorderColor());
}

bool ModalDialog::RunModal()
{
    // Reset so a dialog run again answers only for this run.
    mAccepted = false;
    CenterTo(GetTopParent());
    // Esc reaches the dialog before the widget with the focus, which may be
    // a box that takes every key, or be none of the dialog's.
    if (mCancelButton != nullptr)
        JApplication::HoldKeys(this);
    Exec();
    JApplication::ReleaseKeys(this);
    return mAccepted;
}

void ModalDialog::Accept()
{
    mAccepted = true;
    Quit();
}

void ModalDialog::CancelClicked(JButton*)
{
    Quit();
}
