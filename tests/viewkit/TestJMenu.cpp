/*
 * Tests JMenu, a popup list of JMenuItems, driven through FakeInputTest's simulated pointer,
 * keyboard and native window state. The MenuTest fixture makes an owner window and a menu on it,
 * and records each item that the menu reports through mItemClicked. Items are CountedItems, so the
 * live count in gLiveItems shows which items the menu deletes. The cases cover the size from
 * visible rows and padding, pointer hit testing, which clicks choose, hiding on Esc or
 * deactivation, placement inside the work area and hover painting. The last test repeats the
 * placement on a real offscreen SDL display.
 */
#include "FakeInput.h"

#include <corekit/JVector.h>
#include <viewkit/JMenu.h>

#include <SDL.h>

#include <cstdlib>

namespace {
// Raised by each CountedItem's constructor and lowered by its destructor, so it counts the items
// not yet deleted.
int gLiveItems = 0;

class CountedItem : public JMenuItem
{
public:
    explicit CountedItem(const char* text, bool visible = true, bool enabled = true)
    {
        mText = text;
        mVisible = visible;
        mEnabled = enabled;
        ++gLiveItems;
    }
    ~CountedItem() override { --gLiveItems; }
};

class MenuTest : public FakeInputTest
{
protected:
    void SetUp() override
    {
        // An application window, so that the popup is not the last window.
        mOwner.SetWindowFlags(JWindowFlagWindow);
        mMenu = new JMenu(&mOwner);
        // Runs on each choice; the check inside requires the menu to be hidden before it reports
        // the item.
        mMenu->mItemClicked.Connect([this](JMenuItem* item) {
            // The menu is already hidden when it reports the choice.
            EXPECT_FALSE(Native(mMenu)->mShown);
            mChosen.Append(item);
        });
    }
    // The menu deletes its items, so no item is freed here; a test that deletes the menu itself
    // sets mMenu to nullptr, and deleting a null pointer does nothing.
    void TearDown() override { delete mMenu; }

    // Adds the items in order and returns them, so items[k] is the k-th one added, whether visible
    // or not.
    JVector<JMenuItem*> AddItems(std::initializer_list<CountedItem*> items)
    {
        JVector<JMenuItem*> added;
        for (CountedItem* item : items) {
            mMenu->AddItem(item);
            added.Append(item);
        }
        return added;
    }

    JWidget mOwner;
    JMenu* mMenu = nullptr;
    JVector<JMenuItem*> mChosen;
};
} // namespace

TEST_F(MenuTest, SizeCountsVisibleRowsAndPadding)
{
    EXPECT_TRUE(Native(mMenu)->mPopup);
    EXPECT_TRUE(Native(mMenu)->mDrawShadow);
    EXPECT_FALSE(Native(mMenu)->mShown);
    JVector<JMenuItem*> items =
        AddItems({new CountedItem("Play"), new CountedItem("Save"), new CountedItem("Note")});
    mMenu->Show({300, 200});
    EXPECT_TRUE(Native(mMenu)->mShown);
    EXPECT_EQ(mMenu->Geometry().TopLeft(), (JPoint{300, 200}));
    // Three rows of 20 plus 10, which is 5 above the first row and 5 below the last; hiding one
    // row gives 50.
    EXPECT_EQ(mMenu->Height(), 70);
    items[1]->mVisible = false;
    mMenu->Show({300, 200});
    EXPECT_EQ(mMenu->Height(), 50);
    // The first two padding values add to the height, as 50 + 2 + 3 = 55 shows; the width is
    // raised to the minimum of 100.
    mMenu->SetPadding({2, 3, 5, 4});
    mMenu->SetMinimumSize({100, 0});
    mMenu->Show({300, 200});
    EXPECT_EQ(mMenu->Geometry().Size(), (JSize{100, 55}));
    EXPECT_EQ(Native(mMenu)->mGeometry.Size(), (JSize{100, 55}));
}

TEST_F(MenuTest, NoVisibleItemsGiveTenByTenAndChooseNothing)
{
    AddItems({new CountedItem("Hidden", false)});
    mMenu->SetPadding({1, 2, 3, 4});
    mMenu->Show({10, 10});
    // With no visible rows the content is 10 by 10, giving 10 + 1 + 2 = 13 high and 10 + 3 + 4 =
    // 17 wide, so the last two padding values go to the width.
    EXPECT_EQ(mMenu->Geometry().Size(), (JSize{17, 13}));
    // Points at the top, in the margin and near the bottom all hit no item, so no click chooses
    // anything and the menu stays open.
    for (int y : {0, 5, 12}) {
        Move(mMenu, {5, y});
        Click(mMenu, {5, y});
    }
    EXPECT_TRUE(mChosen.IsEmpty());
    EXPECT_TRUE(Native(mMenu)->mShown);
}

