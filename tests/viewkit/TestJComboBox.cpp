#include "FakeInput.h"

#include <corekit/JTextList.h>
#include <corekit/JVector.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JFontMetrics.h>
#include <viewkit/JScrollBar.h>
#include <viewkit/JScrollContainer.h>

#include "support/AllocationWatch.h"

#include <string>
#include <vector>

namespace {
JVector<JString> Texts(int count)
{
    JVector<JString> texts;
    for (int index = 0; index < count; ++index)
        texts.Append(JString::Format("Item %d", index));
    return texts;
}

class ComboBoxTest : public FakeInputTest
{
protected:
    void SetUp() override
    {
        mWindow.SetWindowFlags(JWindowFlagWindow);
        mWindow.SetGeometry({200, 100, 599, 399});
        mWindow.SetVisible(true);
        mCombo = new JComboBox(&mWindow);
        mCombo->SetGeometry({20, 30, 139, 54});
        mCombo->SetBorder({1, 1, 1, 1});
        mCombo->mSelectedIndexChanged.Connect([this](int index) {
            // A choice closes the list before it is reported.
            EXPECT_FALSE(Popup()->Visible(false));
            mEmitted.Append(index);
        });
    }

    JScrollContainer* Popup() const { return mCombo->DropDown(); }
    // Posted relayouts done and windows repainted.
    void Settle()
    {
        mFake.Tick(2);
        mFake.PostQuit();
        JApplication::Exec(&mWindow);
    }
    // The popup's layout is posted when it shows, and done at the next tick.
    void Open()
    {
        const JRect& box = mCombo->Geometry();
        Click(&mWindow, {(box.left + box.right) / 2, (box.top + box.bottom) / 2});
        ASSERT_TRUE(Popup()->Visible(false));
        Settle();
    }
    // A point of the list content, given to the popup's window as the pointer
    // over it would be.
    JPoint InPopup(int x, int y) const
    {
        JWidget* content = mCombo->DropDownContent();
        JPoint global = content->MapToGlobal({x, y});
        return Popup()->MapFromGlobal(global);
    }

    JWidget mWindow;
    JComboBox* mCombo = nullptr;
    JVector<int> mEmitted;
};
} // namespace

TEST_F(ComboBoxTest, ClickOnABoxWithoutItemsOpensNothing)
{
    EXPECT_TRUE(Native(Popup())->mPopup);
    Click(&mWindow, {50, 40});
    EXPECT_FALSE(Popup()->Visible(false));
    EXPECT_EQ(JApplication::CapturedWidget(), nullptr);
}

// The popup lies on the box's bottom border, as wide as the box, as high as
// the list plus the box's borders, at most 200.
TEST_F(ComboBoxTest, PopupHeights)
{
    struct Case
    {
        int items;
        int itemHeight;
        int contentHeight;
        int popupHeight;
    };
    const Case cases[] = {{10, 20, 210, 200}, {3, 20, 70, 72}, {1, 30, 40, 42}, {9, 21, 199, 200}};
    for (const Case& c : cases) {
        mCombo->SetItems(Texts(c.items));
        mCombo->SetItemHeight(c.itemHeight);
        EXPECT_EQ(mCombo->DropDownContent()->Height(), c.contentHeight) << c.items;
        Open();
        EXPECT_EQ(Popup()->Geometry(), (JRect{220, 154, 339, 154 + c.popupHeight - 1})) << c.items;
        EXPECT_EQ(Native(Popup())->mGeometry, Popup()->Geometry());
        EXPECT_TRUE(Native(Popup())->mShown);
        EXPECT_EQ(JApplication::CapturedWidget(), Popup());
        EXPECT_EQ(Popup()->BackColor(), mCombo->BackColor());
        // A second click anywhere closes it: the popup holds the mouse.
        Click(&mWindow, {50, 40});
        EXPECT_FALSE(Popup()->Visible(false));
        EXPECT_EQ(JApplication::CapturedWidget(), nullptr);
    }
    EXPECT_TRUE(mEmitted.IsEmpty());
    // A height of 0 or less is ignored: rows are found by dividing by it.
    mCombo->SetItemHeight(0);
    mCombo->SetItemHeight(-5);
    EXPECT_EQ(mCombo->ItemHeight(), 21);
    EXPECT_EQ(Popup()->VerticalScrollBar()->SingleStep(), 21);
}

