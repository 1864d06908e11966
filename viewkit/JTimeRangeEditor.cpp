/*
 * Describes the range editor to JFieldEditor as one static layout of four fields, three separators
 * and the two step buttons. The setters store adjacent fields together, so one repaint covers a
 * whole group.
 */
#include <viewkit/JTimeRangeEditor.h>

namespace {
// Each field gives its rectangle and its range, 0..23 for hours and 0..59 for minutes.
constexpr JFieldEditor::Field Fields[] = {
    {JTimeRangeEditor::StartHourRect, 0, 23, 2},
    {JTimeRangeEditor::StartMinuteRect, 0, 59, 2},
    {JTimeRangeEditor::EndHourRect, 0, 23, 2},
    {JTimeRangeEditor::EndMinuteRect, 0, 59, 2},
};
constexpr JFieldEditor::Separator Separators[] = {
    {JTimeRangeEditor::StartColonRect, ":"},
    {JTimeRangeEditor::SeparateRectRect, "-"},
    {JTimeRangeEditor::EndColonRect, ":"},
};
// The widget's size, then the tables and the up and down button rectangles.
constexpr JFieldEditor::Layout TimeRangeLayout{
    {120, 25}, Fields, Separators, JTimeRangeEditor::UpButtonRect, JTimeRangeEditor::DownButtonRect, true,
};
} // namespace

JTimeRangeEditor::JTimeRangeEditor(JWidget* parent) : JFieldEditor(parent, TimeRangeLayout) {}

JTimeRangeEditor::~JTimeRangeEditor() = default;

void JTimeRangeEditor::SetStartTime(int hour, int minute)
{
    const int values[] = {hour, minute};
    // Stores hour and minute into the start fields; repaints only when StoreValues reports a
    // change.
    if (StoreValues(StartHourField, values))
        Repaint();
}

void JTimeRangeEditor::SetEndTime(int hour, int minute)
{
    const int values[] = {hour, minute};
    if (StoreValues(EndHourField, values))
        Repaint();
}

void JTimeRangeEditor::SetTimeRange(int startHour, int startMinute, int endHour, int endMinute)
{
    const int values[] = {startHour, startMinute, endHour, endMinute};
    // All four values from the first field onward, in field order.
    if (StoreValues(StartHourField, values))
        Repaint();
}
