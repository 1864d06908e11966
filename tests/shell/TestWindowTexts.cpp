#include <app/common/Language.h>
#include <app/pages/EditRecordNoteWindow.h>
#include <app/pages/PageTable.h>
#include <app/pages/RegisterDeviceWindow.h>
#include <app/pages/SelectChannelWindow.h>
#include <app/pages/settings/EditUserWindow.h>
#include <app/shell/CallPopupWindow.h>
#include <app/shell/EditContactWindow.h>
#include <app/shell/LanguageApplier.h>
#include <app/shell/MainWindow.h>
#include <app/shell/RecordPopupWindow.h>
#include <app/shell/SettingWindow.h>
#include <app/shell/TabPageBase.h>

#include "support/LanguageGuard.h"
#include "support/ServicesGuard.h"
#include "support/OffscreenApplication.h"
#include "shell/WindowTextsCheck.h"

#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JContainer.h>
#include <viewkit/JImageButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JScrollContainer.h>
#include <viewkit/JWindow.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Every window that has a dictionary in the shipped language files, built and
// given its texts in each language, against its dictionary.

namespace {

struct WindowTexts
{
    // The window's object name, which names its dictionary.
    std::string name;
    std::function<std::unique_ptr<JWindow>()> make;
    // Named labels whose text the window's code sets from data, by path
    // below the window ("Panel/Version").
    std::set<std::string> setByCode;
};

// The main window with the program's pages.
std::unique_ptr<JWindow> MakeMainWindow()
{
    auto window = std::make_unique<MainWindow>(nullptr, PageTable());
    window->mName = "MainWindow";
    return window;
}

template <typename Dialog> std::unique_ptr<JWindow> MakeDialog()
{
    return std::make_unique<Dialog>(nullptr);
}

std::unique_ptr<JWindow> MakeSettingWindow()
{
    auto window = std::make_unique<SettingWindow>(nullptr);
    window->mName = "SettingWindow";
    return window;
}

// One line per window with a dictionary, as the windows land.
const std::vector<WindowTexts> Windows = {
    {"MainWindow", MakeMainWindow, {"TabControl/RecordPage/Container/TalkTimeLabel"}},
    {"SettingWindow", MakeSettingWindow, {}},
    {"EditRecordNoteWindow", MakeDialog<EditRecordNoteWindow>, {}},
    {"SelectChannelWindow", MakeDialog<SelectChannelWindow>, {}},
    {"EditUserWindow", MakeDialog<EditUserWindow>, {}},
    {"EditContactWindow", MakeDialog<EditContactWindow>, {}},
    {"RegisterDeviceWindow", MakeDialog<RegisterDeviceWindow>, {}},
    {"CallPopupWindow", MakeDialog<CallPopupWindow>, {}},
    {"RecordPopupWindow", MakeDialog<RecordPopupWindow>, {}},
};

class WindowTextsTest : public ::testing::Test
{
protected:
    LanguageGuard mLanguage;
    ServicesGuard mServices;
    OffscreenApplication mApplication;
};

} // namespace

// A dictionary that no registered window checks would go unchecked.
TEST_F(WindowTextsTest, EveryDictionaryBelongsToARegisteredWindow)
{
    Language language;
    language.SetLanguage(Language::SimplifiedChinese);
    ASSERT_TRUE(language.Texts().is_object());
    std::set<std::string> dictionaries;
    for (auto& [name, value] : language.Texts().items())
        if (name != "Words" && name != "Arrays")
            dictionaries.insert(name);
    std::set<std::string> registered;
    for (const WindowTexts& window : Windows)
        registered.insert(window.name);
    EXPECT_EQ(dictionaries, registered);
}

TEST_F(WindowTextsTest, EveryWindowTakesItsTextsInEachLanguage)
{
    for (const WindowTexts& entry : Windows) {
        std::unique_ptr<JWindow> window = entry.make();
        ASSERT_EQ(window->mName.StdString(), entry.name);
        for (int language : {Language::SimplifiedChinese, Language::TraditionalChinese, Language::English}) {
            SCOPED_TRACE(testing::Message() << entry.name << " in language " << language);
            // The window's own slots set what they build in code; the
            // dictionary is applied as every window applies it.
            Language::Instance()->SetLanguage(language);
            LanguageApplier::Apply(window.get());
            const nlohmann::json& texts = Language::Instance()->Texts();
            ASSERT_TRUE(texts.contains(entry.name));
            std::vector<std::string> problems =
                CheckWindowTexts(window.get(), texts[entry.name], entry.setByCode);
            EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
        }
    }
}

// The check itself, on a small window with every kind of fault it must find
// and the cases it must let pass.
TEST_F(WindowTextsTest, CheckFindsEveryKindOfFault)
{
    JWindow window;
    window.mName = "Fixture";
    auto named = [](auto* widget, const char* name) {
        widget->mName = name;
        return widget;
    };
    auto* panel = named(new JContainer(&window), "Panel");
    named(new JLabel(panel), "Title")->SetText("shown");
    named(new JLabel(panel), "Version");
    named(new JButton(panel), "Save");
    named(new JImageButton(panel), "Play");
    auto* scroll = named(new JScrollContainer(&window), "Scroll");
    auto* content = new JContainer();
    scroll->SetScrollableContent(content);
    named(new JCheckBox(content), "Enable")->SetText("shown");
    named(new JCheckBox(content), "Unnamed in file");
    new JLabel(&window);
    named(new JContainer(&window), "Box");

    const nlohmann::json dictionary = nlohmann::json::parse(R"({
        "Text": "title",
        "Panel": {"Title": "shown", "Missing": "x", "Save": ["not", "a", "list"]},
        "Scroll": {"Enable": "shown", "Elsewhere": "x"},
        "Box": "a container shows no text",
        "Gone": {"Deeper": "x"},
        "Number": 3
    })");
    std::vector<std::string> problems = CheckWindowTexts(&window, dictionary, {"Panel/Version"});
    const std::vector<std::string> expected = {
        "Fixture.Box: a text for a widget that shows none",
        "Fixture.Gone: names no widget",
        "Fixture.Number: names no widget",
        "Fixture.Panel.Missing: names no widget",
        "Fixture.Panel.Save: a list for a widget that takes none",
        "Fixture.Scroll.Elsewhere: names no widget",
        "Fixture/Panel/Save: a named label left without text",
        "Fixture/Scroll/Unnamed in file: a named label left without text",
    };
    EXPECT_EQ(problems, expected);
}