// Row i spans 5 + 20i to 20 more; the 5-pixel top margin counts as row 0 and
// below the last row the hovered row stays as it was.
TEST_F(ComboBoxTest, RowHitTests)
{
    mCombo->SetItems(Texts(3));
    Open();
    struct Case
    {
        int y;
        int hover;
    };
    const Case cases[] = {{3, 0}, {25, 1}, {0, 0}, {44, 1}, {45, 2}, {64, 2}, {66, 2}, {24, 0}, {69, 0}};
    for (const Case& c : cases) {
        Move(Popup(), InPopup(30, c.y));
        EXPECT_EQ(mCombo->HoverIndex(), c.hover) << c.y;
    }
    // Leaving the list clears the row; opening again starts with none.
    Move(Popup(), {-20, -20});
    EXPECT_EQ(mCombo->HoverIndex(), -1);
    Move(Popup(), InPopup(30, 30));
    Click(&mWindow, {50, 40});
    Open();
    EXPECT_EQ(mCombo->HoverIndex(), -1);
}

TEST_F(ComboBoxTest, ClickingARowClosesTheListThenSelects)
{
    mCombo->SetItems(Texts(3));
    Open();
    Move(Popup(), InPopup(30, 30));
    Click(Popup(), InPopup(30, 30), JMouseButtonRight);
    EXPECT_TRUE(Popup()->Visible(false));
    Click(Popup(), InPopup(30, 30));
    EXPECT_FALSE(Popup()->Visible(false));
    EXPECT_EQ(JApplication::CapturedWidget(), nullptr);
    EXPECT_EQ(mCombo->SelectedIndex(), 1);
    EXPECT_EQ(mCombo->SelectedText(), "Item 1");
    // The entry already selected closes the list and emits nothing.
    Open();
    Move(Popup(), InPopup(30, 40));
    Click(Popup(), InPopup(30, 40));
    EXPECT_FALSE(Popup()->Visible(false));
    EXPECT_EQ(mEmitted, (JVector<int>{1}));
}

TEST_F(ComboBoxTest, PressOutsideOrLostActivationClosesWithoutChoosing)
{
    mCombo->SetItems(Texts(3));
    Open();
    Move(Popup(), InPopup(30, 30));
    Press(&mWindow, {300, 250});
    EXPECT_FALSE(Popup()->Visible(false));
    EXPECT_EQ(JApplication::CapturedWidget(), nullptr);
    Release(&mWindow, {300, 250});

    Open();
    Move(Popup(), InPopup(30, 30));
    Deactivate(Popup());
    EXPECT_FALSE(Popup()->Visible(false));
    EXPECT_FALSE(Native(Popup())->mShown);
    EXPECT_EQ(JApplication::CapturedWidget(), nullptr);
    EXPECT_TRUE(mEmitted.IsEmpty());
    EXPECT_EQ(mCombo->SelectedIndex(), -1);
}

// Esc closes an open list without choosing, wherever the key arrives: the
// open list has the keyboard and gives it back to the widget that had it,
// however it closes.
TEST_F(ComboBoxTest, EscClosesTheListAndTheKeyboardGoesBack)
{
    mCombo->SetItems(Texts(3));
    auto* editor = new JWidget(&mWindow);
    for (const bool byEsc : {true, false}) {
        SCOPED_TRACE(byEsc ? "Esc" : "deactivation");
        JApplication::SetFocus(editor);
        Open();
        Move(Popup(), InPopup(30, 30));
        Key(&mWindow, JKeyA);
        EXPECT_TRUE(Popup()->Visible(false));
        if (byEsc)
            Key(&mWindow, JKeyEscape);
        else
            Deactivate(Popup());
        EXPECT_FALSE(Popup()->Visible(false));
        EXPECT_EQ(JApplication::CapturedWidget(), nullptr);
        EXPECT_EQ(JApplication::FocusWidget(), editor);
    }
    EXPECT_TRUE(mEmitted.IsEmpty());
    EXPECT_EQ(mCombo->SelectedIndex(), -1);
}

