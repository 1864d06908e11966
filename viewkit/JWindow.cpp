/*
 * Builds a self-drawn window: a caption band with the title and three image buttons, and a body
 * laid out below it. Relayout places the buttons at the right edge and PlacedElsewhere keeps them
 * out of the container's own layout. HitTest turns points into native codes for borders, caption
 * and the maximize button. Each setter that can change the caption's width or height calls
 * ApplyMinimumSize, which merges the caller's requested minimum with CaptionMinimumSize through
 * the base SetMinimumSize.
 */
#include <viewkit/JFontMetrics.h>
#include <viewkit/JImageButton.h>
#include <viewkit/JLayout.h>
#include <viewkit/JPainter.h>
#include <viewkit/JWindow.h>
#include <viewkit/PlatformWindow.h>
#include <viewkit/Resources.h>

#include <algorithm>

using viewkit::Resources;

namespace {

// Between the title's end and the leftmost caption button.
constexpr int TitleGap = 8;

// The button is a child of the window and is shown with a back colour while hovered or pressed.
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
    // The minimum is applied after the native window exists, so the native layer gets it too.
    SetWindowFlags(JWindowFlags(JWindowFlagWindow | JWindowFlagDrawShadow));
    SetBackColor(0xFFFFFFFF);
    ApplyMinimumSize();
}

JWindow::~JWindow() = default;

void JWindow::SetSystemButtonSize(const JSize& size)
{
    if (size == mSystemButtonSize)
        return;
    mSystemButtonSize = size;
    // The buttons count toward the caption's width, so the minimum changes; the relayout moves
    // them.
    ApplyMinimumSize();
    RequestRelayout(false);
}

void JWindow::SetCaptionHeight(int height)
{
    if (height == mCaptionHeight)
        return;
    mCaptionHeight = height;
    ApplyMinimumSize();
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
    ApplyMinimumSize();
    Repaint();
}

void JWindow::SetTitleAlign(JAlign align)
{
    if (align == mTitleAlign)
        return;
    mTitleAlign = align;
    ApplyMinimumSize();
    Repaint();
}

void JWindow::SetTitle(const JString& title)
{
    if (title == mTitle)
        return;
    mTitle = title;
    if (OwnsWindow())
        Window()->SetTitle(title);
    ApplyMinimumSize();
    Repaint();
}

void JWindow::SetMinimumSize(const JSize& size)
{
    // The request is kept, and the minimum actually applied is the larger of it and the caption's
    // need on each axis.
    mRequestedMinimumSize = size;
    ApplyMinimumSize();
}

JSize JWindow::CaptionMinimumSize() const
{
    if (mCaptionHeight <= 0)
        return {0, 0};
    int title = 0;
    if (!mTitle.IsEmpty()) {
        JRect bounds = JFontMetrics(Font()).BoundingRect(mTitle, true);
        // The bounding rect is inclusive, hence the +1.
        title = bounds.right - bounds.left + 1;
    }
    int left = mCaptionPadding.left;
    int right = mCaptionPadding.right;
    int buttons = 3 * mSystemButtonSize.width;
    // Space kept for the three buttons plus TitleGap, but only when there is a title. Defaults
    // give 135 + 8 = 143.
    int apart = buttons > 0 ? buttons + (title > 0 ? TitleGap : 0) : 0;
    // The title within the band less the padding, which runs under the
    // buttons: a centred title grows both ways, a right-aligned one only
    // stays clear by its padding.
    int width = left + title + right;
    // With a 60-wide title, paddings of 10 and default buttons: left-aligned needs max(80, 213) =
    // 213; centred needs max(80, 0 + 60 + 286) = 346, room for the buttons on both sides;
    // right-aligned needs 80.
    if ((mTitleAlign & JAlignHCenter) == JAlignHCenter)
        width = std::max(width, left - right + title + 2 * apart);
    else if (!(mTitleAlign & JAlignRight))
        width = std::max(width, left + title + apart);
    return {width, mCaptionHeight};
}

void JWindow::ApplyMinimumSize()
{
    JSize caption = CaptionMinimumSize();
    JWidget::SetMinimumSize({std::max(mRequestedMinimumSize.width, caption.width),
                             std::max(mRequestedMinimumSize.height, caption.height)});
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
    if (event->Type() == JEvent::FontChanged)
        ApplyMinimumSize();
    if (event->Type() == JEvent::WindowStateChanged) {
        int state = WindowState();
        // A minimized window keeps the current maximize image.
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
    // Maximized windows have no resize borders, and children in the caption count as client except
    // the maximize button.
    if (WindowState() == PlatformWindow::Maximized) {
        if (child)
            return child == mMaximizeButton ? HitMaximizeButton : HitClient;
        return y < mCaptionHeight ? HitCaption : HitClient;
    }
    // The 5-pixel resize frame takes priority over any child, the caption buttons included.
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
    // The content area starts below the caption band.
    rect.top += mCaptionHeight;
}

void JWindow::Relayout()
{
    int width = Width();
    int bw = mSystemButtonSize.width;
    int bh = mSystemButtonSize.height;
    // Buttons sit right to left from the right edge: at width 800 with 45-wide buttons, close
    // covers 755 to 799, maximize 710 to 754 and minimize 665 to 709.
    mCloseButton->SetGeometry({width - bw, 0, width - 1, bh - 1});
    mMaximizeButton->SetGeometry({width - 2 * bw, 0, width - 1 - bw, bh - 1});
    mMinimizeButton->SetGeometry({width - 3 * bw, 0, width - 1 - 2 * bw, bh - 1});
    JContainer::Relayout();
}

bool JWindow::PlacedElsewhere(const JWidget* child) const
{
    return child == mCloseButton || child == mMaximizeButton || child == mMinimizeButton;
}

void JWindow::PaintEvent(JPaintEvent*)
{
    int right = Width() - 1;
    JPainter painter(this);
    painter.FillRect({0, 0, right, mCaptionHeight - 1}, mCaptionColor);
    painter.FillRect({0, mCaptionHeight, right, Height() - 1}, BackColor());
    painter.SetPen(ForeColor());
    // The title is drawn inside the caption band less its padding, using the window's fore colour.
    painter.DrawText({mCaptionPadding.left, mCaptionPadding.top, right - mCaptionPadding.right,
                      mCaptionHeight - 1 - mCaptionPadding.bottom},
                     Font(), mTitle, mTitleAlign);
}
