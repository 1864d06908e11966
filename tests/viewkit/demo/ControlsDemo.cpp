// Every standard control of the toolkit in one window, for trying them by
// hand and for the test that photographs them under X: a grid of 100,000
// rows, an item list, a scroll container, a combo box with its list open, a
// menu, the date-time and time-range editors, text boxes (one in Chinese),
// a track bar, a scroll bar, a tab control, and a second combo box at the
// bottom, whose list has no room below it. It reports on standard output:
//   "at <name> <x> <y>"   the centre of a control, in screen pixels
//   "ready"               the window has been painted and the popups opened
//   "tab <index>"         the tab control shows another page
//   "list <name> <left> <top> <right> <bottom>"  a combo box's list has
//                         been shown and painted there, in screen pixels
//   "combo <name> <index>" a combo box's selection changed
//   "saved <text>"        the Save button was clicked; the note's text

#include <corekit/JSignalSlot.h>
#include <viewkit/JApplication.h>
#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JDateTimeEditor.h>
#include <viewkit/JGridList.h>
#include <viewkit/JGridListModel.h>
#include <viewkit/JImageButton.h>
#include <viewkit/JItemList.h>
#include <viewkit/JLabel.h>
#include <viewkit/JMenu.h>
#include <viewkit/JProgressBar.h>
#include <viewkit/JScrollBar.h>
#include <viewkit/JScrollContainer.h>
#include <viewkit/JTabControl.h>
#include <viewkit/JTabPage.h>
#include <viewkit/JTextBox.h>
#include <viewkit/JTimeRangeEditor.h>
#include <viewkit/JTrackBar.h>
#include <viewkit/JWindow.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The one highlight colour shared by the selections, check marks, track fill, progress bar, Save
// button and selected tab; Text and Line are the fore colour and border colour of nearly every
// styled control.
constexpr JColor Accent = 0xFF2D7FF9;
constexpr JColor Text = 0xFF202020;
constexpr JColor Line = 0xFFB8B8B8;

// Flushes after every line: standard output into a pipe is fully buffered, so without the flush a
// test waiting for "ready" or "at ..." could wait on text still held in this process.
void Report(const JString& line)
{
    std::printf("%s\n", line.Data());
    std::fflush(stdout);
}

// A recorder's call list, made up from the row number.
class CallModel : public JGridListModel
{
public:
    // ColumnCount_ stays last so its value is the number of columns, 6; the headers in
    // ColumnHeaderData follow this same order, so a new column needs a header at the same place.
    enum Column
    {
        Number,
        Channel,
        Direction,
        Caller,
        Duration,
        BackedUp,
        ColumnCount_,
    };

    // No rows are stored: RowData computes every cell from the row number, so 100,000 rows cost no
    // memory.
    int RowCount() const override { return 100000; }
    int ColumnCount() const override { return ColumnCount_; }
    int RowHeight() const override { return 24; }
    int ColumnHeaderHeight() const override { return 28; }
    // Five columns of 80 and the Caller column of 150 make the rows 550 pixels wide in all.
    int ColumnWidth(int column) const override { return column == Caller ? 150 : 80; }
    JColor GridLineColor() const override { return 0xFFE0E0E0; }
    JColor SingleRowBackColor() const override { return 0xFFF6F8FB; }
    JColor DoubleRowBackColor() const override { return 0xFFFFFFFF; }
    JColor SelectedRowBackColor() const override { return 0xFFD0E2FC; }
    // Row 7, for example, gives number 8, channel 8, "去电 Out" (7 % 3 = 1), "Front desk" (7 % 5 =
    // 2), 259 seconds (7 × 37 = 259, under 600) and backed up (7 % 4 = 3); row 0 is the first not
    // backed up.
    JVariant RowData(int row, int column) const override
    {
        static const char* const directions[] = {"来电 In", "去电 Out", "未接 Missed"};
        static const char* const callers[] = {"张伟 Zhang Wei", "李娜 Li Na", "Front desk", "王芳 Wang Fang",
                                              "Warehouse"};
        // A row outside 0..99,999 gets an empty variant rather than indexing past the tables.
        if (row < 0 || row >= RowCount())
            return {};
        switch (column) {
        case Number:
            return row + 1;
        case Channel:
            return row % 16 + 1;
        case Direction:
            return directions[row % 3];
        case Caller:
            return callers[row % 5];
        case Duration:
            return (row * 37) % 600;
        case BackedUp:
            return row % 4 != 0;
        default:
            return {};
        }
    }
    JVariant ColumnHeaderData(int column) const override
    {
        static const char* const headers[] = {"No.", "Channel", "Direction", "Caller", "Seconds", "Backup"};
        // Any column outside 0..5 gets an empty variant instead of reading past the six headers.
        return column >= 0 && column < ColumnCount_ ? JVariant(headers[column]) : JVariant();
    }
};