// One notch scrolls one item, whatever the item height.
TEST_F(ComboBoxTest, WheelScrollsALongListOnly)
{
    // The default height first, then one set.
    for (int itemHeight : {20, 25}) {
        if (itemHeight != mCombo->ItemHeight())
            mCombo->SetItemHeight(itemHeight);
        mCombo->SetItems(Texts(20));
        JScrollBar* bar = Popup()->VerticalScrollBar();
        bar->SetValue(0);
        Open();
        ASSERT_TRUE(bar->Visible(false));
        EXPECT_EQ(bar->Maximum(), 20 * itemHeight + 10 - 198);
        Wheel(Popup(), InPopup(30, 30), -1);
        EXPECT_EQ(bar->Value(), itemHeight);
        EXPECT_EQ(mCombo->DropDownContent()->Geometry().top, -itemHeight);
        Wheel(Popup(), InPopup(30, 30 + itemHeight), -2);
        EXPECT_EQ(bar->Value(), 3 * itemHeight);
        Wheel(Popup(), InPopup(30, 30 + 3 * itemHeight), 1);
        EXPECT_EQ(bar->Value(), 2 * itemHeight);
        Click(&mWindow, {50, 40});
    }

    mCombo->SetItems(Texts(3));
    Open();
    EXPECT_FALSE(Popup()->VerticalScrollBar()->Visible(false));
    Wheel(Popup(), InPopup(30, 30), -1);
    EXPECT_TRUE(Popup()->Visible(false));
}

// The pointer stays still while the rows move under it: after each notch the
// hovered row is the one under the pointer, and a click chooses it.
TEST_F(ComboBoxTest, AfterTheWheelTheRowUnderThePointerIsHoveredAndChosen)
{
    struct Case
    {
        JVector<int> notches;
        int row;
    };
    // The pointer rests 30 pixels into the list, on row 1; rows are 20 high.
    const Case cases[] = {{{-1}, 2}, {{-1, -1, -1}, 4}, {{-3, 1}, 3}, {{1}, 1}};
    for (const Case& c : cases) {
        mCombo->SetItems(Texts(20));
        mCombo->SetSelectedIndex(-1);
        Popup()->VerticalScrollBar()->SetValue(0);
        Open();
        const JPoint pointer = InPopup(30, 30);
        Move(Popup(), pointer);
        ASSERT_EQ(mCombo->HoverIndex(), 1);
        for (int notch : c.notches)
            Wheel(Popup(), pointer, notch);
        EXPECT_EQ(mCombo->HoverIndex(), c.row) << c.row;
        Click(Popup(), pointer);
        EXPECT_FALSE(Popup()->Visible(false));
        EXPECT_EQ(mCombo->SelectedIndex(), c.row);
    }
    // A click on a row chooses it even when no move came first.
    Open();
    Click(Popup(), InPopup(30, 70));
    EXPECT_EQ(mCombo->SelectedIndex(), 3);
}

// The list stays inside the work area of the screen: below the box when it
// fits, above it when only that side has room, else shortened on the side
// with more room.
TEST_F(ComboBoxTest, ListStaysInsideTheWorkArea)
{
    // The box lies at screen y 350 to 374 (x 220 to 339), with 1-pixel
    // borders; the list of nine items wants 192 pixels.
    mCombo->SetGeometry({20, 250, 139, 274});
    mCombo->SetItems(Texts(9));
    struct Case
    {
        const char* name;
        JRect workArea;
        JRect list;
    };
    const Case cases[] = {
        {"below", {0, 0, 1919, 1039}, {220, 374, 339, 565}},
        {"just fits below", {0, 0, 1919, 565}, {220, 374, 339, 565}},
        {"above", {0, 0, 1919, 564}, {220, 159, 339, 350}},
        {"just fits above", {0, 159, 1919, 500}, {220, 159, 339, 350}},
        {"shortened below", {0, 250, 1919, 500}, {220, 374, 339, 500}},
        {"shortened above", {0, 250, 1919, 460}, {220, 250, 339, 350}},
        {"moved left", {0, 0, 299, 1039}, {180, 374, 299, 565}},
        {"moved right", {230, 0, 1919, 1039}, {230, 374, 349, 565}},
    };
    for (const Case& c : cases) {
        mFake.mWorkArea = c.workArea;
        Open();
        EXPECT_EQ(Popup()->Geometry(), c.list) << c.name;
        // A shortened list scrolls.
        EXPECT_EQ(Popup()->VerticalScrollBar()->Visible(false), c.list.Height() < 192) << c.name;
        Click(&mWindow, {50, 260});
    }
}

