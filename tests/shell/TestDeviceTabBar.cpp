#include <app/common/Language.h>
#include <app/device/DeviceManager.h>
#include <app/shell/DeviceTabBar.h>
#include <app/shell/Skin.h>

#include "support/LanguageGuard.h"
#include "support/OffscreenApplication.h"
#include "shell/SdlClicks.h"
#include "support/UiLoop.h"
#include "shell/WindowPicture.h"

#include <viewkit/JButton.h>
#include <viewkit/JFontMetrics.h>
#include <viewkit/JWindow.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The device tab bar on SDL's offscreen driver, following the program's own
// device manager (registrations in this process's private home folder).

namespace {

constexpr int BarHeight = 30;

class DeviceTabBarTest : public ::testing::Test
{
protected:
    DeviceTabBarTest()
    {
        mWindow.SetGeometry({50, 50, 849, 449});
        mWindow.SetVisible(true);
    }

    ~DeviceTabBarTest() override
    {
        DeviceManager& devices = DeviceManager::Instance();
        while (!devices.Devices.empty())
            devices.RemoveDevice(0);
    }

    DeviceTabBar* MakeBar(DeviceTabBar::AllTabMode mode)
    {
        auto* bar = new DeviceTabBar(&mWindow, mode);
        bar->SetGeometry({0, 40, 799, 40 + BarHeight - 1});
        bar->SelectedIndexChanged.Connect([this](int index) { mEmitted.push_back(index); });
        return bar;
    }

    static void Register(const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            std::string id = "VIRTUAL" + name;
            ASSERT_TRUE(DeviceManager::Instance().RegisterDevice(JString(name), JString(id))) << name;
        }
    }

    // Every tab's left edge, "All" first.
    static std::vector<int> Lefts(const DeviceTabBar* bar)
    {
        std::vector<int> lefts;
        if (bar->AllButton())
            lefts.push_back(bar->AllButton()->Geometry().left);
        for (const JButton* button : bar->DeviceButtons())
            lefts.push_back(button->Geometry().left);
        return lefts;
    }

    // The lefts that texts measured in the bar's font give: from 25, each
    // tab its text's width plus 10 wide, 10 apart.
    static std::vector<int> ExpectedLefts(const DeviceTabBar* bar, const std::vector<std::string>& texts)
    {
        std::vector<int> lefts;
        int x = 25;
        for (const std::string& text : texts) {
            lefts.push_back(x);
            JRect bounds = JFontMetrics(bar->Font()).BoundingRect(JString(text), true);
            int width = bounds.right - bounds.left + 1;
            EXPECT_GT(width, 0) << text;
            x += width + 10 + 10;
        }
        return lefts;
    }

    // Which tabs carry the selection's bottom line.
    static std::vector<bool> Marked(const DeviceTabBar* bar)
    {
        std::vector<bool> marked;
        for (const JButton* button : bar->DeviceButtons())
            marked.push_back(button->Border() == JMargin{.bottom = 2});
        return marked;
    }

    LanguageGuard mLanguage;
    OffscreenApplication mApplication;
    JWindow mWindow;
    std::vector<int> mEmitted;
};

} // namespace

TEST_F(DeviceTabBarTest, EmptyBarSelectsNothing)
{
    DeviceTabBar* bar = MakeBar(DeviceTabBar::WithoutAllTab);
    EXPECT_EQ(bar->SelectedIndex(), -1);
    EXPECT_EQ(bar->AllButton(), nullptr);
    EXPECT_TRUE(bar->DeviceButtons().IsEmpty());
    EXPECT_TRUE(bar->Children().IsEmpty());
}

// Tabs follow the registrations, in order, each as wide as its name plus 10
// and 10 apart; the "All" tab comes first, with the missing word's text
// until a language is loaded.
TEST_F(DeviceTabBarTest, PlacesTabsByTheirMeasuredNames)
{
    DeviceTabBar* bar = MakeBar(DeviceTabBar::WithAllTab);
    Register({"Front desk", "B", "Warehouse 2"});
    ASSERT_EQ(bar->DeviceButtons().Size(), 3);
    EXPECT_EQ(bar->AllButton()->Text(), "default");
    EXPECT_EQ(bar->DeviceButtons()[0]->Text(), "Front desk");
    EXPECT_EQ(Lefts(bar), ExpectedLefts(bar, {"default", "Front desk", "B", "Warehouse 2"}));
    for (const JButton* button : bar->DeviceButtons()) {
        EXPECT_EQ(button->Geometry().top, 0);
        EXPECT_EQ(button->Height(), BarHeight);
    }
    EXPECT_TRUE(mEmitted.empty());
    EXPECT_EQ(bar->SelectedIndex(), -1);
}

