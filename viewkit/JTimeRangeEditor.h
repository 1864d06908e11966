/*
 * Declares a four-field editor over JFieldEditor. Its field numbers index the values as start
 * hour, start minute, end hour and end minute. Its rectangles place the fields along one row, with
 * the step buttons at the right.
 */
#pragma once

#include <viewkit/JFieldEditor.h>

// A daily time range as hour:minute-hour:minute, 120 by 25 pixels. The start
// may lie after the end: a range past midnight is allowed.
class VIEWKIT_API JTimeRangeEditor : public JFieldEditor
{
public:
    // The numbers follow the order of the Fields table, so storing two values from StartHourField
    // sets fields 0 and 1.
    enum FieldNumber
    {
        StartHourField = 0,
        StartMinuteField = 1,
        EndHourField = 2,
        EndMinuteField = 3,
    };

    explicit JTimeRangeEditor(JWidget* parent = nullptr);
    ~JTimeRangeEditor() override;

    // Read back the values stored in the fields.
    int StartHour() const { return Value(StartHourField); }
    int StartMinute() const { return Value(StartMinuteField); }
    int EndHour() const { return Value(EndHourField); }
    int EndMinute() const { return Value(EndMinuteField); }

    // Clamped to the field's range; a change repaints.
    void SetStartHour(int hour) { SetValue(StartHourField, hour); }
    void SetStartMinute(int minute) { SetValue(StartMinuteField, minute); }
    void SetEndHour(int hour) { SetValue(EndHourField, hour); }
    void SetEndMinute(int minute) { SetValue(EndMinuteField, minute); }
    void SetStartTime(int hour, int minute);
    void SetEndTime(int hour, int minute);
    void SetTimeRange(int startHour, int startMinute, int endHour, int endMinute);

    // Rectangles are left, top, right, bottom, inclusive: the start hour spans x 5..21, and the
    // separators fill the gaps between fields.
    static constexpr JRect StartHourRect{5, 3, 21, 21};
    static constexpr JRect StartColonRect{22, 3, 28, 21};
    static constexpr JRect StartMinuteRect{29, 3, 45, 21};
    static constexpr JRect SeparateRectRect{46, 3, 59, 21};
    static constexpr JRect EndHourRect{60, 3, 76, 21};
    static constexpr JRect EndColonRect{77, 3, 83, 21};
    static constexpr JRect EndMinuteRect{84, 3, 100, 21};
    // The up and down buttons are stacked at x 106..114, above and below the row's middle.
    static constexpr JRect UpButtonRect{106, 5, 114, 10};
    static constexpr JRect DownButtonRect{106, 14, 114, 19};
    // The four field rectangles in field-number order.
    static constexpr JRect HourMinuteRect[] = {StartHourRect, StartMinuteRect, EndHourRect, EndMinuteRect};
};