TEST_F(ComboBoxTest, SelectionByTheProgram)
{
    mCombo->SetItems(Texts(5));
    mCombo->SetSelectedIndex(5);
    EXPECT_EQ(mCombo->SelectedIndex(), -1);
    mCombo->SetSelectedIndex(-7);
    EXPECT_EQ(mCombo->SelectedIndex(), -7);
    EXPECT_EQ(mCombo->SelectedText(), "");
    mCombo->SetSelectedIndex(-1);
    mCombo->SetSelectedIndex(2);
    mCombo->SetSelectedIndex(2);
    EXPECT_EQ(mEmitted, (JVector<int>{-7, -1, 2}));
}

TEST_F(ComboBoxTest, ListOperationsNeverShiftTheSelection)
{
    struct Case
    {
        const char* name;
        int selected;
        std::function<void(JComboBox*)> operation;
        int selectedAfter;
        JString textAfter;
        JVector<int> emitted;
    };
    const Case cases[] = {
        {"remove selected", 2, [](JComboBox* c) { c->RemoveItem(2); }, -1, "", {-1}},
        {"remove before", 2, [](JComboBox* c) { c->RemoveItem(0); }, 2, "Item 3", {}},
        {"remove last", 4, [](JComboBox* c) { c->RemoveItem(3); }, 4, "", {}},
        {"remove out of range", 1, [](JComboBox* c) { c->RemoveItem(5); }, 1, "Item 1", {}},
        {"insert before", 2, [](JComboBox* c) { c->InsertItem(0, "New"); }, 2, "Item 1", {}},
        {"insert at", 2, [](JComboBox* c) { c->InsertItem(2, "New"); }, 2, "New", {}},
        {"append by insert", 2, [](JComboBox* c) { c->InsertItem(5, "New"); }, 2, "Item 2", {}},
        {"insert past the end", 2, [](JComboBox* c) { c->InsertItem(6, "New"); }, 2, "Item 2", {}},
        {"rename", 2, [](JComboBox* c) { c->SetItemText(2, "Two"); }, 2, "Two", {}},
        {"fewer items", 3, [](JComboBox* c) { c->SetItems(Texts(2)); }, 3, "", {}},
        {"clear", 3, [](JComboBox* c) { c->Clear(); }, -1, "", {-1}},
        {"clear without selection", -1, [](JComboBox* c) { c->Clear(); }, -1, "", {}},
    };
    for (const Case& c : cases) {
        mCombo->SetItems(Texts(5));
        mCombo->SetSelectedIndex(c.selected);
        mEmitted.Clear();
        c.operation(mCombo);
        EXPECT_EQ(mCombo->SelectedIndex(), c.selectedAfter) << c.name;
        EXPECT_EQ(mCombo->SelectedText(), c.textAfter) << c.name;
        EXPECT_EQ(mEmitted, c.emitted) << c.name;
    }
    // An empty box with a selection of 3 left by SetItems: Clear changes nothing.
    mCombo->SetItems(Texts(5));
    mCombo->SetSelectedIndex(3);
    mCombo->SetItems({});
    mEmitted.Clear();
    mCombo->Clear();
    EXPECT_EQ(mCombo->SelectedIndex(), 3);
    EXPECT_TRUE(mEmitted.IsEmpty());
    // A later valid selection works normally.
    mCombo->AddItem("Only");
    mCombo->SetSelectedIndex(0);
    EXPECT_EQ(mCombo->SelectedText(), "Only");
    EXPECT_EQ(mEmitted, (JVector<int>{0}));
}

TEST_F(ComboBoxTest, ArrowIsBlackOrGreyUntilColoured)
{
    auto arrowHas = [&](uint32_t colour) {
        mWindow.RequestUpdate(mWindow.LocalRect(), true);
        // The arrow's 11 x 9 cell, in window coordinates.
        int left = 20 + 119 - 1 - 18;
        int top = 30 + (24 - 8) / 2;
        for (int y = top; y < top + 9; ++y)
            for (int x = left; x < left + 11; ++x)
                if (Native(&mWindow)->mFrameBuffer[y * 400 + x] == colour)
                    return true;
        return false;
    };
    EXPECT_TRUE(arrowHas(0xFF000000));
    mCombo->SetEnabled(false);
    EXPECT_TRUE(arrowHas(0xFF808080));
    mCombo->SetDropDownArrowColorDisabled(0xFF00FF00);
    EXPECT_TRUE(arrowHas(0xFF00FF00));
    mCombo->SetEnabled(true);
    mCombo->SetDropDownArrowColorNormal(0xFFFF0000);
    EXPECT_TRUE(arrowHas(0xFFFF0000));
}

