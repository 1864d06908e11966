/*
 * Turns a label into a push button that tracks hover and left-button press state and paints itself
 * from them. Event keeps mHovering in step with the pointer and clears both flags on hide, while
 * MouseEvent reacts only to left-button press, release and click, the last emitting mClicked. Each
 * colour setter stores its value and repaints only when the state that shows that colour is
 * current. PaintEvent picks the background, text and border colours from the pressed, hovering and
 * enabled state.
 */
#include <viewkit/JButton.h>
#include <viewkit/JPainter.h>

JButton::JButton(JWidget* parent) : JLabel(parent)
{
    SetMouseTransparent(false);
    SetAlign(JAlignCenter);
}

JButton::~JButton() = default;

void JButton::SetBackColorPressed(JColor color)
{
    // Setting the colour already held does nothing, so there is no needless repaint.
    if (color == mBackColorPressed)
        return;
    mBackColorPressed = color;
    // Only a pressed button shows this colour, so an idle one is left as painted.
    if (mPressed)
        Repaint();
}

void JButton::SetBackColorHovering(JColor color)
{
    if (color == mBackColorHovering)
        return;
    mBackColorHovering = color;
    if (mHovering)
        Repaint();
}

void JButton::SetForeColorHovering(JColor color)
{
    if (color == mForeColorHovering)
        return;
    mForeColorHovering = color;
    if (mHovering)
        Repaint();
}

void JButton::SetBorderColorHovering(JColor color)
{
    if (color == mBorderColorHovering)
        return;
    mBorderColorHovering = color;
    if (mHovering)
        Repaint();
}

void JButton::SetForeColorDisabled(JColor color)
{
    if (color == mForeColorDisabled)
        return;
    mForeColorDisabled = color;
    // The disabled text colour is on screen only while disabled.
    if (!Enabled())
        Repaint();
}

bool JButton::Event(JEvent* event)
{
    switch (event->Type()) {
    case JEvent::Hide:
        // Both flags are cleared so the button is not drawn pressed or highlighted when it is
        // shown again.
        mPressed = false;
        mHovering = false;
        break;
    case JEvent::MouseEnter:
        mHovering = true;
        Repaint();
        break;
    case JEvent::MouseLeave:
        mHovering = false;
        Repaint();
        break;
    case JEvent::EnabledChanged:
        // Disabling drops the hover highlight; no repaint is requested here.
        if (!Enabled())
            mHovering = false;
        break;
    default:
        break;
    }
    // The label's own handling still runs for every event, including those handled above.
    return JLabel::Event(event);
}

void JButton::MouseEvent(JMouseEvent* event)
{
    // Other buttons neither press nor click the button.
    if (event->mButton != JMouseButtonLeft)
        return;
    switch (event->Type()) {
    case JEvent::MousePress:
        mPressed = true;
        Repaint();
        break;
    case JEvent::MouseRelease:
        mPressed = false;
        Repaint();
        break;
    case JEvent::MouseClick:
        mClicked(this);
        break;
    default:
        break;
    }
}

void JButton::PaintEvent(JPaintEvent*)
{
    JColor back = BackColor();
    // A colour of 0 falls back, so pressed beats hovering only when a pressed colour is set: with
    // only a hover colour set, a pressed and hovered button shows the hover colour.
    if (mPressed && mBackColorPressed != JColor(0))
        back = mBackColorPressed;
    else if (mHovering && mBackColorHovering != JColor(0))
        back = mBackColorHovering;
    JPainter painter(this);
    DrawBackground(painter, LocalRect(), back);
    if (!mText.IsEmpty()) {
        // Disabled takes precedence over hovering for the text colour.
        painter.SetPen(!Enabled() ? mForeColorDisabled : mHovering ? mForeColorHovering : ForeColor());
        painter.DrawText(InnerRect(), Font(), mText, mAlign);
    }
    DrawBorder(painter, mHovering ? mBorderColorHovering : BorderColor());
}
