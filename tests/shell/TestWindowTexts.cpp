#include <app/common/Language.h>
#include <app/device/RecordIndexParser.h>
#include <app/pages/EditRecordNoteWindow.h>
#include <app/pages/PageTable.h>
#include <app/pages/RecordPage.h>
#include <app/pages/RegisterDeviceWindow.h>
#include <app/pages/SelectChannelWindow.h>
#include <app/pages/settings/EditUserWindow.h>
#include <app/shell/CallPopupWindow.h>
#include <app/shell/EditContactWindow.h>
#include <app/shell/LanguageApplier.h>
#include <app/shell/MainWindow.h>
#include <app/shell/RecordPopupWindow.h>
#include <app/shell/SettingWindow.h>
#include <app/shell/WaitWindow.h>
#include <app/shell/TabPageBase.h>

#include "support/LanguageGuard.h"
#include "support/ServicesGuard.h"
#include "support/OffscreenApplication.h"
#include "shell/WindowTextsCheck.h"

#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JContainer.h>
#include <viewkit/JGridList.h>
#include <viewkit/JGridListModel.h>
#include <viewkit/JImageButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JMenu.h>
#include <viewkit/JScrollContainer.h>
#include <viewkit/JTabControl.h>
#include <viewkit/JTextBox.h>
#include <viewkit/JWindow.h>
#include <viewkit/PlatformWindow.h>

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

template <typename Widget> Widget* FindWidget(JWidget* root)
{
    if (auto* found = dynamic_cast<Widget*>(root))
        return found;
    for (JObject* child : root->Children())
        if (child->IsWidget())
            if (Widget* found = FindWidget<Widget>(static_cast<JWidget*>(child)))
                return found;
    return nullptr;
}