// A click selects and emits once; a click on the tab already selected emits
// nothing.
TEST_F(DeviceTabBarTest, ClickSelectsAndAgainEmitsNothing)
{
    DeviceTabBar* bar = MakeBar(DeviceTabBar::WithAllTab);
    Register({"One", "Two"});
    JButton* two = bar->DeviceButtons()[1];
    struct Step
    {
        JButton* tab;
        std::vector<int> emitted;
    };
    const Step steps[] = {
        {two, {1}},
        {two, {1}},
        {bar->AllButton(), {1, DeviceTabBar::AllDevices}},
        {bar->AllButton(), {1, DeviceTabBar::AllDevices}},
    };
    for (const Step& step : steps) {
        bool clicked = false;
        auto seen = step.tab->mClicked.Connect([&](JButton*) { clicked = true; });
        QueueClick(step.tab, {3, 3});
        ASSERT_TRUE(UiLoop::RunUntil([&] { return clicked; }));
        step.tab->mClicked.Disconnect(seen);
        EXPECT_EQ(mEmitted, step.emitted);
    }
    EXPECT_EQ(bar->SelectedIndex(), DeviceTabBar::AllDevices);
    EXPECT_EQ(bar->AllButton()->Border(), (JMargin{.bottom = 2}));
    EXPECT_EQ(Marked(bar), (std::vector<bool>{false, false}));
}

TEST_F(DeviceTabBarTest, SelectDeviceMarksOneTabInTheAccent)
{
    Skin::Instance()->SetBackgroundColor(0xFF52B2FA);
    DeviceTabBar* bar = MakeBar(DeviceTabBar::WithoutAllTab);
    Register({"One", "Two", "Three"});
    struct Step
    {
        int select;
        std::vector<bool> marked;
        std::vector<int> emitted;
    };
    const Step steps[] = {
        {2, {false, false, true}, {2}},
        {2, {false, false, true}, {2}},
        {0, {true, false, false}, {2, 0}},
        // No tab of that index, nor an "All" tab: nothing marked, still told.
        {7, {false, false, false}, {2, 0, 7}},
        {DeviceTabBar::AllDevices, {false, false, false}, {2, 0, 7, DeviceTabBar::AllDevices}},
        {-1, {false, false, false}, {2, 0, 7, DeviceTabBar::AllDevices, -1}},
    };
    for (const Step& step : steps) {
        bar->SelectDevice(step.select);
        SCOPED_TRACE(step.select);
        EXPECT_EQ(bar->SelectedIndex(), step.select);
        EXPECT_EQ(Marked(bar), step.marked);
        EXPECT_EQ(mEmitted, step.emitted);
    }
    EXPECT_EQ(bar->DeviceButtons()[0]->BorderColor().Value(), 0xFF52B2FAu);
    bar->SelectDevice(1);
    JApplication::RequestUpdate(&mWindow, mWindow.LocalRect(), true);
    EXPECT_NE(SaveWindowPicture({&mWindow}, "DeviceTabBar"), "");
}

