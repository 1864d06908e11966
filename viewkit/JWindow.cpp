#include <viewkit/JImageButton.h>
#include <viewkit/JLayout.h>
#include <viewkit/JPainter.h>
#include <viewkit/JWindow.h>
#include <viewkit/PlatformWindow.h>
#include <viewkit/Resources.h>

using viewkit::Resources;

namespace {

JImageButton* MakeSystemButton(JWindow* window, JColor hovering, JColor pressed, const JImage& image)
{
    auto* button = new JImageButton(window);
    button->SetBackColorHovering(hovering);
    button->SetBackColorPressed(pressed);
    button->SetImageNormal(image);
    return button;
}

} // namespace

JWindow::JWindow(JWidget* parent) : JContainer(parent)
{
    mCloseButton = MakeSystemButton(this, 0xFFE81123, 0xFFDC5C66, Resources::Image_ClosButton);
    mMaximizeButton = MakeSystemButton(this, 0xFFB8B8B8, 0xFFA4A4A4, Resources::Image_MaximizeButton);
    mMinimizeButton = MakeSystemButton(this, 0xFFB8B8B8, 0xFFA4A4A4, Resources::Image_MinimizeButton);
    for (JImageButton* button : {mCloseButton, mMaximizeButton, mMinimizeButton})
        button->mClicked.Connect(this, &JWindow::SystemButtonClicked);
    SetWindowFlags(JWindowFlags(JWindowFlagWindow | JWindowFlagDrawShadow));
    SetBackColor(0xFFFFFFFF);
}

JWindow::~JWindow() = default;

void JWindow::SetSystemButtonSize(const JSize& size)
{
    if (size == mSystemButtonSize)
        return;
    mSystemButtonSize = size;
    RequestRelayout(false);
}

void JWindow::SetCaptionHeight(int height)
{
    if (height == mCaptionHeight)
        return;
    mCaptionHeight = height;
    RequestRelayout(false);
}

void JWindow::SetCaptionColor(JColor color)
{
    if (color == mCaptionColor)
        return;
    mCaptionColor = color;
    Repaint();
}

void JWindow::SetCaptionPadding(const JMargin& padding)
{
    if (padding == mCaptionPadding)
        return;
    mCaptionPadding = padding;
    Repaint();
}

void JWindow::SetTitleAlign(JAlign align)
{
    if (align == mTitleAlign)
        return;
    mTitleAlign = align;
    Repaint();
}

void JWindow::SetTitle(const JString& title)
{
    if (title == mTitle)
        return;
    mTitle = title;
    if (OwnsWindow())
        Window()->SetTitle(title);
    Repaint();
}

void JWindow::SystemButtonClicked(JButton* button)
{
    if (button == mCloseButton)
        Close();
    else if (button == mMaximizeButton)
        WindowState() == PlatformWindow::Maximized ? ShowNormal() : ShowMaximized();
    else if (button == mMinimizeButton)
        ShowMinimized();
}

bool JWindow::Event(JEvent* event)
{
    if (event->Type() == JEvent::WindowStateChanged) {
        int state = WindowState();
        if (state == PlatformWindow::Normal)
            mMaximizeButton->SetImageNormal(Resources::Image_MaximizeButton);
        else if (state == PlatformWindow::Maximized)
            mMaximizeButton->SetImageNormal(Resources::Image_RestoreButton);
        Repaint();
    }
    return JContainer::Event(event);
}

int JWindow::HitTest(int x, int y)
{
    JWidget* child = GetChildAt({x, y}, true, false, false);
    if (WindowState() == PlatformWindow::Maximized) {
        if (child)
            return child == mMaximizeButton ? HitMaximizeButton : HitClient;
        return y < mCaptionHeight ? HitCaption : HitClient;
    }
    if (Resizable()) {
        int right = Width() - 1;
        int bottom = Height() - 1;
        bool top = y < 5;
        bool low = y > bottom - 5;
        if (x < 5)
            return top ? HitTopLeft : low ? HitBottomLeft : HitLeft;
        if (x > right - 5)
            return top ? HitTopRight : low ? HitBottomRight : HitRight;
        if (top)
            return HitTop;
        if (low)
            return HitBottom;
    }
    if (y >= mCaptionHeight)
        return HitClient;
    if (!child)
        return Movable() ? HitCaption : HitClient;
    return child == mMaximizeButton ? HitMaximizeButton : HitClient;
}

void JWindow::GetLayoutArea(JRect& rect) const
{
    JLayout::CalculateContentArea(this, mPadding, rect);
    rect.top += mCaptionHeight;
}

void JWindow::Relayout()
{
    int width = Width();
    int bw = mSystemButtonSize.width;
    int bh = mSystemButtonSize.height;
    mCloseButton->SetGeometry({width - bw, 0, width - 1, bh - 1});
    mMaximizeButton->SetGeometry({width - 2 * bw, 0, width - 1 - bw, bh - 1});
    mMinimizeButton->SetGeometry({width - 3 * bw, 0, width - 1 - 2 * bw, bh - 1});
    JContainer::Relayout();
}

void JWindow::PaintEvent(JPaintEvent*)
{
    int right = Width() - 1;
    JPainter painter(this);
    painter.FillRect({0, 0, right, mCaptionHeight - 1}, mCaptionColor);
    painter.FillRect({0, mCaptionHeight, right, Height() - 1}, BackColor());
    painter.SetPen(ForeColor());
    painter.DrawText({mCaptionPadding.left, mCaptionPadding.top, right - mCaptionPadding.right,
                      mCaptionHeight - 1 - mCaptionPadding.bottom},
                     Font(), mTitle, mTitleAlign);
}
