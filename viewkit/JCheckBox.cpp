/*
 * Draws a check box: a square the size of the check-indicator image at the left of the inner
 * rectangle, vertically centred, with the text to its right. A left click seen in Event, or
 * SetChecked, changes mChecked, repaints and emits mToggled with the new state. The box colour
 * setters go through SetColor, which repaints only when the colour is the one the current enabled
 * or hover state shows; the two indicator setters also rebuild the recoloured mark bitmap.
 * PaintEvent picks fill, border and mark by enabled and hover state, drawing the mark only when
 * checked and a bitmap exists.
 */
#include <viewkit/JCheckBox.h>
#include <viewkit/JPainter.h>
#include <viewkit/Resources.h>

using viewkit::Resources;

JCheckBox::JCheckBox(JWidget* parent) : JLabel(parent)
{
    SetMouseTransparent(false);
}

JCheckBox::~JCheckBox() = default;

void JCheckBox::SetChecked(bool checked)
{
    if (checked == mChecked)
        return;
    mChecked = checked;
    Repaint();
    // Emitted after the state is stored, so a slot reading Checked() sees the new value.
    mToggled(mChecked);
}

// Shared by the box colour setters: an unchanged colour is a no-op, and repaint tells whether this
// colour is the one in use right now.
void JCheckBox::SetColor(JColor& member, JColor color, bool repaint)
{
    if (color == member)
        return;
    member = color;
    if (repaint)
        Repaint();
}

void JCheckBox::SetBoxBackColorNormal(JColor color)
{
    // The normal colours are in use only while enabled.
    SetColor(mBoxBackColorNormal, color, Enabled());
}

void JCheckBox::SetBoxBackColorDisabled(JColor color)
{
    SetColor(mBoxBackColorDisabled, color, !Enabled());
}

void JCheckBox::SetBoxBorderColorNormal(JColor color)
{
    SetColor(mBoxBorderColorNormal, color, Enabled());
}

void JCheckBox::SetBoxBorderColorDisabled(JColor color)
{
    SetColor(mBoxBorderColorDisabled, color, !Enabled());
}

void JCheckBox::SetBoxBorderColorHovering(JColor color)
{
    // A disabled box still paints the disabled border while hovered, so this colour is shown only
    // when both enabled and hovered.
    SetColor(mBoxBorderColorHovering, color, mHovering);
}

void JCheckBox::SetCheckIndicatorColorNormal(JColor color)
{
    if (color == mCheckIndicatorColorNormal)
        return;
    mCheckIndicatorColorNormal = color;
    // The mark is rebuilt from the shared indicator image in the new colour, so the stored bitmap
    // always matches the stored colour.
    mCheckIndicatorNormal =
        Resources::Recoloured(Resources::CheckIndicatorNormalBitmaps, Resources::Image_CheckIndicator, color);
    if (Enabled())
        Repaint();
}

void JCheckBox::SetCheckIndicatorColorDisabled(JColor color)
{
    if (color == mCheckIndicatorColorDisabled)
        return;
    mCheckIndicatorColorDisabled = color;
    mCheckIndicatorDisabled = Resources::Recoloured(Resources::CheckIndicatorDisabledBitmaps,
                                                    Resources::Image_CheckIndicator, color);
    if (!Enabled())
        Repaint();
}

bool JCheckBox::Event(JEvent* event)
{
    switch (event->Type()) {
    case JEvent::MouseEnter:
        mHovering = true;
        Repaint();
        break;
    case JEvent::MouseLeave:
        mHovering = false;
        Repaint();
        break;
    case JEvent::MouseClick:
        // Unlike SetChecked, a click always changes the state, so it always repaints and emits.
        if (static_cast<JMouseEvent*>(event)->mButton == JMouseButtonLeft) {
            mChecked = !mChecked;
            Repaint();
            mToggled(mChecked);
        }
        break;
    default:
        break;
    }
    return JLabel::Event(event);
}

void JCheckBox::PaintEvent(JPaintEvent*)
{
    const JImage& glyph = Resources::Image_CheckIndicator;
    int w = glyph.Width();
    int h = glyph.Height();
    JRect inner = InnerRect();
    int x = inner.left;
    // Centres the glyph in the inner height; e.g. inner top 0 and bottom 19 (20 rows) with a
    // 16-high glyph gives y = 0 + (20 - 16) / 2 = 2.
    int y = inner.top + (inner.bottom - inner.top + 1 - h) / 2;
    // Coordinates are inclusive, so a 16-wide glyph at x spans x to x + 15.
    JRect box{x, y, x + w - 1, y + h - 1};
    bool enabled = Enabled();

    JPainter painter(this);
    // Disabled beats hovering, which beats normal, for the box outline.
    painter.SetPen(!enabled    ? mBoxBorderColorDisabled
                   : mHovering ? mBoxBorderColorHovering
                               : mBoxBorderColorNormal);
    painter.FillRect(box, enabled ? mBoxBackColorNormal : mBoxBackColorDisabled);
    const JBitmap& mark = enabled ? mCheckIndicatorNormal : mCheckIndicatorDisabled;
    if (mChecked && !mark.IsEmpty())
        painter.DrawImage(JPoint{x, y}, mark);
    // The outline is drawn after the mark so it stays on top of it.
    painter.DrawRect(box);
    if (!mText.IsEmpty()) {
        painter.SetPen(ForeColor());
        // The text starts 5 pixels right of the box.
        painter.DrawText({x + w + 5, inner.top, inner.right - inner.left, inner.bottom}, Font(), mText,
                         JAlignLeft | JAlignVCenter);
    }
}