// Removing the selected device selects none; removing one before it keeps
// the same tab marked and tells its new index; removing one after it changes
// nothing but the row. The tabs close up.
TEST_F(DeviceTabBarTest, RemovalsKeepTheOperatorsChoice)
{
    struct Case
    {
        std::string name;
        int selected;
        int removed;
        int selectedAfter;
        std::vector<int> emitted;
        std::vector<bool> marked;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"selected", 1, 1, -1, {-1}, {false, false}, {"A", "C"}},
        {"earlier", 2, 0, 1, {1}, {false, true}, {"B", "C"}},
        {"later", 0, 2, 0, {}, {true, false}, {"A", "B"}},
        {"with all selected",
         DeviceTabBar::AllDevices,
         0,
         DeviceTabBar::AllDevices,
         {},
         {false, false},
         {"B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceTabBar* bar = MakeBar(DeviceTabBar::WithAllTab);
        Register({"A", "B", "C"});
        bar->SelectDevice(c.selected);
        mEmitted.clear();
        DeviceManager::Instance().RemoveDevice(c.removed);
        EXPECT_EQ(bar->SelectedIndex(), c.selectedAfter);
        EXPECT_EQ(mEmitted, c.emitted);
        EXPECT_EQ(Marked(bar), c.marked);
        std::vector<std::string> names;
        for (const JButton* button : bar->DeviceButtons())
            names.push_back(button->Text().StdString());
        EXPECT_EQ(names, c.names);
        std::vector<std::string> texts = {"default"};
        texts.insert(texts.end(), names.begin(), names.end());
        EXPECT_EQ(Lefts(bar), ExpectedLefts(bar, texts));
        delete bar;
        while (!DeviceManager::Instance().Devices.empty())
            DeviceManager::Instance().RemoveDevice(0);
    }
}

// The page gets the chosen device itself, the same one after an earlier
// device went and its index moved, and none for "All" or once it is gone.
TEST_F(DeviceTabBarTest, HandsThePageTheSelectedDevice)
{
    DeviceTabBar* bar = MakeBar(DeviceTabBar::WithAllTab);
    Register({"A", "B", "C"});
    std::vector<std::string> handed;
    bar->SelectedDeviceChanged.Connect([&](std::shared_ptr<Device> device) {
        handed.push_back(device ? device->NameCopy().StdString() : "-");
    });
    bar->SelectDevice(2);
    bar->SelectDevice(DeviceTabBar::AllDevices);
    bar->SelectDevice(2);
    DeviceManager::Instance().RemoveDevice(0);
    EXPECT_EQ(bar->SelectedIndex(), 1);
    ASSERT_NE(bar->SelectedDevice(), nullptr);
    EXPECT_EQ(bar->SelectedDevice(), DeviceManager::Instance().Devices[1]);
    DeviceManager::Instance().RemoveDevice(1);
    EXPECT_EQ(bar->SelectedDevice(), nullptr);
    EXPECT_EQ(handed, (std::vector<std::string>{"C", "-", "C", "C", "-"}));
    delete bar;
}

// A device handed to the bar selects its own tab, wherever earlier removals
// moved it; a device no longer registered selects nothing.
TEST_F(DeviceTabBarTest, SelectsTheTabOfADevice)
{
    DeviceTabBar* bar = MakeBar(DeviceTabBar::WithAllTab);
    Register({"A", "B", "C"});
    const std::shared_ptr<Device> first = DeviceManager::Instance().Devices[0];
    const std::shared_ptr<Device> last = DeviceManager::Instance().Devices[2];
    EXPECT_TRUE(bar->SelectDevice(last));
    EXPECT_EQ(bar->SelectedIndex(), 2);
    EXPECT_TRUE(bar->SelectDevice(first));
    EXPECT_EQ(bar->SelectedIndex(), 0);
    bar->SelectDevice(DeviceTabBar::AllDevices);
    DeviceManager::Instance().RemoveDevice(0);
    EXPECT_FALSE(bar->SelectDevice(first));
    EXPECT_FALSE(bar->SelectDevice(nullptr));
    EXPECT_EQ(bar->SelectedIndex(), DeviceTabBar::AllDevices);
    EXPECT_TRUE(bar->SelectDevice(last));
    EXPECT_EQ(bar->SelectedIndex(), 1);
    EXPECT_EQ(bar->SelectedDevice(), last);
    delete bar;
}

// A language change gives the "All" tab its word and moves the tabs behind
// it to keep their gaps.
TEST_F(DeviceTabBarTest, RelabelledAllTabMovesTheOthers)
{
    DeviceTabBar* bar = MakeBar(DeviceTabBar::WithAllTab);
    DeviceTabBar* plain = MakeBar(DeviceTabBar::WithoutAllTab);
    Register({"One", "Two"});
    // The shipped language files, from the working folder.
    const std::pair<int, std::string> languages[] = {{Language::English, "All"},
                                                     {Language::SimplifiedChinese, "全部"},
                                                     {Language::TraditionalChinese, "全部"}};
    for (const auto& [language, word] : languages) {
        Language::Instance()->SetLanguage(language);
        EXPECT_EQ(bar->AllButton()->Text(), word.c_str());
        EXPECT_EQ(Lefts(bar), ExpectedLefts(bar, {word, "One", "Two"}));
        EXPECT_EQ(Lefts(plain), ExpectedLefts(plain, {"One", "Two"}));
    }
}

// A resize lays the tabs out at the bar's new height.
TEST_F(DeviceTabBarTest, ResizeFollowsTheBarsHeight)
{
    DeviceTabBar* bar = MakeBar(DeviceTabBar::WithoutAllTab);
    Register({"One"});
    bar->SetGeometry({0, 40, 799, 40 + 44 - 1});
    EXPECT_EQ(bar->DeviceButtons()[0]->Height(), 44);
    EXPECT_EQ(bar->DeviceButtons()[0]->Geometry().left, 25);
}

// The skin's change recolours every tab; the skin's Apply leaves the bar alone.
TEST_F(DeviceTabBarTest, ColoursItselfFromTheSkin)
{
    DeviceTabBar* bar = MakeBar(DeviceTabBar::WithAllTab);
    Register({"One"});
    Skin::Instance()->Apply(&mWindow);
    EXPECT_NE(bar->DeviceButtons()[0]->BorderColor().Value(), Skin::Instance()->BorderColor.Value());
    Skin::Instance()->SetBackgroundColor(0xFF00AA00);
    for (const JButton* button : {bar->AllButton(), bar->DeviceButtons()[0]}) {
        EXPECT_EQ(button->ForeColor().Value(), 0xFF646464u);
        EXPECT_EQ(button->ForeColorHovering().Value(), 0xFF00AA00u);
        EXPECT_EQ(button->BorderColor().Value(), 0xFF00AA00u);
        EXPECT_EQ(button->BorderColorHovering().Value(), 0xFF00AA00u);
    }
    EXPECT_EQ(bar->BorderColor().Value(), 0xFFE6E6E6u);
}
