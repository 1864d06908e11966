/*
 * Draws a label's background, then its text inside InnerRect with the current alignment, then the
 * border. Each setter repaints only when the value actually changes.
 */
#include <viewkit/JLabel.h>
#include <viewkit/JPainter.h>

JLabel::JLabel(JWidget* parent) : JWidget(parent)
{
    SetMouseTransparent(true);
    SetForeColor(0xFF000000);
}

JLabel::~JLabel() = default;

void JLabel::SetText(const JString& text)
{
    if (text == mText)
        return;
    mText = text;
    Repaint();
}

void JLabel::SetAlign(JAlign align)
{
    if (align == mAlign)
        return;
    mAlign = align;
    Repaint();
}

void JLabel::PaintEvent(JPaintEvent*)
{
    JPainter painter(this);
    DrawBackground(painter, LocalRect(), BackColor());
    if (!mText.IsEmpty()) {
        painter.SetPen(ForeColor());
        painter.DrawText(InnerRect(), Font(), mText, mAlign);
    }
    DrawBorder(painter, BorderColor());
}