// Reports a combo box's list once it is on screen after each opening: the
// slot call runs after the paint has been presented.
class ListWatcher : public JObject
{
public:
    // Watches the combo box's drop-down list, not the box: that list is the widget that is shown
    // and painted when it opens. mList is not owned here.
    ListWatcher(const JString& name, JComboBox* combo) : mName(name), mList(combo->DropDown())
    {
        mList->InstallEventFilter(this);
    }
    // Reaches mList, so this must run while the drop-down still exists.
    ~ListWatcher() override { mList->RemoveEventFilter(this); }

    // Show arms the flag and only the first Paint after it reports, so each opening gives one
    // "list" line and repaints of an open list give none. Returns false so the list still handles
    // every event itself.
    bool EventFilter(JObject*, JEvent* event) override
    {
        if (event->Type() == JEvent::Show)
            mShown = true;
        if (event->Type() == JEvent::Paint && mShown) {
            mShown = false;
            const JRect& at = mList->Geometry();
            // The line is formatted now, from the geometry at this paint, and the lambda keeps its
            // own copy for when the pushed call runs.
            JSignalSlot::Push([line = JString::Format("list %s %d %d %d %d", mName.Data(), at.left, at.top,
                                                      at.right, at.bottom)] { Report(line); });
        }
        return false;
    }

private:
    JString mName;
    JWidget* mList;
    bool mShown = false;
};