TEST_F(ComboBoxTest, HoveringBorderOnlyWhileTheListIsClosed)
{
    mCombo->SetItems(Texts(2));
    mCombo->SetBorderColor(0xFF0000FF);
    mCombo->SetBorderColorHovering(0xFFFF0000);
    auto border = [&] {
        mWindow.RequestUpdate(mWindow.LocalRect(), true);
        return Native(&mWindow)->mFrameBuffer[30 * 400 + 60];
    };
    EXPECT_EQ(border(), 0xFF0000FFu);
    Move(&mWindow, {50, 40});
    EXPECT_EQ(border(), 0xFFFF0000u);
    Open();
    EXPECT_EQ(border(), 0xFF0000FFu);
}

TEST_F(ComboBoxTest, PaintsTheHoveredRow)
{
    mCombo->SetItems(Texts(3));
    mCombo->SetItemBackColorHovering(0xFF00FF00);
    Open();
    Move(Popup(), InPopup(30, 30));
    Settle();
    auto pixel = [&](int x, int y) {
        JPoint at = InPopup(x, y);
        return Native(Popup())->mFrameBuffer[at.y * Popup()->Width() + at.x];
    };
    int right = mCombo->DropDownContent()->Width() - 1;
    EXPECT_EQ(pixel(5, 25), 0xFF00FF00u);
    EXPECT_EQ(pixel(right - 5, 44), 0xFF00FF00u);
    EXPECT_EQ(pixel(4, 25), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(right - 4, 44), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(20, 24), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(20, 45), 0xFFFFFFFFu);
}

// Boxes given one long list share it: filling forty of them copies nothing
// and measures nothing, whatever the list holds. The list is measured as
// it comes into view: its width is the widest item shown so far.
TEST_F(ComboBoxTest, BoxesShareOneListAndMeasureWhatComesIntoView)
{
    JVector<JString> names;
    for (int index = 0; index < 1024; ++index)
        names.Append(JString(std::string(250, 'n') + std::to_string(10000 + index)));
    const JTextList files(names);
    std::vector<JComboBox*> boxes;
    for (int box = 0; box < 40; ++box)
        boxes.push_back(new JComboBox(&mWindow));
    size_t blocks = 0;
    {
        AllocationWatch watch;
        for (JComboBox* box : boxes)
            box->SetItems(files);
        blocks = watch.Count();
    }
    for (JComboBox* box : boxes) {
        EXPECT_TRUE(box->Items().SharesWith(files));
        EXPECT_EQ(box->DropDownContent()->MinimumSize().width, 20);
    }
    if (AllocationWatch::Available()) {
        EXPECT_LT(blocks, 1024u);
    }
    // Each box keeps its own selection.
    boxes[0]->SetSelectedIndex(3);
    EXPECT_EQ(boxes[1]->SelectedIndex(), -1);
    EXPECT_EQ(boxes[0]->SelectedText().StdString(), names[3].StdString());

    // Thirty short items and a wide one far down, in a font with glyphs.
    mCombo->SetFont(JFont("DejaVu Sans", 14, JFont::Normal, 80));
    JVector<JString> items = Texts(30);
    const JString wide(std::string(60, 'W'));
    items[25] = wide;
    mCombo->SetItems(items);
    const JFontMetrics metrics(mCombo->Font());
    auto widthOf = [&](const JString& text) { return metrics.BoundingRect(text, true).Width(); };
    Open();
    const int shown = mCombo->DropDownContent()->MinimumSize().width;
    EXPECT_GE(shown, 20 + widthOf(items[9]));
    EXPECT_LT(shown, 20 + widthOf(wide));
    EXPECT_FALSE(Popup()->HorizontalScrollBar()->Visible(false));
    JScrollBar* bar = Popup()->VerticalScrollBar();
    bar->SetValue(bar->Maximum());
    Settle();
    EXPECT_EQ(mCombo->DropDownContent()->MinimumSize().width, 20 + widthOf(wide));
    EXPECT_TRUE(Popup()->HorizontalScrollBar()->Visible(false));
    // New items are measured anew.
    mCombo->SetItems(Texts(30));
    EXPECT_LT(mCombo->DropDownContent()->MinimumSize().width, 20 + widthOf(wide));
}
