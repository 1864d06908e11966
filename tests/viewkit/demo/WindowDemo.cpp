// A resizable main window laid out as the program's is (a top bar with
// buttons fixed to the right, a bar of tabs docked left, a panel docked at
// the bottom, undocked children anchored every way) with a modal dialog that
// holds a combo box, and a menu: for the tests that drive windows under a
// window manager and without one. Arguments: the window's width and height
// (default 800 x 540, the size its layout is drawn for). Every window has a
// plain icon of the accent colour. It reports on
// standard output:
//   "at <name> <x> <y>"   the centre of a control, in screen pixels
//   "minimum <w> <h>"     the window's smallest size, from its layout
//   "ready"               the window has been painted
//   "size <w> <h>"        the window has been laid out and painted at a size
//   "state <n>"           the window manager changed the window's state
//   "moved <x> <y>"       the window learnt that it was moved there
//   "dialog <x> <y>"      the dialog is shown; where it believes it is
//   "list <l> <t> <r> <b>"  the dialog's combo list is shown and painted
//   "menu <l> <t> <r> <b>"  the menu is shown and painted
//   "list hidden", "menu hidden"  the list or the menu closed
//   "language <index>"    a language was chosen in the list
//   "chose <text>"        an entry of the menu was chosen
//   "closed"              the dialog has closed
//   "clicked <name>"      a button of the top bar was clicked

#include <corekit/JSignalSlot.h>
#include <viewkit/JApplication.h>
#include <viewkit/JButton.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JContainer.h>
#include <viewkit/JImageButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JMenu.h>
#include <viewkit/JScrollContainer.h>
#include <viewkit/JTextBox.h>
#include <viewkit/JTrackBar.h>
#include <viewkit/JWindow.h>
#include <viewkit/Platform.h>
#include <viewkit/PlatformWindow.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr JColor Accent = 0xFF2D7FF9;
constexpr JColor Text = 0xFF202020;
constexpr JColor Line = 0xFFB8B8B8;
// The icon of every window: 16 x 16 pixels of the accent.
constexpr int IconSide = 16;

void Report(const JString& line)
{
    std::printf("%s\n", line.Data());
    std::fflush(stdout);
}

JString RectText(const JRect& r)
{
    return JString::Format("%d %d %d %d", r.left, r.top, r.right, r.bottom);
}

// Reports a popup once it is on screen after each opening: the slot call
// runs after the paint has been presented.
class PopupWatcher : public JObject
{
public:
    PopupWatcher(const JString& name, JWidget* popup) : mName(name), mPopup(popup)
    {
        mPopup->InstallEventFilter(this);
    }
    ~PopupWatcher() override { mPopup->RemoveEventFilter(this); }

    bool EventFilter(JObject*, JEvent* event) override
    {
        if (event->Type() == JEvent::Show)
            mShown = true;
        if (event->Type() == JEvent::Hide)
            Report(mName + " hidden");
        if (event->Type() == JEvent::Paint && mShown) {
            mShown = false;
            JSignalSlot::Push([line = mName + " " + RectText(mPopup->Geometry())] { Report(line); });
        }
        return false;
    }

private:
    JString mName;
    JWidget* mPopup;
    bool mShown = false;
};

JButton* MakeButton(JWidget* parent, const JString& text, const JRect& rect)
{
    auto* button = new JButton(parent);
    button->SetText(text);
    button->SetGeometry(rect);
    button->SetBackColor(Accent);
    button->SetForeColor(0xFFFFFFFF);
    button->SetBackColorHovering(Accent);
    button->SetForeColorHovering(0xFFFFFFFF);
    button->SetBackColorPressed(0xFF1558C0);
    return button;
}

JLabel* MakeLabel(JWidget* parent, const JString& text, const JRect& rect)
{
    auto* label = new JLabel(parent);
    label->SetText(text);
    label->SetForeColor(Text);
    label->SetGeometry(rect);
    return label;
}

