/*
 * Tests ParseWholeNumber against a table of texts with known 32-bit results, and against the C
 * library's strtoll on random texts. The table covers leading white space, a sign, trailing
 * characters, leading zeros, values outside the 32-bit range that clamp to the nearest bound, and
 * texts with no digits, which give nullopt. The random test builds texts from a small alphabet and
 * expects strtoll's value, clamped, whenever strtoll read any character.
 */
#include <app/shell/ParseWholeNumber.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <string>

namespace {

struct NumberCase
{
    const char* text;
    // nullopt when no number is read; otherwise the value, clamped to INT32_MIN..INT32_MAX.
    std::optional<int32_t> expected;
};

TEST(ParseWholeNumber, ReadsAsTheStandardConversionAndSaturates)
{
    // For example, "0x1F" is read in base 10: the '0' is taken, reading stops at 'x', and the
    // result is 0.
    const NumberCase cases[] = {
        {"0", 0},
        {"300", 300},
        {"  42", 42},
        {"\t\n\v\f\r7", 7},
        {"+15", 15},
        {"-15", -15},
        {"-0", 0},
        {"12abc", 12},
        {"12 34", 12},
        {"0x1F", 0},
        {"007", 7},
        {"0000000000000000000000000000012", 12},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999", 2147483647},
        {"999999999999999999999999999999", 2147483647},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"-99999999999", INT32_MIN},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"- 5", std::nullopt},
        {"+-5", std::nullopt},
        {".5", std::nullopt},
        // Full-width and Arabic-Indic digits are not ASCII digits.
        {"\xEF\xBC\x91", std::nullopt},
        {"\xD9\xA1\xD9\xA2", std::nullopt},
        // A non-breaking space is not white space to the conversion.
        {"\xC2\xA0"
         "5",
         std::nullopt},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(ParseWholeNumber(c.text), c.expected) << '"' << c.text << '"';
}

// The C library's own strtoll, saturated to 32 bits, is an independent
// reading of the same rules.
TEST(ParseWholeNumber, AgreesWithTheCLibraryOnRandomTexts)
{
    // A fixed seed makes every run produce the same texts, so a failure repeats.
    std::mt19937 random(24);
    const std::string alphabet = " \t+-0123456789x.a";
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        // Lengths run from 0 to 24; past 19 digits strtoll saturates at LLONG_MAX or LLONG_MIN,
        // which clamp to the same 32-bit bound.
        const int length = int(random() % 25);
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % alphabet.size()];
        char* end = nullptr;
        errno = 0;
        long long value = std::strtoll(text.c_str(), &end, 10);
        std::optional<int32_t> expected;
        // When end equals the start, nothing was read and the expected result stays nullopt.
        if (end != text.c_str())
            expected = int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
        ASSERT_EQ(ParseWholeNumber(text.c_str()), expected) << '"' << text << '"';
    }
}

} // namespace
