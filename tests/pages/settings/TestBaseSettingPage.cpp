/*
 * Tests the reserve-space slider of the base setting section. The slider holds 10 to 30, while the
 * percent label shows the stored reserve even outside that range. A save sends the stored value
 * back unless the slider was moved, and a move clamps to the nearer end.
 */
#include "SettingPageSession.h"

#include <app/pages/settings/BaseSettingPage.h>

#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>
#include <viewkit/JTrackBar.h>

#include <string>
#include <utility>

namespace {

class BaseSettingPageTest : public SettingPageSession
{
};

TEST_F(BaseSettingPageTest, TheReserveShowsItsPercentAndSavesTheSlidersValue)
{
    // The fixture is edited before the recorder starts, so the page's first read already shows 25.
    Recorder& recorder = AddRecorder("A", Online, [](const RecorderFixture& fixture) {
        ChangeSetting(fixture, RecorderFixture::SettingFile("BaseSetting"),
                      [](nlohmann::json& record) { record["ReserveSpace"] = 25; });
    });
    auto* page = Find<BaseSettingPage>();
    JTrackBar* slider = page->ReserveSpaceTrackBar();
    JLabel* percent = page->Label(BaseSettingPage::ReservePercent);
    EXPECT_EQ(slider->Value1(), 25);
    EXPECT_EQ(percent->Text().StdString(), "25%");
    EXPECT_EQ(page->Box(BaseSettingPage::StorageCapacity)->Text().StdString(), "29.7G");
    // As a drag to the right end does.
    slider->SetValue1(30);
    EXPECT_EQ(percent->Text().StdString(), "30%");
    ClickSave(page);
    EXPECT_EQ(recorder.LastBody("SetBaseSetting")["ReserveSpace"], 30);

    LogOut(recorder);
    Settle();
    // Logged out, the label and capacity empty and the slider rests at 10, its low end, disabled.
    EXPECT_EQ(percent->Text().StdString(), "");
    EXPECT_EQ(slider->Value1(), 10);
    EXPECT_FALSE(slider->Enabled());
    EXPECT_EQ(page->Box(BaseSettingPage::StorageCapacity)->Text().StdString(), "");
}

// A reserve the slider cannot hold shows as the device's own text and goes
// back as read, unless the operator moves the slider.
TEST_F(BaseSettingPageTest, AReserveBeyondTheSliderGoesBackAsReadUntilMoved)
{
    Recorder& recorder = AddRecorder("A");
    auto* page = Find<BaseSettingPage>();
    JTrackBar* slider = page->ReserveSpaceTrackBar();
    JLabel* percent = page->Label(BaseSettingPage::ReservePercent);
    // Worked cases: 6553 lies above 30, so the slider shows 30 while the label reads 6553% and a
    // save sends 6553. In the same way, 9 lies below 10, so the slider shows 10 and the label 9%.
    const struct
    {
        int stored;
        int slider;
        const char* shown;
    } cases[] = {{6553, 30, "6553%"}, {-1, 10, "-1%"}, {20, 20, "20%"}, {9, 10, "9%"},
                 {10, 10, "10%"},     {30, 30, "30%"}, {31, 30, "31%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ChangeSetting(recorder.Fixture(), RecorderFixture::SettingFile("BaseSetting"),
                      [&](nlohmann::json& record) { record["ReserveSpace"] = c.stored; });
        // Update re-reads the record just rewritten, so each case starts from a fresh read.
        ClickUpdate(page);
        EXPECT_EQ(slider->Value1(), c.slider);
        EXPECT_EQ(percent->Text().StdString(), c.shown);
        ClickSave(page);
        // The saved value is the stored one, not the slider's position.
        EXPECT_EQ(recorder.LastBody("SetBaseSetting")["ReserveSpace"], c.stored);
    }
    // Moved, the slider's value goes.
    ChangeSetting(recorder.Fixture(), RecorderFixture::SettingFile("BaseSetting"),
                  [&](nlohmann::json& record) { record["ReserveSpace"] = 6553; });
    ClickUpdate(page);
    // Any move replaces the out-of-range 6553 that was read.
    slider->SetValue1(15);
    EXPECT_EQ(percent->Text().StdString(), "15%");
    ClickSave(page);
    EXPECT_EQ(recorder.LastBody("SetBaseSetting")["ReserveSpace"], 15);
    // Moved past either end, it stops there.
    for (auto [moved, saved] : {std::pair{31, 30}, std::pair{9, 10}}) {
        slider->SetValue1(moved);
        EXPECT_EQ(percent->Text().StdString(), std::to_string(saved) + "%");
        ClickSave(page);
        EXPECT_EQ(recorder.LastBody("SetBaseSetting")["ReserveSpace"], saved);
    }
}

} // namespace
