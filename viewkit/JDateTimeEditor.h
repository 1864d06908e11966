#pragma once

#include <viewkit/JFieldEditor.h>

// A date and a time of day as year/month/day hour:minute, 152 by 25 pixels.
// Every month allows days 1 to 31. A new editor shows zeros until a value is
// set; the setters never produce them.
class VIEWKIT_API JDateTimeEditor : public JFieldEditor
{
public:
    enum FieldNumber
    {
        YearField = 0,
        MonthField = 1,
        DayField = 2,
        HourField = 3,
        MinuteField = 4,
    };

    explicit JDateTimeEditor(JWidget* parent = nullptr);
    ~JDateTimeEditor() override;

    int Year() const { return Value(YearField); }
    int Month() const { return Value(MonthField); }
    int Day() const { return Value(DayField); }
    int Hour() const { return Value(HourField); }
    int Minute() const { return Value(MinuteField); }

    // Clamped to the field's range; a change repaints.
    void SetYear(int year) { SetValue(YearField, year); }
    void SetMonth(int month) { SetValue(MonthField, month); }
    void SetDay(int day) { SetValue(DayField, day); }
    void SetHour(int hour) { SetValue(HourField, hour); }
    void SetMinute(int minute) { SetValue(MinuteField, minute); }
    void SetDateTime(int year, int month, int day, int hour, int minute);

    static constexpr JRect YearRect{5, 3, 38, 21};
    static constexpr JRect SlashRect1{39, 3, 45, 21};
    static constexpr JRect MonthRect{46, 3, 62, 21};
    static constexpr JRect SlashRect2{63, 3, 69, 21};
    static constexpr JRect DayRect{70, 3, 86, 21};
    static constexpr JRect HourRect{92, 3, 108, 21};
    static constexpr JRect ColonRect{109, 3, 115, 21};
    static constexpr JRect MinuteRect{116, 3, 132, 21};
    static constexpr JRect UpButtonRect{138, 5, 146, 10};
    static constexpr JRect DownButtonRect{138, 14, 146, 19};
    static constexpr JRect DateTimeRect[] = {YearRect, MonthRect, DayRect, HourRect, MinuteRect};
};