class DemoWindow : public JWindow
{
public:
    // The model is not owned; main keeps it alive for as long as the window.
    explicit DemoWindow(JGridListModel* model)
    {
        SetTitle("Controls demo 控件演示");
        SetForeColor(0xFFFFFFFF);
        SetCaptionPadding({8, 0, 10, 0});
        SetGeometry({20, 20, 1259, 779});

        auto* grid = new JGridList(this);
        grid->SetGeometry({16, 48, 625, 560});
        grid->SetBorder({1, 1, 1, 1});
        grid->SetBorderColor(Line);
        grid->SetForeColor(Text);
        grid->SetCheckIndicatorColor(Accent);
        grid->SetModel(model);
        StyleBar(grid->VerticalScrollBar());
        StyleBar(grid->HorizontalScrollBar());
        grid->UpdateModel();

        auto* items = new JItemList(this);
        items->SetGeometry({16, 576, 300, 743});
        items->SetBorder({1, 1, 1, 1});
        items->SetBorderColor(Line);
        items->SetForeColor(Text);
        items->SetItemBackColorSelected(Accent);
        items->SetItemForeColorSelected(0xFFFFFFFF);
        for (int i = 1; i <= 30; ++i)
            items->AddItem(JString::Format("Log line %d: channel %d went off hook", i, i % 16 + 1));
        items->SetSelectedIndex(2);
        StyleBar(items->VerticalScrollBar());
        StyleBar(items->HorizontalScrollBar());

        MakeScrollContainer({316, 576, 625, 743});

        MakeLabel("Channel", {648, 48, 900, 67});
        auto* combo = MakeComboBox("channel", {648, 72, 900, 99});
        for (int i = 1; i <= 16; ++i)
            combo->AddItem(JString::Format("通道 Channel %02d", i));
        combo->SetSelectedIndex(3);
        // Kept so that OpenPopups can open its list and ReportPositions can report its centre.
        mCombo = combo;

        MakeLabel("Recording from", {648, 310, 900, 329});
        auto* dateTime = new JDateTimeEditor(this);
        dateTime->SetGeometry({648, 334, 799, 358});
        StyleEditor(dateTime);
        // A fixed date and time keep the editor's picture the same in every run.
        dateTime->SetDateTime(2026, 12, 14, 9, 30);
        MakeLabel("Daily backup window", {648, 370, 900, 389});
        auto* range = new JTimeRangeEditor(this);
        range->SetGeometry({648, 394, 767, 418});
        StyleEditor(range);
        // 22:00 to 06:30, a range that crosses midnight.
        range->SetTimeRange(22, 0, 6, 30);

        MakeLabel("Note 备注", {648, 430, 900, 449});
        mNote = MakeTextBox({648, 454, 900, 483});
        mNote->SetText("客户要求明天上午回电，确认订单");
        MakeLabel("Password", {648, 492, 900, 511});
        auto* password = MakeTextBox({648, 516, 900, 545});
        password->SetType(JTextBox::TypePassword);
        password->SetText("secret");

        MakeLabel("Volume", {648, 556, 900, 575});
        auto* track = new JTrackBar(this);
        track->SetGeometry({648, 580, 900, 603});
        track->SetMainLineSize(6);
        track->SetMainLineBackColor(0xFFDDDDDD);
        track->SetMainLineFillColor1(Accent);
        track->SetMainLineFillColor2(0xFF9CC3FB);
        track->SetButtonColor(Accent);
        track->SetButtonSize({14, 14});
        track->SetValue2(80);
        track->SetValue1(55);

        MakeLabel("Playback position", {648, 616, 900, 635});
        auto* bar = new JScrollBar(JScrollBar::Horizontal, this);
        bar->SetGeometry({648, 640, 900, 651});
        bar->SetBackColor(0xFFEEEEEE);
        bar->SetMaximum(1000);
        bar->SetPageStep(200);
        StyleBar(bar);
        // With a maximum of 1000 and a page step of 200, a value of 300 puts the slider a little
        // way from the left end.
        bar->SetValue(300);

        auto* progress = new JProgressBar(this);
        progress->SetGeometry({648, 668, 900, 681});
        progress->SetBackColor(0xFFDDDDDD);
        progress->SetForeColor(Accent);
        progress->SetValue(70);
        auto* save = new JButton(this);
        save->SetText("Save 保存");
        save->SetGeometry({648, 700, 767, 729});
        save->SetBackColor(Accent);
        save->SetForeColor(0xFFFFFFFF);
        save->SetBackColorHovering(0xFF1C6AE0);
        save->SetForeColorHovering(0xFFFFFFFF);
        save->SetBackColorPressed(0xFF1558C0);
        // The slot reads the note when the button is clicked, so "saved" carries whatever text the
        // test has typed by then.
        save->mClicked.Connect([this](JButton*) { Report("saved " + mNote->Text()); });
        mSave = save;
        // The bottom combo box; its list has no room below, so it opens elsewhere. Index 2 starts
        // it on "1.0x".
        mSpeed = MakeComboBox("speed", {780, 700, 900, 729});
        for (const char* speed : {"0.5x", "0.75x", "1.0x", "1.25x", "1.5x", "2.0x"})
            mSpeed->AddItem(speed);
        mSpeed->SetSelectedIndex(2);

        MakeTabControl({920, 48, 1223, 420});
    }

    // Called from main once the window is visible, before the event loop: lines "at tab0".."at
    // tab2", then channel, speed, note and save, each the centre of the widget in screen pixels.
    void ReportPositions()
    {
        for (int i = 0; i < mTabButtons.Size(); ++i)
            ReportPosition(JString::Format("tab%d", i), mTabButtons[i]);
        ReportPosition("channel", mCombo);
        ReportPosition("speed", mSpeed);
        ReportPosition("note", mNote);
        ReportPosition("save", mSave);
    }

protected:
    // mPainted makes only the first paint open the popups; later repaints, from hovering or a tab
    // switch, push nothing.
    void PaintEvent(JPaintEvent* event) override
    {
        JWindow::PaintEvent(event);
        // Once the window is on screen, the list and the menu open over it;
        // the slot call runs after this paint is presented.
        if (!mPainted)
            JSignalSlot::Push([this] { OpenPopups(); });
        mPainted = true;
    }

private:
    // The channel list opens first, then the menu; the Relayout event is posted last so that
    // "ready" is reported after both have been painted.
    void OpenPopups()
    {
        mCombo->ShowDropdown();
        auto* menu = new JMenu(this);
        menu->SetBackColor(0xFFFFFFFF);
        menu->SetBorder({1, 1, 1, 1});
        menu->SetBorderColor(Line);
        menu->SetForeColor(Text);
        menu->SetItemBackColorHovering(0xFFD0E2FC);
        menu->SetItemForeColorHovering(Text);
        menu->SetItemForeColorDisabled(0xFFA0A0A0);
        menu->SetPadding({4, 4, 12, 24});
        for (const char* text : {"Play 播放", "Download", "Edit note 编辑备注", "Delete"}) {
            auto* item = new JMenuItem;
            item->mText = text;
            // Delete is disabled so that the picture also shows the disabled item colour.
            item->mEnabled = JString(text) != "Delete";
            menu->AddItem(item);
        }
        // Window point (940, 450) is just below the tab control, mapped to the screen because the
        // menu is placed in screen pixels.
        menu->Show(MapToGlobal({940, 450}));
        // Posted events are delivered at the next tick, after this tick has
        // painted the popups: ready when the window's relayout is done.
        auto* relayout = new JEvent(JEvent::Relayout);
        relayout->mCallback = [] { Report("ready"); };
        // The callback reports "ready" when the window handles this Relayout event.
        JApplication::PostEvent(this, relayout);
    }

