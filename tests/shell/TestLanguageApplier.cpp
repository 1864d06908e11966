#include <app/common/Language.h>
#include <app/shell/LanguageApplier.h>

#include "support/LanguageGuard.h"
#include "support/OffscreenApplication.h"
#include "support/WorkingFolder.h"
#include "support/TestEnvironment.h"

#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JContainer.h>
#include <viewkit/JGridList.h>
#include <viewkit/JGridListModel.h>
#include <viewkit/JLabel.h>
#include <viewkit/JMenu.h>
#include <viewkit/JMenuItem.h>
#include <viewkit/JScrollContainer.h>
#include <viewkit/JWindow.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Keeps copies of the header texts it is given.
class HeaderModel : public JGridListModel
{
public:
    int RowCount() const override { return 0; }
    int ColumnCount() const override { return 3; }
    int RowHeight() const override { return 25; }
    int ColumnHeaderHeight() const override { return 30; }
    int ColumnWidth(int) const override { return 50; }
    JVariant RowData(int, int) const override { return {}; }
    JVariant ColumnHeaderData(int column) const override { return mHeaders.at(column).c_str(); }
    void SetColumnHeaderData(int column, const JVariant& value) override
    {
        mHeaders[column] = value.IsString() ? value.GetString() : "not a text";
    }

    std::map<int, std::string> mHeaders;
};

template <typename T> T* Named(JWidget* parent, const char* name)
{
    T* widget = new T(parent);
    widget->mName = name;
    return widget;
}

const char* const WindowBaseTexts = R"({
    "Words": {"Title": "unused"},
    "Arrays": {},
    "TestWindow": {
        "Text": "标题",
        "Combo": ["a", 1, "b"],
        "Empty": [],
        "Absent": "nobody has this name",
        "Panel": {"Text": "a container takes no text", "Label": "内层", "Button": "按钮"},
        "Scroll": {"Check": "滚动内容"},
        "Grid": ["列一", 2, "列三"],
        "Menu": ["菜单一", "菜单二", "菜单三"],
        "Twice": "第一个",
        "Holder": "a container takes no text",
        "ListToLabel": ["a label takes no list"],
        "NumberToLabel": 7
    },
    "OtherWindow": {"Text": "不是这个"}
})";

class LanguageApplierTest : public ::testing::Test
{
protected:
    LanguageApplierTest()
        : mFolder(MakeTestFolder("applier-" + std::to_string(++sCount)),
                  {{"简体中文.json", WindowBaseTexts},
                   {"English.json", R"({"Translations": {"标题": "Title", "内层": "Inner"},
                                        "Replacements": {"菜单": "Menu "}})"}})
    {
        mWindow.mName = "TestWindow";
        mCombo = Named<JComboBox>(&mWindow, "Combo");
        mEmpty = Named<JComboBox>(&mWindow, "Empty");
        auto* panel = Named<JContainer>(&mWindow, "Panel");
        mPanelLabel = Named<JLabel>(panel, "Label");
        mPanelButton = Named<JButton>(panel, "Button");
        auto* scroll = Named<JScrollContainer>(&mWindow, "Scroll");
        auto* content = new JContainer();
        scroll->SetScrollableContent(content);
        mScrolledCheck = Named<JCheckBox>(content, "Check");
        // The same name beside the container is not what the dictionary names.
        mBesideCheck = Named<JCheckBox>(&mWindow, "Check");
        mGrid = Named<JGridList>(&mWindow, "Grid");
        mGrid->SetModel(&mModel);
        mMenu = Named<JMenu>(&mWindow, "Menu");
        for (int i = 0; i < 2; ++i)
            mMenu->AddItem(new JMenuItem());
        mFirst = Named<JLabel>(&mWindow, "Twice");
        mSecond = Named<JLabel>(&mWindow, "Twice");
        mHolder = Named<JContainer>(&mWindow, "Holder");
        mListToLabel = Named<JLabel>(&mWindow, "ListToLabel");
        mNumberToLabel = Named<JLabel>(&mWindow, "NumberToLabel");
        for (JLabel* label : {mListToLabel, mNumberToLabel})
            label->SetText("kept");
    }

    ~LanguageApplierTest() override { mGrid->SetModel(nullptr); }

    static std::vector<std::string> Items(const JComboBox* combo)
    {
        std::vector<std::string> items;
        for (const JString& item : combo->Items())
            items.push_back(item.StdString());
        return items;
    }

    static inline int sCount = 0;
    LanguageGuard mLanguage;
    OffscreenApplication mApplication;
    WorkingFolder mFolder;
    HeaderModel mModel;
    JWindow mWindow;
    JComboBox* mCombo;
    JComboBox* mEmpty;
    JLabel* mPanelLabel;
    JButton* mPanelButton;
    JCheckBox* mScrolledCheck;
    JCheckBox* mBesideCheck;
    JGridList* mGrid;
    JMenu* mMenu;
    JLabel* mFirst;
    JLabel* mSecond;
    JContainer* mHolder;
    JLabel* mListToLabel;
    JLabel* mNumberToLabel;
};

} // namespace