// The main window with one record of every type listed, whose type names
// come from the language files.
std::unique_ptr<JWindow> MakeMainWindowWithRecords()
{
    std::unique_ptr<JWindow> window = MakeMainWindow();
    std::vector<RecordItem> records(RecordIndexParser::MaxRecordType + 1);
    for (size_t type = 0; type < records.size(); ++type)
        records[type].Type = int(type);
    FindWidget<RecordPage>(window.get())->Model().SetRecords(std::move(records));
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
    {"MainWindow", MakeMainWindowWithRecords, {"TabControl/RecordPage/Container/TalkTimeLabel"}},
    {"SettingWindow", MakeSettingWindow, {}},
    {"EditRecordNoteWindow", MakeDialog<EditRecordNoteWindow>, {}},
    {"SelectChannelWindow", MakeDialog<SelectChannelWindow>, {}},
    {"EditUserWindow", MakeDialog<EditUserWindow>, {}},
    {"EditContactWindow", MakeDialog<EditContactWindow>, {}},
    {"RegisterDeviceWindow", MakeDialog<RegisterDeviceWindow>, {}},
    {"CallPopupWindow", MakeDialog<CallPopupWindow>, {}},
    {"RecordPopupWindow", MakeDialog<RecordPopupWindow>, {}},
    {"WaitWindow", MakeDialog<WaitWindow>, {}},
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

// Lays out every container from the window down, pages not shown included,
// as showing each of them would: a tab control lays out only the page it
// shows, so each is shown in turn, and the grids docked in them take the
// size they have on screen.
void LayOutAll(JWidget* widget)
{
    if (auto* container = dynamic_cast<JContainer*>(widget))
        container->Relayout();
    if (auto* tabs = dynamic_cast<JTabControl*>(widget)) {
        const int shown = tabs->SelectedIndex();
        for (int index = 0; index < tabs->Pages().Size(); ++index) {
            tabs->SetSelectedIndex(index);
            tabs->Relayout();
            LayOutAll(tabs->CurrentPage());
        }
        tabs->SetSelectedIndex(shown);
        tabs->Relayout();
    }
    for (JObject* child : widget->Children())
        if (child->IsWidget())
            LayOutAll(static_cast<JWidget*>(child));
}

// The display's scale for the windows made while it lives.
class DisplayScale
{
public:
    explicit DisplayScale(double scale) { setenv("PARLON_DISPLAY_SCALE", std::to_string(scale).c_str(), 1); }
    ~DisplayScale() { unsetenv("PARLON_DISPLAY_SCALE"); }
};

// At the scales a display gives most often; each window takes its scale
// from the display when it is made.
TEST_F(WindowTextsTest, EveryTextFitsInEachLanguageAndScale)
{
    for (double scale : {1.0, 1.5}) {
        const DisplayScale display(scale);
        for (const WindowTexts& entry : Windows) {
            std::unique_ptr<JWindow> window = entry.make();
            ASSERT_NE(window->Window(), nullptr);
            ASSERT_EQ(window->Window()->mScaleFactor, scale);
            for (int language : {Language::SimplifiedChinese, Language::TraditionalChinese, Language::English}) {
                SCOPED_TRACE(testing::Message() << entry.name << " in language " << language << " at " << scale);
                Language::Instance()->SetLanguage(language);
                LanguageApplier::Apply(window.get());
                LayOutAll(window.get());
                std::vector<std::string> problems = CheckTextsFit(window.get(), scale);
                EXPECT_TRUE(problems.empty()) << problems.size() << " texts do not fit:\n"
                                              << testing::PrintToString(problems);
            }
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

namespace {

// Two headers, the first in a column too narrow for it.
class TwoHeadersModel : public JGridListModel
{
public:
    int RowCount() const override { return 0; }
    int ColumnCount() const override { return 2; }
    int RowHeight() const override { return 20; }
    int ColumnHeaderHeight() const override { return 20; }
    int ColumnWidth(int column) const override { return column == 0 ? 30 : 300; }
    JVariant RowData(int, int) const override { return {}; }
    JVariant ColumnHeaderData(int) const override { return JVariant("Header text"); }
};

} // namespace

// The fit check itself: each kind of text too wide for its box is listed by
// its path, and what fits is not.
TEST_F(WindowTextsTest, FitCheckListsEveryTextTooWide)
{
    JWindow window;
    window.mName = "Fixture";
    // Clear of the window's own title and buttons.
    auto* panel = new JContainer(&window);
    panel->mName = "Panel";
    panel->SetGeometry({0, 40, 399, 399});
    auto named = [](auto* widget, const char* name, JRect rect) {
        widget->mName = name;
        widget->SetGeometry(rect);
        return widget;
    };
    named(new JLabel(panel), "Narrow", {0, 0, 19, 24})->SetText("A caption");
    named(new JLabel(panel), "Wide", {0, 30, 299, 54})->SetText("A caption");
    named(new JButton(panel), "Button", {0, 60, 29, 84})->SetText("Press here");
    named(new JCheckBox(panel), "Check", {0, 90, 299, 114})->SetText("Save password");
    named(new JTextBox(panel), "Box", {60, 90, 199, 114});
    named(new JCheckBox(panel), "Clear", {0, 120, 299, 144})->SetText("Save");
    named(new JTextBox(panel), "Far", {200, 120, 299, 144});
    auto* combo = named(new JComboBox(panel), "Combo", {0, 150, 99, 174});
    combo->SetItems({"Short", "A much longer item"});
    TwoHeadersModel model;
    named(new JGridList(panel), "Grid", {0, 180, 399, 299})->SetModel(&model);
    // The second column's header runs past the grid's right edge.
    named(new JGridList(panel), "NarrowGrid", {0, 300, 199, 349})->SetModel(&model);
    auto* menu = named(new JMenu(&window), "Menu", {0, 0, 9, 9});
    menu->AddItem(new JMenuItem);
    menu->Items()[0]->mText = "Channel settings";

    std::vector<std::string> listed;
    const std::vector<std::string> problems = CheckTextsFit(&window, 1.0);
    for (const std::string& problem : problems)
        listed.push_back(problem.substr(0, problem.find(':')));
    const std::vector<std::string> expected = {
        "Fixture/Panel/Narrow",
        "Fixture/Panel/Button",
        "Fixture/Panel/Check",
        "Fixture/Panel/Combo[A much longer item]",
        "Fixture/Panel/Grid#0",
        "Fixture/Panel/NarrowGrid#0",
        "Fixture/Panel/NarrowGrid#1",
        "Fixture/Menu[Channel settings]",
    };
    EXPECT_EQ(listed, expected) << testing::PrintToString(problems);
}

