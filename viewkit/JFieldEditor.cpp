/*
 * Runs a row of clamped numeric fields from the fixed Layout a subclass passes in. A press either
 * selects a field or steps the selected one through the arrows, and the wheel and digit keys
 * change the selected field. Painting draws each field with leading zeros, then the separators and
 * the arrow bitmaps. Values live in mTime, indexed by field number, and mSelectedItem is -1 while
 * nothing is selected.
 */
#include <viewkit/JApplication.h>
#include <viewkit/JFieldEditor.h>
#include <viewkit/JPainter.h>
#include <viewkit/Resources.h>

#include <algorithm>

using viewkit::Resources;

JFieldEditor::JFieldEditor(JWidget* parent, const Layout& layout) : JWidget(parent), mLayout(layout)
{
    // Minimum and maximum are both the layout size, so the editor keeps one fixed size.
    SetMinimumSize(layout.size);
    SetMaximumSize(layout.size);
}

JFieldEditor::~JFieldEditor() = default;

int JFieldEditor::Clamped(int field, int value) const
{
    const Field& range = mLayout.fields[field];
    // For a range of 1 to 12, 0 gives 1 and 13 gives 12; values never wrap around.
    return std::min(std::max(value, range.minimum), range.maximum);
}

bool JFieldEditor::StoreValues(int first, std::span<const int> values)
{
    bool changed = false;
    // The caller must keep first plus the count within the layout's fields; nothing here checks
    // it.
    for (size_t index = 0; index < values.size(); ++index) {
        int field = first + int(index);
        int value = Clamped(field, values[index]);
        // Every value is stored either way; the flag only reports whether any differed.
        changed = changed || value != mTime[field];
        mTime[field] = value;
    }
    return changed;
}

void JFieldEditor::SetValue(int field, int value)
{
    if (StoreValues(field, {&value, 1}))
        Repaint();
}

void JFieldEditor::SetSelectedTime(int field, int value)
{
    // Unlike SetValue, this does not repaint; callers that need a repaint do it themselves.
    if (IsField(field))
        mTime[field] = Clamped(field, value);
}

void JFieldEditor::IncreaseSelectedTime(int field)
{
    if (IsField(field))
        SetSelectedTime(field, mTime[field] + 1);
}

void JFieldEditor::DecreaseSelectedTime(int field)
{
    if (IsField(field))
        SetSelectedTime(field, mTime[field] - 1);
}

void JFieldEditor::SetColor(JColor& member, JColor color)
{
    // Repaints only on a real change.
    if (color == member)
        return;
    member = color;
    Repaint();
}

void JFieldEditor::SetSelectedItemBackColor(JColor color)
{
    SetColor(mSelectedItemBackColor, color);
}

void JFieldEditor::SetSelectedItemForeColor(JColor color)
{
    SetColor(mSelectedItemForeColor, color);
}

void JFieldEditor::SetButtonColorNormal(JColor color)
{
    if (color == mButtonColorNormal)
        return;
    mButtonColorNormal = color;
    mUpButtonNormal =
        Resources::Recoloured(Resources::UpButtonNormalBitmaps, Resources::Image_UpButton, color);
    mDownButtonNormal =
        Resources::Recoloured(Resources::DownButtonNormalBitmaps, Resources::Image_DownButton, color);
    // The normal bitmaps are drawn only while enabled, so a disabled editor needs no repaint for
    // them.
    if (Enabled())
        Repaint();
}

void JFieldEditor::SetButtonColorDisable(JColor color)
{
    if (color == mButtonColorDisable)
        return;
    mButtonColorDisable = color;
    mUpButtonDisabled =
        Resources::Recoloured(Resources::UpButtonDisabledBitmaps, Resources::Image_UpButton, color);
    mDownButtonDisabled =
        Resources::Recoloured(Resources::DownButtonDisabledBitmaps, Resources::Image_DownButton, color);
    // The disabled bitmaps are drawn only while disabled, so an enabled editor skips the repaint.
    if (!Enabled())
        Repaint();
}

