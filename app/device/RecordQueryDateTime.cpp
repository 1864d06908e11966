/*
 * Turns a record date and time into one number that compares in time order, and checks that a date
 * and time exists in the Gregorian calendar between the years 2000 and 2255.
 */
#include <app/device/RecordQueryDateTime.h>

int64_t RecordQueryDateTime::Value() const
{
    // Each field below the year gets two decimal digits. For example, 2023-05-07 08:09:10 gives
    // 20230507080910. A field outside its range spills into the next field's digits, so Minute 60
    // reads the same as one hour later.
    return int64_t(Year) * 10000000000 + int64_t(Month) * 100000000 + int64_t(Day) * 1000000 +
           int64_t(Hour) * 10000 + int64_t(Minute) * 100 + Second;
}

bool IsValidDateTime(const RecordQueryDateTime& time)
{
    static constexpr int DaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (time.Year < 2000 || time.Year > 2255 || time.Month < 1 || time.Month > 12)
        return false;
    // 2000 is a leap year because it is divisible by 400; 2100 and 2200 are not.
    bool leap = (time.Year % 4 == 0 && time.Year % 100 != 0) || time.Year % 400 == 0;
    int days = DaysInMonth[time.Month - 1] + (time.Month == 2 && leap ? 1 : 0);
    return time.Day >= 1 && time.Day <= days && time.Hour >= 0 && time.Hour <= 23 && time.Minute >= 0 &&
           time.Minute <= 59 && time.Second >= 0 && time.Second <= 59;
}
