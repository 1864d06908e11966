/*
 * Checks IsNewerVersion against the program's Version constant, and VersionParts, which splits
 * dotted text into int32 pieces and gives an empty list for any text it refuses.
 */
#include <app/shell/VersionText.h>

#include <gtest/gtest.h>

TEST(VersionText, ReleasesAgainstTheRunningProgram)
{
    struct Case
    {
        const char* release;
        bool newer;
    } cases[] = {
        {"1.0.0.2", true},
        {"1.0.1", true},
        {"2", true},
        {"1.0.0.10", true},
        {"1.0.0.2.", true},
        {"1.0.0.1", false},
        {"1.0.0.1.0", false},
        {"1.0.0", false},
        {"0.9.9.9", false},
        {"1.0.0.1a", false},
        {"v1.0.0.2", false},
        {"1..2", false},
        {"", false},
        {".1.0.0.2", false},
        {"1.0.0.2..", false},
        {"+1.0.0.2", false},
        {"1.0.0. 2", false},
        {"1.99999999999.0", false},
        {"1.2147483648", false},
    };
    // These expectations hold only while Version compares equal to 1.0.0.1. A single trailing dot
    // is accepted, but a sign, a space, a letter or a piece past int32 makes the release never
    // newer.
    for (const Case& test : cases)
        EXPECT_EQ(IsNewerVersion(test.release, Version), test.newer) << test.release;
}

TEST(VersionText, PiecesAndTheirLimits)
{
    EXPECT_EQ(VersionParts("1.2."), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(VersionParts("007.2147483647"), (std::vector<int32_t>{7, 2147483647}));
    // 2147483648 is one past the int32 maximum, so the whole parse fails, not just that piece.
    EXPECT_TRUE(VersionParts("2147483648").empty());
    EXPECT_TRUE(VersionParts("1.-2").empty());
    // A running version that does not parse makes no release newer.
    EXPECT_FALSE(IsNewerVersion("1.0.0.2", "1..0"));
}