// Every rule of the dictionary in one window, in the base language and in an
// overlay language.
TEST_F(LanguageApplierTest, AppliesTheWindowsDictionaryByObjectName)
{
    struct Case
    {
        int language;
        std::string title, inner, firstMenuItem;
    };
    const Case cases[] = {
        {Language::SimplifiedChinese, "标题", "内层", "菜单一"},
        {Language::English, "Title", "Inner", "Menu 一"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        Language language;
        language.SetLanguage(c.language);
        int selections = 0;
        auto counting = mCombo->mSelectedIndexChanged.Connect([&](int) { ++selections; });
        LanguageApplier::Apply(&mWindow, language);

        EXPECT_EQ(mWindow.Title(), c.title.c_str());
        // Non-text elements are skipped; with no selection the first item is
        // selected.
        EXPECT_EQ(Items(mCombo), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(mCombo->SelectedIndex(), 0);
        EXPECT_GE(selections, 1);
        EXPECT_TRUE(Items(mEmpty).empty());
        EXPECT_EQ(mEmpty->SelectedIndex(), -1);
        // Nested dictionaries; the absent child is skipped and the rest apply.
        EXPECT_EQ(mPanelLabel->Text(), c.inner.c_str());
        EXPECT_EQ(mPanelButton->Text(), "按钮");
        // A scroll container's names are those of its content's children.
        EXPECT_EQ(mScrolledCheck->Text(), "滚动内容");
        EXPECT_EQ(mBesideCheck->Text(), "");
        // Column headers go to the model, skipping what is no text.
        EXPECT_EQ(mModel.mHeaders, (std::map<int, std::string>{{0, "列一"}, {2, "列三"}}));
        // Menu items take the texts in order until either runs out.
        ASSERT_EQ(mMenu->Items().Size(), 2);
        EXPECT_EQ(mMenu->Items()[0]->mText, c.firstMenuItem.c_str());
        EXPECT_EQ(mMenu->Items()[1]->mText, c.language == Language::English ? "Menu 二" : "菜单二");
        // The first child of a name takes the text.
        EXPECT_EQ(mFirst->Text(), "第一个");
        EXPECT_EQ(mSecond->Text(), "");
        // Values a widget does not take leave it as it was.
        EXPECT_EQ(mListToLabel->Text(), "kept");
        EXPECT_EQ(mNumberToLabel->Text(), "kept");
        mCombo->mSelectedIndexChanged.Disconnect(counting);
    }
}

// A combo box refilled by a language change shows its first item again.
TEST_F(LanguageApplierTest, RefilledComboBoxSelectsItsFirstItem)
{
    Language language;
    language.SetLanguage(Language::SimplifiedChinese);
    LanguageApplier::Apply(&mWindow, language);
    mCombo->SetSelectedIndex(1);
    LanguageApplier::Apply(&mWindow, language);
    EXPECT_EQ(mCombo->SelectedIndex(), 0);
}

TEST_F(LanguageApplierTest, WindowWithoutDictionaryOrTextsIsLeftAlone)
{
    Language language;
    mWindow.SetTitle("own");
    // No language loaded yet: no texts at all.
    LanguageApplier::Apply(&mWindow, language);
    EXPECT_EQ(mWindow.Title(), "own");

    language.SetLanguage(Language::SimplifiedChinese);
    mWindow.mName = "NoSuchWindow";
    LanguageApplier::Apply(&mWindow, language);
    EXPECT_EQ(mWindow.Title(), "own");
    EXPECT_TRUE(mCombo->Items().IsEmpty());
}

// The one-argument form reads the program's language.
TEST_F(LanguageApplierTest, ProgramLanguageIsTheDefault)
{
    Language::Instance()->SetLanguage(Language::English);
    LanguageApplier::Apply(&mWindow);
    EXPECT_EQ(mWindow.Title(), "Title");
}
