/*
 * Checks the two DeviceId validators against the boundary cases of length and character set.
 */
#include <app/common/DeviceId.h>

#include <gtest/gtest.h>

#include <string>

// An ID is a folder name: 1 to 64 printable ASCII characters without "/" and
// "\", and not "." or ".."; a discovered one has exactly 20.
TEST(DeviceId, TakesOneTo64PrintableCharactersThatNameAFolder)
{
    struct Case
    {
        std::string id;
        bool valid;
    };
    // The cases sit on each edge: 64 and 65 characters, 0x1F just below the space and 0x7F past
    // the tilde, a two-byte UTF-8 character, both slashes, and dot names, where only exactly "."
    // and ".." fail.
    const Case cases[] = {
        {"", false},
        {"E", true},
        {std::string(64, 'E'), true},
        {std::string(65, 'E'), false},
        {"E E", true},
        {"E~", true},
        {"E\x1F", false},
        {"E\x7F", false},
        {"E\xC3\xA9", false},
        {"E/", false},
        {"E\\", false},
        {".", false},
        {"..", false},
        {"...", true},
        {".E", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.id));
        EXPECT_EQ(DeviceId::IsValid(JString(c.id)), c.valid);
    }
}

TEST(DeviceId, ADiscoveredIdHasExactly20Characters)
{
    struct Case
    {
        std::string id;
        bool valid;
    };
    // The 19 and 21 character cases fail on either side of 20. A 20-character id that ends in a
    // slash also fails, so the exact length does not replace the character rules.
    const Case cases[] = {
        {std::string(19, 'E'), false},
        {std::string(20, 'E'), true},
        {std::string(21, 'E'), false},
        {std::string(19, 'E') + "/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(DeviceId::IsValidDiscovered(JString(c.id)), c.valid);
    }
}
