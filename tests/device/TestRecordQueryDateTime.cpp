/*
 * Checks that RecordQueryDateTime::Value packs the fields as decimal digits and that
 * IsValidDateTime accepts only real dates from 2000 to 2255 with in-range times, comparing every
 * day against the C library's calendar.
 */
#include <app/device/RecordQueryDateTime.h>

#include <gtest/gtest.h>

#include <ctime>

TEST(RecordQueryDateTime, ValueReadsAsDigits)
{
    // The fields are read as YYYYMMDDhhmmss. The largest value, 22551231235959, does not fit in 32
    // bits.
    EXPECT_EQ((RecordQueryDateTime{2024, 5, 3, 14, 7, 9}.Value()), 20240503140709);
    EXPECT_EQ((RecordQueryDateTime{2255, 12, 31, 23, 59, 59}.Value()), 22551231235959);
}

TEST(RecordQueryDateTime, BoundsOfEachField)
{
    struct Case
    {
        RecordQueryDateTime time;
        bool valid;
    } cases[] = {
        {{1999, 12, 31, 23, 59, 59}, false}, {{2024, 2, 30, 0, 0, 0}, false},
        {{2000, 2, 29, 0, 0, 0}, true},      {{2100, 2, 29, 0, 0, 0}, false},
        {{2256, 1, 1, 0, 0, 0}, false},      {{2255, 12, 31, 23, 59, 59}, true},
        {{2024, 5, 3, 24, 0, 0}, false},     {{2024, 5, 3, 0, 60, 0}, false},
        {{2024, 5, 3, 0, 0, 60}, false},     {{2024, 5, 3, -1, 0, 0}, false},
        {{2024, 5, 3, 0, -1, 0}, false},     {{2024, 5, 3, 0, 0, -1}, false},
        {{2024, 0, 3, 0, 0, 0}, false},      {{2024, 13, 3, 0, 0, 0}, false},
        {{2024, 5, 0, 0, 0, 0}, false},
    };
    for (auto& [time, valid] : cases)
        EXPECT_EQ(IsValidDateTime(time), valid) << time.Value();
}

// Every day that a slot can name, checked against the C library's calendar.
TEST(RecordQueryDateTime, EveryDayAgreesWithTimegm)
{
    for (int year = 2000; year <= 2255; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 31; ++day) {
                tm fields{};
                fields.tm_year = year - 1900;
                fields.tm_mon = month - 1;
                fields.tm_mday = day;
                // timegm carries an impossible day, such as 30 February, into the next month. The
                // round trip then differs, which marks the day as one that does not exist.
                time_t seconds = timegm(&fields);
                tm back{};
                ASSERT_NE(gmtime_r(&seconds, &back), nullptr);
                bool exists = back.tm_year == year - 1900 && back.tm_mon == month - 1 && back.tm_mday == day;
                ASSERT_EQ(IsValidDateTime({year, month, day, 23, 59, 59}), exists)
                    << year << "-" << month << "-" << day;
            }
        }
    }
}
