#include <app/shell/TipsWindow.h>

#include <viewkit/JImageButton.h>
#include <viewkit/JLabel.h>

TipsWindow::TipsWindow(JWidget* parent) : JWindow(parent)
{
    SetWindowFlags(JWindowFlags(WindowFlags() | JWindowFlagModal));
    SetSystemButtonSize({0, 0});
    SetCaptionHeight(0);
    SetMovable(false);
    SetResizable(false);
    SetGeometry({0, 0, 119, 99});
    // A click anywhere dismisses it; the picture and the text pass it on.
    SetMouseTransparent(false);
    mIcon = new JImageButton(this);
    mIcon->SetGeometry({35, 10, 84, 59});
    mIcon->SetMouseTransparent(true);
    mLabel = new JLabel(this);
    mLabel->SetGeometry({0, 60, 119, 99});
    mLabel->SetAlign(JAlign(JAlignHCenter | JAlignVCenter));
}

TipsWindow::~TipsWindow() = default;

bool TipsWindow::Exec(const JString& text)
{
    mLabel->SetText(text);
    if (JWidget* parent = ParentWidget())
        CenterTo(parent);
    else
        CenterToScreen();
    JWidget::Exec();
    return true;
}

bool TipsWindow::Event(JEvent* event)
{
    // Deleting the window would leave its nested loop waiting for a Quit.
    if (event->Type() == JEvent::Close) {
        if (Visible(false))
            Quit();
        return false;
    }
    return JWindow::Event(event);
}

void TipsWindow::MouseEvent(JMouseEvent* event)
{
    if (event->Type() == JEvent::MouseClick && event->mButton == JMouseButtonLeft)
        Quit();
}
