#include "SettingPageSession.h"

#include <app/pages/settings/BaseSettingPage.h>

#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>
#include <viewkit/JTrackBar.h>

namespace {

class BaseSettingPageTest : public SettingPageSession
{
};

TEST_F(BaseSettingPageTest, TheReserveShowsItsPercentAndSavesTheSlidersValue)
{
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
    EXPECT_EQ(percent->Text().StdString(), "");
    EXPECT_EQ(slider->Value1(), 10);
    EXPECT_FALSE(slider->Enabled());
    EXPECT_EQ(page->Box(BaseSettingPage::StorageCapacity)->Text().StdString(), "");
}

} // namespace
