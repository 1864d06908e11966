#include <app/shell/ModalDialog.h>

#include <app/shell/Skin.h>

#include <viewkit/JButton.h>
#include <viewkit/JPainter.h>

ModalDialog::ModalDialog(JWidget* parent, const JSize& size) : JWindow(parent)
{
    SetWindowFlags(JWindowFlags(WindowFlags() | JWindowFlagModal));
    SetSystemButtonSize({0, 0});
    SetCaptionHeight(30);
    SetTitleAlign(JAlignHCenter | JAlignVCenter);
    SetMovable(false);
    SetResizable(false);
    SetMinimumSize(size);
    SetMaximumSize(size);
    SetGeometry({0, 0, size.width - 1, size.height - 1});
    SetBorder(Skin::ThinBorder);
    SetBorderColor(Skin::Instance()->BorderColor);
}

ModalDialog::~ModalDialog() = default;

void ModalDialog::SetCancelButton(JButton* button)
{
    button->mClicked.Connect(this, &ModalDialog::CancelClicked);
}

bool ModalDialog::Event(JEvent* event)
{
    if (event->Type() == JEvent::Close) {
        Quit();
        return false;
    }
    return JWindow::Event(event);
}

void ModalDialog::PaintEvent(JPaintEvent* event)
{
    JWindow::PaintEvent(event);
    JPainter painter(this);
    DrawBorder(painter, BorderColor());
}

bool ModalDialog::RunModal()
{
    mAccepted = false;
    CenterTo(GetTopParent());
    Exec();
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