class DemoDialog : public JWindow
{
public:
    explicit DemoDialog(JWidget* owner) : JWindow(owner)
    {
        SetWindowFlags(JWindowFlags(WindowFlags() | JWindowFlagModal));
        SetTitle("Preferences demo");
        SetForeColor(0xFFFFFFFF);
        SetCaptionPadding({8, 0, 10, 0});
        SetResizable(false);
        SetGeometry({0, 0, 359, 239});
        MakeLabel(this, "Language", {20, 44, 219, 63});
        mLanguage = new JComboBox(this);
        mLanguage->SetGeometry({20, 70, 219, 97});
        mLanguage->SetBorder({1, 1, 1, 1});
        mLanguage->SetBorderColor(Line);
        mLanguage->SetBackColor(0xFFFFFFFF);
        mLanguage->SetForeColor(Text);
        mLanguage->SetItemBackColorHovering(0xFFD0E2FC);
        mLanguage->SetDropDownArrowColorNormal(Text);
        for (const char* language : {"English", "简体中文", "繁體中文"})
            mLanguage->AddItem(language);
        mLanguage->SetSelectedIndex(0);
        mLanguage->mSelectedIndexChanged.Connect(
            [](int index) { Report(JString::Format("language %d", index)); });
        mWatcher = new PopupWatcher("list", mLanguage->DropDown());
        auto* ok = MakeButton(this, "OK", {240, 190, 339, 219});
        ok->mClicked.Connect([this](JButton*) { Quit(); });
        mOk = ok;
    }
    ~DemoDialog() override { delete mWatcher; }

    void ReportPositions()
    {
        for (auto [name, widget] : {std::pair<const char*, JWidget*>{"language", mLanguage}, {"ok", mOk}}) {
            JPoint centre = widget->MapToGlobal({widget->Width() / 2, widget->Height() / 2});
            Report(JString::Format("at %s %d %d", name, centre.x, centre.y));
        }
    }

private:
    JComboBox* mLanguage = nullptr;
    JWidget* mOk = nullptr;
    PopupWatcher* mWatcher = nullptr;
};

class DemoWindow : public JWindow
{
public:
    DemoWindow()
    {
        SetTitle("Window demo");
        SetForeColor(0xFFFFFFFF);
        SetCaptionPadding({130, 0, 10, 0});
        SetTitleAlign(JAlignLeft | JAlignVCenter);
        SetCaptionHeight(50);
        SetSystemButtonSize({45, 50});
        SetGeometry({40, 40, 839, 579});

        MakeLabel(this, "Logo", {0, 0, 119, 49})->SetForeColor(0xFFFFFFFF);
        int x = 800 - 135 - 3 * 45;
        for (const char* name : {"get", "dev", "set"}) {
            auto* button = MakeButton(this, name, {x, 0, x + 44, 49});
            button->SetAnchor(JAnchorTop | JAnchorRight);
            button->mClicked.Connect([this, name = JString(name)](JButton*) { Clicked(name); });
            mTopBar.Append(button);
            x += 45;
        }

        auto* panel = new JContainer(this);
        panel->SetDock(JDockBottom);
        // At the width it is drawn for before its children come: they are
        // placed for it.
        panel->SetGeometry({0, 0, 799, 59});
        panel->SetBorder({1, 0, 0, 0});
        panel->SetBorderColor(Line);
        auto* track = new JTrackBar(panel);
        track->SetGeometry({100, 18, 599, 41});
        track->SetAnchor(JAnchorTop | JAnchorLeft | JAnchorRight);
        track->SetMainLineSize(4);
        track->SetMainLineBackColor(0xFFDDDDDD);
        track->SetMainLineFillColor1(Accent);
        track->SetButtonColor(Accent);
        track->SetButtonSize({14, 14});
        track->SetValue1(40);
        MakeLabel(panel, "100%", {620, 18, 700, 41})->SetAnchor(JAnchorTop | JAnchorRight);
        MakeLabel(panel, "00:00", {20, 18, 80, 41});

        auto* tabs = new JContainer(this);
        tabs->SetDock(JDockLeft);
        tabs->SetGeometry({0, 0, 119, 429});
        tabs->SetBackColor(0xFF3A4A5A);
        for (const char* name : {"Monitor", "Records", "Contacts"}) {
            auto* tab = MakeButton(tabs, name, {0, 0, 119, 89});
            tab->SetDock(JDockTop);
        }

        auto* content = new JContainer(this);
        content->SetDock(JDockFill);
        content->SetBackColor(0xFFF6F8FB);
        // Drawn for the 680 x 430 that the window's own size leaves it.
        content->SetGeometry({120, 50, 799, 479});
        MakeLabel(content, "Centre", {300, 200, 379, 219})->SetAnchor(JAnchorTop);
        auto* corner = MakeButton(content, "Corner", {560, 380, 659, 409});
        corner->SetAnchor(JAnchorBottom | JAnchorRight);
        auto* note = new JTextBox(content);
        note->SetGeometry({20, 20, 659, 47});
        note->SetAnchor(JAnchorTop | JAnchorLeft | JAnchorRight);
        note->SetBorder({1, 1, 1, 1});
        note->SetBorderColor(Line);
        note->SetBackColor(0xFFFFFFFF);
        note->SetForeColor(Text);
        note->SetText("Note");
        mNote = note;
        auto* menuButton = MakeButton(content, "Menu", {20, 70, 119, 99});
        menuButton->mClicked.Connect([this, menuButton](JButton*) { OpenMenu(menuButton); });
        mMenuButton = menuButton;

        mMenu = new JMenu(this);
        mMenu->SetBackColor(0xFFFFFFFF);
        // No border of its own: the edge is the platform's stand-in for the
        // shadow, in this colour.
        mMenu->SetBorderColor(Line);
        mMenu->SetForeColor(Text);
        mMenu->SetItemBackColorHovering(0xFFD0E2FC);
        mMenu->SetPadding({4, 4, 12, 24});
        for (const char* text : {"Play", "Download", "Delete"}) {
            auto* item = new JMenuItem;
            item->mText = text;
            mMenu->AddItem(item);
        }
        mMenu->mItemClicked.Connect([](JMenuItem* item) { Report("chose " + item->mText); });
        mMenuWatcher = new PopupWatcher("menu", mMenu);

        mDialog = new DemoDialog(this);
        SetMinimumSize(LayoutMinimumSize());
    }
    ~DemoWindow() override { delete mMenuWatcher; }

