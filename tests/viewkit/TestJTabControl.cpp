/*
 * Checks JTabControl: where its tab bar and pages go for each dock, how selection is bounded and
 * signalled, how pages are added and inserted, clicks on tabs, and how tab buttons follow the page
 * state. The fixture fills the InputDriver's 640 x 480 window with the control and records each
 * index the control emits. Geometry is only checked after Layout runs the queued relayouts.
 * AddPages clears the emissions, so the automatic selection of the first page is not counted.
 */
#include "InputDriver.h"

#include <viewkit/JImageButton.h>
#include <viewkit/JTabControl.h>
#include <viewkit/JTabPage.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A tab control filling the 640 x 480 window.
class TabControlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mControl = new JTabControl(mDriver.Window());
        mControl->SetGeometry({0, 0, 639, 479});
        mControl->mSelectedIndexChanged.Connect([this](int index) { mEmitted.push_back(index); });
    }

    // Returns the last page added, or nullptr when count is 0.
    JTabPage* AddPages(int count)
    {
        JTabPage* last = nullptr;
        for (int i = 0; i < count; ++i) {
            last = new JTabPage(JTabPage::WithTabButton);
            mControl->AddPage(last);
        }
        mEmitted.clear();
        return last;
    }
    JTabPage* Page(int index) const { return mControl->Pages()[index]; }
    // Runs the relayouts the changes queued.
    void Layout() { mControl->Relayout(); }

    InputDriver mDriver;
    JTabControl* mControl = nullptr;
    std::vector<int> mEmitted;
};

TEST_F(TabControlTest, LeftBarStacksTheButtonsAndThePageFillsTheRest)
{
    // The left bar is as wide as the button width. The buttons stack 90 pixels apart, so button i
    // starts at y = i × 90.
    mControl->SetTabBarDock(JDockLeft);
    mControl->SetTabBarSize({120, 90});
    AddPages(3);
    Layout();
    EXPECT_EQ(mControl->TabBar()->Geometry(), (JRect{0, 0, 119, 479}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Page(i)->TabButton()->Geometry(), (JRect{0, i * 90, 119, i * 90 + 89}));
    EXPECT_EQ(Page(0)->Geometry(), (JRect{120, 0, 639, 479}));
}

TEST_F(TabControlTest, TopBarPlacesTheButtonsLeftToRight)
{
    // Without SetTabBarDock the bar lies on top. The 80-pixel buttons run left to right, and the
    // page starts below the 30-pixel bar.
    mControl->SetTabBarSize({80, 30});
    AddPages(2);
    Layout();
    EXPECT_EQ(mControl->TabBar()->Geometry(), (JRect{0, 0, 639, 29}));
    EXPECT_EQ(Page(1)->TabButton()->Geometry(), (JRect{80, 0, 159, 29}));
    EXPECT_EQ(Page(0)->Geometry(), (JRect{0, 30, 639, 479}));
}

TEST_F(TabControlTest, BarHasNoExtentUntilTheButtonSizeIsSet)
{
    AddPages(2);
    Layout();
    // Without a button size the bar is 0 high and the page fills the whole control.
    EXPECT_EQ(mControl->TabBar()->Height(), 0);
    EXPECT_EQ(Page(1)->TabButton()->Width(), 0);
    EXPECT_EQ(Page(0)->Geometry(), (JRect{0, 0, 639, 479}));
}

TEST_F(TabControlTest, SelectionIsLimitedToThePages)
{
    struct Case
    {
        int from;
        int requested;
        int selected;
        std::vector<int> emitted;
    };
    // The cases show that indexes below 0 select page 0 and indexes past the end select the last
    // page. Selecting the page already shown emits nothing.
    const Case cases[] = {
        {1, -1, 0, {0}}, {0, -1, 0, {}}, {0, -7, 0, {}}, {1, 99, 2, {2}}, {2, 2, 2, {}}, {0, 1, 1, {1}},
    };
    AddPages(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.requested);
        // Each case starts from its from index, and the emissions of that step are cleared.
        mControl->SetSelectedIndex(c.from);
        mEmitted.clear();
        mControl->SetSelectedIndex(c.requested);
        EXPECT_EQ(mControl->SelectedIndex(), c.selected);
        EXPECT_EQ(mEmitted, c.emitted);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Page(i)->Visible(false), i == c.selected);
        EXPECT_EQ(mControl->CurrentPage(), Page(c.selected));
    }
}

TEST_F(TabControlTest, EmptyControlSelectsNothing)
{
    // With no pages the index stays −1 for any request.
    mControl->SetSelectedIndex(-1);
    mControl->SetSelectedIndex(3);
    EXPECT_EQ(mControl->SelectedIndex(), -1);
    EXPECT_EQ(mControl->CurrentPage(), nullptr);
    EXPECT_TRUE(mEmitted.empty());
}

