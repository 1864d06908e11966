/*
 * Hands the shared field editor static tables for five clamped fields, three separators and the
 * arrow rectangles. The editor keeps a reference to this layout, so the tables need static
 * storage.
 */
#include <viewkit/JDateTimeEditor.h>

namespace {
// The order follows FieldNumber, because a field number indexes both this table and the editor's
// values.
constexpr JFieldEditor::Field Fields[] = {
    {JDateTimeEditor::YearRect, 0, 9999, 4}, {JDateTimeEditor::MonthRect, 1, 12, 2},
    {JDateTimeEditor::DayRect, 1, 31, 2},    {JDateTimeEditor::HourRect, 0, 23, 2},
    {JDateTimeEditor::MinuteRect, 0, 59, 2},
};
constexpr JFieldEditor::Separator Separators[] = {
    {JDateTimeEditor::SlashRect1, "/"},
    {JDateTimeEditor::SlashRect2, "/"},
    {JDateTimeEditor::ColonRect, ":"},
};
constexpr JFieldEditor::Layout DateTimeLayout{
    {152, 25}, Fields, Separators, JDateTimeEditor::UpButtonRect, JDateTimeEditor::DownButtonRect, false,
};
} // namespace

JDateTimeEditor::JDateTimeEditor(JWidget* parent) : JFieldEditor(parent, DateTimeLayout) {}

JDateTimeEditor::~JDateTimeEditor() = default;

void JDateTimeEditor::SetDateTime(int year, int month, int day, int hour, int minute)
{
    const int values[] = {year, month, day, hour, minute};
    // All five values are stored before a single repaint, and none happens when every clamped
    // value is unchanged.
    if (StoreValues(YearField, values))
        Repaint();
}