    void ReportPositions()
    {
        JPoint maximize = MaximizeButton()->MapToGlobal({22, 25});
        Report(JString::Format("at maximize %d %d", maximize.x, maximize.y));
        for (JWidget* button : mTopBar) {
            JPoint centre = button->MapToGlobal({22, 25});
            Report(JString::Format("at %s %d %d", static_cast<JButton*>(button)->Text().Data(), centre.x,
                                   centre.y));
        }
        JPoint menu = mMenuButton->MapToGlobal({50, 15});
        Report(JString::Format("at menu %d %d", menu.x, menu.y));
        JPoint note = mNote->MapToGlobal({40, 14});
        Report(JString::Format("at note %d %d", note.x, note.y));
        Report(JString::Format("minimum %d %d", MinimumSize().width, MinimumSize().height));
    }

    bool Event(JEvent* event) override
    {
        if (event->Type() == JEvent::Move)
            JSignalSlot::Push(
                [at = Geometry().TopLeft()] { Report(JString::Format("moved %d %d", at.x, at.y)); });
        if (event->Type() == JEvent::WindowStateChanged)
            JSignalSlot::Push([state = WindowState()] { Report(JString::Format("state %d", state)); });
        return JWindow::Event(event);
    }

protected:
    void PaintEvent(JPaintEvent* event) override
    {
        JWindow::PaintEvent(event);
        // The slot call runs after this paint has been presented, and after
        // the relayout that a resize posts.
        if (Size() != mReportedSize) {
            mReportedSize = Size();
            JSignalSlot::Push([this, first = !mPainted] {
                Report(JString::Format("size %d %d", Width(), Height()));
                if (first) {
                    ReportPositions();
                    Report("ready");
                }
            });
        }
        mPainted = true;
    }

private:
    JSize Size() const { return Geometry().Size(); }

    void Clicked(const JString& name)
    {
        Report("clicked " + name);
        if (name != "set")
            return;
        mDialog->CenterTo(this);
        JSignalSlot::Push([this] {
            Report(JString::Format("dialog %d %d", mDialog->Geometry().left, mDialog->Geometry().top));
            mDialog->ReportPositions();
        });
        mDialog->Exec();
        Report("closed");
    }

    void OpenMenu(JWidget* button) { mMenu->Show(button->MapToGlobal({0, button->Height()})); }

    JVector<JWidget*> mTopBar;
    JWidget* mMenuButton = nullptr;
    JWidget* mNote = nullptr;
    JMenu* mMenu = nullptr;
    PopupWatcher* mMenuWatcher = nullptr;
    DemoDialog* mDialog = nullptr;
    JSize mReportedSize{0, 0};
    bool mPainted = false;
};

} // namespace

int main(int argc, char** argv)
{
    JApplication application;
    JFont::SetDefaultFont(JFont("DejaVu Sans", 12, JFont::Normal, 80));
    JBitmap icon(IconSide, IconSide, false);
    std::fill_n(reinterpret_cast<uint32_t*>(icon.Pixel()), IconSide * IconSide, uint32_t(Accent));
    Platform::SetWindowIcon(icon);
    auto* window = new DemoWindow;
    if (argc == 3) {
        const JRect& at = window->Geometry();
        window->SetGeometry(
            {at.left, at.top, at.left + std::atoi(argv[1]) - 1, at.top + std::atoi(argv[2]) - 1});
    }
    window->SetVisible(true);
    JApplication::Exec(nullptr);
    return 0;
}