TEST_F(TabControlTest, FirstPageAddedIsSelected)
{
    mControl->AddPage(new JTabPage(JTabPage::WithTabButton));
    EXPECT_EQ(mEmitted, std::vector<int>{0});
    EXPECT_TRUE(Page(0)->Selected());
    mControl->AddPage(new JTabPage(JTabPage::WithTabButton));
    // An index past the end is accepted. The count becomes 3, the selection stays 0, and nothing
    // more is emitted.
    mControl->InsertPage(99, new JTabPage(JTabPage::WithoutTabButton));
    EXPECT_EQ(mEmitted, std::vector<int>{0});
    EXPECT_EQ(mControl->SelectedIndex(), 0);
    EXPECT_FALSE(Page(1)->Selected());
    EXPECT_EQ(mControl->Pages().Size(), 3);
}

TEST_F(TabControlTest, ClickingATabSelectsItsPage)
{
    mControl->SetTabBarSize({100, 40});
    AddPages(3);
    Layout();
    // With 100-pixel buttons, x = 250 falls in the third button (200 to 299). x = 210 also falls
    // there.
    mDriver.Click(250, 20);
    EXPECT_EQ(mControl->SelectedIndex(), 2);
    EXPECT_EQ(mEmitted, std::vector<int>{2});
    // The tab of the page already shown changes nothing.
    mDriver.Click(210, 5);
    EXPECT_EQ(mEmitted, std::vector<int>{2});
}

TEST_F(TabControlTest, PageInsertedBeforeTheShownOneKeepsItShown)
{
    mControl->SetTabBarSize({100, 40});
    JTabPage* shown = AddPages(2);
    mControl->SetSelectedIndex(1);
    mEmitted.clear();
    auto* inserted = new JTabPage(JTabPage::WithTabButton);
    // Inserting before the shown page moves its index from 1 to 2 without a signal.
    mControl->InsertPage(0, inserted);
    EXPECT_EQ(mControl->SelectedIndex(), 2);
    EXPECT_EQ(mControl->CurrentPage(), shown);
    EXPECT_TRUE(mEmitted.empty());

    Layout();
    // x = 50 is now in the inserted page's button, the first one.
    mDriver.Click(50, 20);
    EXPECT_EQ(mControl->CurrentPage(), inserted);
    EXPECT_EQ(mEmitted, std::vector<int>{0});
}

TEST_F(TabControlTest, TabLooksFollowThePageState)
{
    AddPages(2);
    JTabPage* hidden = Page(1);
    JImageButton* button = hidden->TabButton();
    // Page 1 is not selected, so its normal colours reach the button at once.
    hidden->SetTabButtonBackColorNormal(0xFF111111);
    hidden->SetTabButtonForeColorNormal(0xFF222222);
    EXPECT_EQ(button->BackColor(), 0xFF111111u);
    EXPECT_EQ(button->ForeColor(), 0xFF222222u);

    // The selected look of a hidden page waits until it is selected.
    const JImage normal("tests/viewkit/data/images/grey8.png");
    const JImage selected("tests/viewkit/data/images/palette4.png");
    ASSERT_FALSE(normal.IsEmpty());
    ASSERT_FALSE(selected.IsEmpty());
    hidden->SetTabButtonImageNormal(normal);
    hidden->SetTabButtonImageSelected(selected);
    hidden->SetTabButtonBackColorSelected(0xFFAA0000);
    hidden->SetTabButtonBorderColorSelected(0xFF00AA00);
    EXPECT_EQ(button->BackColor(), 0xFF111111u);
    EXPECT_EQ(button->ImageNormal().Pixel(), normal.Pixel());
    mControl->SetSelectedIndex(1);
    EXPECT_EQ(button->BackColor(), 0xFFAA0000u);
    EXPECT_EQ(button->BorderColor(), 0xFF00AA00u);
    // No selected foreground colour was set, and the button shows 0.
    EXPECT_EQ(button->ForeColor(), 0u);
    EXPECT_EQ(button->ImageNormal().Pixel(), selected.Pixel());

    // A change of the shown state's look goes to the button at once.
    hidden->SetTabButtonForeColorSelected(0xFF333333);
    EXPECT_EQ(button->ForeColor(), 0xFF333333u);
    mControl->SetSelectedIndex(0);
    // Selecting page 0 gives page 1's button its normal colours and image again.
    EXPECT_EQ(button->ForeColor(), 0xFF222222u);
    EXPECT_EQ(button->ImageNormal().Pixel(), normal.Pixel());
}

TEST_F(TabControlTest, PageWithoutAControlFreesItsButton)
{
    // Leak checking in the sanitizer build sees a button left behind.
    delete new JTabPage(JTabPage::WithTabButton);
    // A page without a tab button has none, and it is hidden while no control selects it.
    JTabPage page(JTabPage::WithoutTabButton);
    EXPECT_EQ(page.TabButton(), nullptr);
    EXPECT_FALSE(page.Visible(false));
}

} // namespace
