/*
 * Checks the images that Resources holds against a table of expected sizes, then checks their
 * pixels. Images marked tinted must have only white colour bytes and at least one non-zero alpha.
 * Wait frames must have zero alpha at their four corners, and the channel state icons must differ
 * from one another pairwise. Each pixel is read as four bytes, the fourth taken as alpha.
 */
#include "TintedImages.h"

#include <app/shell/Resources.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// The application's images as the program holds them: read before main from
// the files under the working folder, each at the size the screens lay out.

namespace {

// One row per image: a pointer into Resources, a label used only for SCOPED_TRACE, and the size
// that EveryImageIsReadAtItsSize expects.
struct Expected
{
    const JImage* image;
    std::string name;
    int width;
    int height;
    // The skin or the wait window tints it: every pixel white, alpha varies.
    bool tinted = false;
};

// Builds the rows on each call. The fixed list comes first, followed by rows generated for the two
// indexed arrays, so the table's length depends on the bounds of the two loops below.
std::vector<Expected> Table()
{
    using namespace Resources;
    std::vector<Expected> table = {
        {&Logo, "Logo", 120, 50},
        {&AppIcon, "AppIcon", 64, 64},
        {&TrackBarButton, "TrackBarButton", 14, 14, true},
        {&SettingButton, "SettingButton", 24, 24},
        {&PlayButton, "PlayButton", 20, 20},
        {&PauseButton, "PauseButton", 20, 20},
        {&PrevButton, "PrevButton", 14, 14},
        {&NextButton, "NextButton", 14, 14},
        {&Vocal, "Vocal", 18, 19},
        {&Mute, "Mute", 18, 19},
        {&MonitorTabNormal, "MonitorTabNormal", 120, 90},
        {&MonitorTabSelected, "MonitorTabSelected", 120, 90},
        {&RecordTabNormal, "RecordTabNormal", 120, 90},
        {&RecordTabSelected, "RecordTabSelected", 120, 90},
        {&UserTabNormal, "UserTabNormal", 120, 90},
        {&UserTabSelected, "UserTabSelected", 120, 90},
        {&SettingTabNormal, "SettingTabNormal", 120, 90},
        {&SettingTabSelected, "SettingTabSelected", 120, 90},
        {&ContactsTabNormal, "ContactsTabNormal", 120, 90},
        {&ContactsTabSelected, "ContactsTabSelected", 120, 90},
        {&BackupsTabNormal, "BackupsTabNormal", 120, 90},
        {&BackupsTabSelected, "BackupsTabSelected", 120, 90},
        {&DeviceManageButton, "DeviceManageButton", 24, 24},
        {&DownloadButton, "DownloadButton", 24, 24},
        {&CreateDeviceButton, "CreateDeviceButton", 15, 15},
        {&ScanDeviceButton, "ScanDeviceButton", 18, 15},
        {&PlayBackIcon, "PlayBackIcon", 20, 20, true},
        {&MonitoringIcon, "MonitoringIcon", 20, 20, true},
        {&TipWindowCorrect, "TipWindowCorrect", 50, 50},
        {&TipWindowError, "TipWindowError", 50, 50},
    };
    // Eight wait frames, each 100 by 100 and tinted, labelled by index, e.g.
    // "WaitWindowFrames[3]".
    for (int i = 0; i < 8; ++i)
        table.push_back(
            {&WaitWindowFrames[i], "WaitWindowFrames[" + std::to_string(i) + "]", 100, 100, true});
    // Names are matched to ChannelsIcon only by position, so index 2 is labelled "ChannelsIcon
    // OffHook"; the loop below takes exactly ten of them.
    const char* states[] = {"Lost",     "OnHook",     "OffHook",     "Ringing",       "InComing",
                            "Outgoing", "AutoAnswer", "VoiceActive", "VoiceInactive", "NotSupport"};
    for (int i = 0; i < 10; ++i)
        table.push_back({&ChannelsIcon[i], std::string("ChannelsIcon ") + states[i], 20, 20});
    return table;
}

} // namespace

TEST(Resources, EveryImageIsReadAtItsSize)
{
    for (const Expected& e : Table()) {
        SCOPED_TRACE(e.name);
        EXPECT_FALSE(e.image->IsEmpty());
        EXPECT_EQ(e.image->Width(), e.width);
        EXPECT_EQ(e.image->Height(), e.height);
    }
}

TEST(Resources, TintedImagesArePureWhiteWithSomethingVisible)
{
    ReadTintedImagesAgain();
    for (const Expected& e : Table()) {
        // Empty images are left to EveryImageIsReadAtItsSize to report, so their pixels are not
        // counted here.
        if (!e.tinted || e.image->IsEmpty())
            continue;
        SCOPED_TRACE(e.name);
        const uint8_t* pixels = e.image->Pixel();
        int notWhite = 0;
        int visible = 0;
        for (int i = 0; i < e.image->Width() * e.image->Height(); ++i) {
            const uint8_t* p = pixels + 4 * i;
            // A pixel counts as not white when any of its first three bytes differs from 0xFF;
            // each comparison adds 0 or 1 to the count.
            notWhite += p[0] != 0xFF || p[1] != 0xFF || p[2] != 0xFF;
            visible += p[3] != 0;
        }
        EXPECT_EQ(notWhite, 0);
        EXPECT_GT(visible, 0);
    }
}

// Wait frames are transparent where the window's corners are: the owner shows
// there.
TEST(Resources, WaitFramesAreTransparentAtTheirCorners)
{
    for (const JImage& frame : Resources::WaitWindowFrames) {
        ASSERT_FALSE(frame.IsEmpty());
        // The corners of a 100 by 100 frame; for (99, 99) at width 100, the alpha index is 4 *
        // 9999 + 3 = 39999.
        for (auto [x, y] : {std::pair{0, 0}, {99, 0}, {0, 99}, {99, 99}})
            EXPECT_EQ(frame.Pixel()[4 * (y * frame.Width() + x) + 3], 0) << x << ", " << y;
    }
}

// Each channel state has a picture of its own.
TEST(Resources, ChannelStateIconsDiffer)
{
    // Each unordered pair is compared once because b starts past a, so n states give n(n-1)/2
    // comparisons.
    for (int a = 0; a < Resources::ChannelStateCount; ++a)
        for (int b = a + 1; b < Resources::ChannelStateCount; ++b) {
            const JImage& first = Resources::ChannelsIcon[a];
            const JImage& second = Resources::ChannelsIcon[b];
            ASSERT_FALSE(first.IsEmpty() || second.IsEmpty());
            // Pixel counts are compared first, so memcmp over the first image's byte length covers
            // only as many bytes as the second image holds.
            ASSERT_EQ(first.Width() * first.Height(), second.Width() * second.Height());
            EXPECT_NE(std::memcmp(first.Pixel(), second.Pixel(), size_t(first.Width() * first.Height() * 4)),
                      0)
                << a << " and " << b;
        }
}