// Row k spans top padding + 5 + 20k to 20 more; the top margin belongs to the
// first visible item, anything below the last row to none.
TEST_F(MenuTest, PointerRowsSkipHiddenItems)
{
    JVector<JMenuItem*> items = AddItems({new CountedItem("A"), new CountedItem("B"), new CountedItem("C")});
    struct Case
    {
        int paddingTop;
        bool middleVisible;
        int y;
        int item;
    };
    // With padding 0, y 5-24 is row A, 25-44 is B and 45-64 is C. With B hidden, C moves up to
    // 25-44 and 45 is already past the last row. A top padding of 10 shifts each row by 10, so y
    // 35 begins B.
    const Case cases[] = {
        {0, true, 0, 0},   {0, true, 4, 0},   {0, true, 5, 0},    {0, true, 24, 0},  {0, true, 25, 1},
        {0, true, 44, 1},  {0, true, 45, 2},  {0, true, 64, 2},   {0, true, 65, -1}, {0, true, 69, -1},
        {0, false, 25, 2}, {0, false, 44, 2}, {0, false, 45, -1}, {10, true, 14, 0}, {10, true, 35, 1},
    };
    for (const Case& c : cases) {
        // The cases reuse one menu, so each sets the middle item's visibility and the padding and
        // shows the menu again before moving.
        items[1]->mVisible = c.middleVisible;
        mMenu->SetPadding({uint8_t(c.paddingTop), 0, 0, 0});
        mMenu->Show({0, 0});
        Move(mMenu, {20, c.y});
        EXPECT_EQ(mMenu->HoverItem(), c.item < 0 ? nullptr : items[c.item]) << c.y << " " << c.middleVisible;
    }
}

TEST_F(MenuTest, OnlyALeftReleaseOverAnEnabledItemChooses)
{
    JVector<JMenuItem*> items =
        AddItems({new CountedItem("A"), new CountedItem("B", true, false), new CountedItem("C")});
    mMenu->Show({100, 100});
    // y 30 lies in row B, which is disabled, so the left click there chooses nothing.
    Move(mMenu, {20, 30});
    Click(mMenu, {20, 30});
    Move(mMenu, {20, 50});
    // Right and middle releases over the enabled item C are ignored and leave the menu open.
    Click(mMenu, {20, 50}, JMouseButtonRight);
    Click(mMenu, {20, 50}, JMouseButtonMiddle);
    EXPECT_TRUE(mChosen.IsEmpty());
    EXPECT_TRUE(Native(mMenu)->mShown);
    Click(mMenu, {20, 50});
    EXPECT_EQ(mChosen, (JVector<JMenuItem*>{items[2]}));
    EXPECT_FALSE(Native(mMenu)->mShown);
    // Shown again, nothing is hovered until the pointer moves.
    mMenu->Show({100, 100});
    EXPECT_EQ(mMenu->HoverItem(), nullptr);
    Click(mMenu, {20, 50});
    EXPECT_EQ(mChosen.Size(), 1);
}

TEST_F(MenuTest, DeactivationHidesWithoutChoosing)
{
    AddItems({new CountedItem("A")});
    mMenu->Show({100, 100});
    Move(mMenu, {20, 10});
    // Losing activation hides the menu even with A hovered, and nothing is reported.
    Deactivate(mMenu);
    EXPECT_FALSE(Native(mMenu)->mShown);
    EXPECT_TRUE(mChosen.IsEmpty());
}

// Esc closes the open menu without choosing; the keyboard goes back to the
// widget that had it, also after a choice.
TEST_F(MenuTest, EscHidesWithoutChoosingAndTheKeyboardGoesBack)
{
    JVector<JMenuItem*> items = AddItems({new CountedItem("A"), new CountedItem("B")});
    auto* grid = new JWidget(&mOwner);
    JApplication::SetFocus(grid);
    mMenu->Show({100, 100});
    Move(mMenu, {20, 10});
    // Keys go to the owner; Left does not close the menu, while Esc does.
    Key(&mOwner, JKeyLeft);
    EXPECT_TRUE(Native(mMenu)->mShown);
    Key(&mOwner, JKeyEscape);
    EXPECT_FALSE(Native(mMenu)->mShown);
    EXPECT_TRUE(mChosen.IsEmpty());
    // The focus goes back to the grid that had it before Show, after Esc and also after a choice.
    EXPECT_EQ(JApplication::FocusWidget(), grid);
    mMenu->Show({100, 100});
    Move(mMenu, {20, 30});
    Click(mMenu, {20, 30});
    EXPECT_EQ(mChosen, (JVector<JMenuItem*>{items[1]}));
    EXPECT_EQ(JApplication::FocusWidget(), grid);
}