    static void ReportPosition(const JString& name, JWidget* widget)
    {
        // A widget 120 by 30 pixels, say, is reported at its local point (60, 15) mapped to the
        // screen.
        JPoint centre = widget->MapToGlobal({widget->Width() / 2, widget->Height() / 2});
        Report(JString::Format("at %s %d %d", name.Data(), centre.x, centre.y));
    }

    // Each combo box reports "combo <name> <index>" on a change of selection, and gets a
    // ListWatcher, owned by mWatchers, that reports where its list appears.
    JComboBox* MakeComboBox(const JString& name, const JRect& rect)
    {
        auto* combo = new JComboBox(this);
        combo->SetGeometry(rect);
        combo->SetBorder({1, 1, 1, 1});
        combo->SetBorderColor(Line);
        combo->SetBackColor(0xFFFFFFFF);
        combo->SetForeColor(Text);
        combo->SetItemBackColorHovering(0xFFD0E2FC);
        combo->SetItemForeColorHovering(Text);
        combo->SetDropDownArrowColorNormal(Text);
        StyleBar(combo->DropDown()->VerticalScrollBar());
        combo->mSelectedIndexChanged.Connect(
            [name](int index) { Report(JString::Format("combo %s %d", name.Data(), index)); });
        mWatchers.push_back(std::make_unique<ListWatcher>(name, combo));
        return combo;
    }

    // Every scroll bar in the window, including those inside the grid, lists and combo boxes, gets
    // these slider colours.
    void StyleBar(JScrollBar* bar)
    {
        bar->SetSliderColor(0xFFC2C2C2);
        bar->SetSliderColorHover(0xFF9A9A9A);
    }

    // Shared by the date-time editor and every time-range editor, including those on the tab
    // pages.
    void StyleEditor(JFieldEditor* editor)
    {
        editor->SetBorder({1, 1, 1, 1});
        editor->SetBorderColor(Line);
        editor->SetBackColor(0xFFFFFFFF);
        editor->SetForeColor(Text);
        editor->SetSelectedItemBackColor(Accent);
        editor->SetSelectedItemForeColor(0xFFFFFFFF);
        editor->SetButtonColorNormal(Text);
    }

    // With no parent given, the label goes on the window; the tab pages pass themselves.
    JLabel* MakeLabel(const JString& text, const JRect& rect, JWidget* parent = nullptr)
    {
        auto* label = new JLabel(parent ? parent : this);
        label->SetText(text);
        label->SetForeColor(Text);
        label->SetGeometry(rect);
        return label;
    }

    JTextBox* MakeTextBox(const JRect& rect)
    {
        auto* box = new JTextBox(this);
        box->SetGeometry(rect);
        box->SetBorder({1, 1, 1, 1});
        box->SetBorderColor(Line);
        box->SetBorderColorHovering(Accent);
        box->SetBackColor(0xFFFFFFFF);
        box->SetForeColor(Text);
        box->SetSelectedTextBackColor(Accent);
        box->SetSelectedTextForeColor(0xFFFFFFFF);
        return box;
    }