void JFieldEditor::MousePressed(const JPoint& point)
{
    for (int field = 0; field < int(mLayout.fields.size()); ++field) {
        if (mLayout.fields[field].rect.Contains(point)) {
            mSelectedItem = field;
            JApplication::SetFocus(this);
            Repaint();
            return;
        }
    }
    // The up arrow steps by +1 and the down arrow by -1. A press on neither clears the selection,
    // and an arrow press with nothing selected changes no value but still repaints.
    int step = mLayout.upButton.Contains(point) ? 1 : mLayout.downButton.Contains(point) ? -1 : 0;
    if (step == 0)
        mSelectedItem = -1;
    else if (mSelectedItem >= 0) {
        SetSelectedTime(mSelectedItem, mTime[mSelectedItem] + step);
        JApplication::SetFocus(this);
    }
    Repaint();
}

void JFieldEditor::TypeDigit(int digit)
{
    int value = mTime[mSelectedItem];
    int full = 1;
    // full becomes 10 to the power of digits minus one: 10 for two digits, 1000 for four.
    for (int count = 1; count < mLayout.fields[mSelectedItem].digits; ++count)
        full *= 10;
    // Digits shift in while the value is below full, and otherwise typing starts over. With two
    // digits, typing 1, 5, 7 gives 1, 15, then 7; a month at 15 is clamped to 12.
    value = value < full ? value * 10 + digit : digit;
    mTime[mSelectedItem] = Clamped(mSelectedItem, value);
    Repaint();
}

bool JFieldEditor::Event(JEvent* event)
{
    switch (event->Type()) {
    case JEvent::MousePress:
        if (Enabled())
            MousePressed(static_cast<JMouseEvent*>(event)->mPoint);
        // A press counts as handled whether or not the editor is enabled, so JWidget::Event never
        // sees it.
        return true;
    case JEvent::MouseWheel:
        // With no selected field, the wheel is left unhandled.
        if (mSelectedItem < 0)
            return false;
        // Any positive delta moves up by exactly one and any other moves down by one, whatever the
        // notch count.
        SetSelectedTime(mSelectedItem,
                        mTime[mSelectedItem] + (static_cast<JMouseEvent*>(event)->mDelta > 0 ? 1 : -1));
        Repaint();
        event->Accept();
        return true;
    case JEvent::KeyPress: {
        // Key presses count as handled even with nothing selected.
        if (mSelectedItem < 0)
            return true;
        uint32_t key = static_cast<JKeyEvent*>(event)->mKey;
        // Because JKey0 is 0, this covers the top-row digits; non-digit keys are still reported as
        // handled.
        if (key <= JKey0 + 9)
            TypeDigit(int(key - JKey0));
        else if (key >= JKeyKeypad0 && key <= JKeyKeypad0 + 9)
            TypeDigit(int(key - JKeyKeypad0));
        return true;
    }
    case JEvent::FocusOut:
        // Ending the selection here also stops the wheel and digit keys from changing values.
        mSelectedItem = -1;
        Repaint();
        return true;
    default:
        return JWidget::Event(event);
    }
}

void JFieldEditor::PaintEvent(JPaintEvent*)
{
    JPainter painter(this);
    DrawBackground(painter, LocalRect(), BackColor());
    DrawBorder(painter, BorderColor());
    // A disabled editor shows the selection only when the layout asks for it.
    bool highlight = mSelectedItem >= 0 && (Enabled() || mLayout.highlightWhileDisabled);
    for (int field = 0; field < int(mLayout.fields.size()); ++field) {
        const JRect& rect = mLayout.fields[field].rect;
        // Four-digit fields pad to four and the others to two: year 7 paints 0007 and minute 5
        // paints 05.
        JString text = JString::Format(mLayout.fields[field].digits == 4 ? "%04d" : "%02d", mTime[field]);
        if (highlight && field == mSelectedItem) {
            painter.FillRect(rect, mSelectedItemBackColor);
            painter.SetPen(mSelectedItemForeColor);
        } else {
            painter.SetPen(ForeColor());
        }
        painter.DrawText(rect, Font(), text, JAlignCenter);
    }
    painter.SetPen(ForeColor());
    for (const Separator& separator : mLayout.separators)
        painter.DrawText(separator.rect, Font(), separator.text, JAlignCenter);
    bool enabled = Enabled();
    painter.DrawImage(mLayout.upButton, enabled ? mUpButtonNormal : mUpButtonDisabled, JPainter::Stretch);
    painter.DrawImage(mLayout.downButton, enabled ? mDownButtonNormal : mDownButtonDisabled,
                      JPainter::Stretch);
}