TEST_F(MenuTest, AChoiceEndsTheMenusOwnLoop)
{
    JVector<JMenuItem*> items = AddItems({new CountedItem("A"), new CountedItem("B")});
    mFake.mIdleLimit = 200;
    mFake.Run([&] { mMenu->Show({100, 100}); });
    mFake.Tick();
    mFake.Run([&] {
        Move(mMenu, {20, 30});
        Click(mMenu, {20, 30});
    });
    // Exec runs the menu's own loop while the scripted steps play; the test requires the loop to
    // end through the choice of B before the fake's watchdog fires.
    JApplication::Exec(mMenu);
    EXPECT_FALSE(mFake.mWatchdogFired);
    EXPECT_EQ(mChosen, (JVector<JMenuItem*>{items[1]}));
}

TEST_F(MenuTest, TheMenuOwnsItsItems)
{
    auto* kept = new CountedItem("Kept");
    AddItems({new CountedItem("A"), kept, new CountedItem("B")});
    // kept is now in the list twice; RemoveItem takes both entries and does not delete it, which
    // leaves two items and three live ones.
    mMenu->AddItem(kept);
    mMenu->RemoveItem(kept);
    EXPECT_EQ(mMenu->Items().Size(), 2);
    EXPECT_EQ(gLiveItems, 3);
    // An item added twice is deleted once.
    auto* twice = new CountedItem("Twice");
    mMenu->AddItem(twice);
    mMenu->AddItem(twice);
    // Deleting the menu frees A, B and twice, the last only once although it was listed twice, so
    // only kept stays alive.
    delete mMenu;
    mMenu = nullptr;
    EXPECT_EQ(gLiveItems, 1);
    delete kept;
    EXPECT_EQ(gLiveItems, 0);
}

// Near a screen edge the menu moves back inside the work area.
TEST_F(MenuTest, StaysInsideTheWorkArea)
{
    AddItems({new CountedItem("A"), new CountedItem("B")});
    mMenu->SetMinimumSize({100, 0});
    // Right and bottom are inclusive, so a 100 by 50 menu shown at (3150, 1000) moves to 3199 -
    // 100 + 1 = 3100 and 1023 - 50 + 1 = 974; a point above and left of the area is pulled to its
    // top-left corner.
    mFake.mWorkArea = {1920, 0, 3199, 1023};
    struct Case
    {
        JPoint at;
        JPoint placed;
    };
    const Case cases[] = {
        {{2500, 500}, {2500, 500}},
        {{3150, 1000}, {3100, 974}},
        {{1900, -20}, {1920, 0}},
        {{3199, 1023}, {3100, 974}},
    };
    for (const Case& c : cases) {
        mMenu->Show(c.at);
        EXPECT_EQ(mMenu->Geometry().TopLeft(), c.placed) << c.at.x << "," << c.at.y;
        EXPECT_EQ(Native(mMenu)->mGeometry.TopLeft(), c.placed);
    }
}

TEST_F(MenuTest, PaintsTheHoveredEnabledRowOnly)
{
    AddItems({new CountedItem("A"), new CountedItem("B"), new CountedItem("C", true, false)});
    mMenu->SetMinimumSize({100, 0});
    mMenu->SetBackColor(0xFFFFFFFF);
    mMenu->SetItemBackColorHovering(0xFF0000FF);
    mMenu->Show({0, 0});
    // The native frame buffer is 100 pixels wide, matching the minimum width, so a pixel is at y *
    // 100 + x.
    auto pixel = [&](int x, int y) { return Native(mMenu)->mFrameBuffer[y * 100 + x]; };
    Move(mMenu, {20, 30});
    mMenu->RequestUpdate(mMenu->LocalRect(), true);
    // Hovering B fills its row, y 25-44, from x 5 to 94 only; the pixels just outside each edge
    // keep the background.
    EXPECT_EQ(pixel(5, 25), 0xFF0000FFu);
    EXPECT_EQ(pixel(94, 44), 0xFF0000FFu);
    EXPECT_EQ(pixel(4, 25), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(95, 44), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(50, 24), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(50, 45), 0xFFFFFFFFu);
    Move(mMenu, {20, 50});
    mMenu->RequestUpdate(mMenu->LocalRect(), true);
    // Over the disabled C nothing is filled, and B's row is back to the background once the
    // pointer has left it.
    EXPECT_EQ(pixel(5, 50), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(5, 30), 0xFFFFFFFFu);
}

// The work area comes from SDL's usable display bounds.
TEST(MenuOnSdl, OpensInsideTheDisplay)
{
    // Set before JApplication is built, so SDL uses the offscreen video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    JApplication application;
    JWidget owner;
    owner.SetWindowFlags(JWindowFlagWindow);
    {
        JMenu menu(&owner);
        auto* item = new JMenuItem;
        item->mText = "Item";
        menu.AddItem(item);
        menu.SetMinimumSize({100, 0});
        SDL_Rect area;
        ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &area), 0);
        // Shown far past the display's bottom-right corner, the menu must end on the last usable
        // pixel in both directions.
        menu.Show({area.x + area.w + 500, area.y + area.h + 500});
        EXPECT_EQ(menu.Geometry().right, area.x + area.w - 1);
        EXPECT_EQ(menu.Geometry().bottom, area.y + area.h - 1);
    }
}