    // Ten check boxes 32 pixels apart, the last ending at y = 319, on content of at least 420 by
    // 330 pixels, larger both ways than the container of about 309 by 167, so both scroll bars
    // have something to scroll. Boxes 2, 5 and 8 start unchecked (i % 3 == 1).
    void MakeScrollContainer(const JRect& rect)
    {
        auto* scroll = new JScrollContainer(this);
        scroll->SetGeometry(rect);
        scroll->SetBorder({1, 1, 1, 1});
        scroll->SetBorderColor(Line);
        auto* content = new JContainer;
        content->SetMinimumSize({420, 330});
        for (int i = 0; i < 10; ++i) {
            auto* box = new JCheckBox(content);
            box->SetText(JString::Format("Channel %d records every call 全程录音", i + 1));
            box->SetForeColor(Text);
            box->SetBoxBackColorNormal(0xFFFFFFFF);
            box->SetBoxBorderColorNormal(0xFF606060);
            box->SetCheckIndicatorColorNormal(Accent);
            box->SetChecked(i % 3 != 1);
            box->SetGeometry({8, 8 + i * 32, 411, 31 + i * 32});
        }
        scroll->SetScrollableContent(content);
        StyleBar(scroll->VerticalScrollBar());
        StyleBar(scroll->HorizontalScrollBar());
    }

    // Each day's page holds three time ranges four hours apart, shifted by the day: Monday's first
    // is 8:00 to 11:30, Wednesday's last 18:00 to 21:30. Each page's tab button is kept for
    // ReportPositions.
    void MakeTabControl(const JRect& rect)
    {
        auto* tabs = new JTabControl(this);
        tabs->SetGeometry(rect);
        tabs->SetBorder({1, 1, 1, 1});
        tabs->SetBorderColor(Line);
        tabs->SetTabBarSize({100, 32});
        const char* const names[] = {"Monday 周一", "Tuesday", "Wednesday"};
        for (int day = 0; day < 3; ++day) {
            auto* page = new JTabPage(JTabPage::WithTabButton);
            page->SetBackColor(0xFFF6F8FB);
            page->SetTabButtonBackColorNormal(0xFFE4E4E4);
            page->SetTabButtonBackColorSelected(Accent);
            page->SetTabButtonForeColorNormal(Text);
            page->SetTabButtonForeColorSelected(0xFFFFFFFF);
            page->TabButton()->SetText(names[day]);
            tabs->AddPage(page);
            MakeLabel(JString::Format("Auto reply on %s", names[day]), {12, 12, 280, 31}, page);
            for (int slot = 0; slot < 3; ++slot) {
                auto* slotRange = new JTimeRangeEditor(page);
                slotRange->SetGeometry({12, 44 + slot * 36, 131, 68 + slot * 36});
                StyleEditor(slotRange);
                slotRange->SetTimeRange(8 + slot * 4 + day, 0, 11 + slot * 4 + day, 30);
            }
            mTabButtons.Append(page->TabButton());
        }
        // Reports "tab <index>" whenever another page is selected, whether by a click or by code.
        tabs->mSelectedIndexChanged.Connect([](int index) { Report(JString::Format("tab %d", index)); });
    }

    JComboBox* mCombo = nullptr;
    JComboBox* mSpeed = nullptr;
    JTextBox* mNote = nullptr;
    JButton* mSave = nullptr;
    JVector<JImageButton*> mTabButtons;
    // Gone before the combo boxes, which go with the children.
    std::vector<std::unique_ptr<ListWatcher>> mWatchers;
    // Set by the first paint; tells PaintEvent not to open the popups again.
    bool mPainted = false;
};

} // namespace

int main()
{
    // The application is made first: it runs the loop that the window and the pushed calls rely
    // on.
    JApplication application;
    // Pages and their tab buttons are made without a parent, so they start
    // with the default font.
    JFont::SetDefaultFont(JFont("Microsoft YaHei", 14, JFont::Normal, 80));
    // The grid reads the model until the window is gone.
    CallModel model;
    // Made on the heap because closing the window deletes it.
    auto* window = new DemoWindow(&model);
    window->SetVisible(true);
    // Positions are reported before the loop starts, so they come before "ready" on standard
    // output.
    window->ReportPositions();
    // Closing the window deletes it; the last window gone ends the loop.
    JApplication::Exec(nullptr);
    return 0;
}
