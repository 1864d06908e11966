#include "support/ScreenshotFolder.h"
#include "support/UiLoop.h"

#include <viewkit/JApplication.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JMenu.h>
#include <viewkit/JMenuItem.h>
#include <viewkit/JScrollContainer.h>
#include <viewkit/JWindow.h>
#include <viewkit/Platform.h>
#include <viewkit/SdlWindow.h>

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The native windows on SDL's offscreen driver: what the system is told and
// shown, and which of its requests reach the widgets.

namespace {

constexpr JColor Caption = 0xFF52B2FA;
constexpr JColor OwnerBack = 0xFF336699;

// Counts the close requests that reach it and refuses them, so that it stays.
class CountingWindow : public JWindow
{
public:
    using JWindow::JWindow;

    int mCloses = 0;

    bool Event(JEvent* event) override
    {
        if (event->Type() == JEvent::Close) {
            ++mCloses;
            return false;
        }
        return JWindow::Event(event);
    }
};

class SdlWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        mApplication = std::make_unique<JApplication>();
        mOwner = std::make_unique<CountingWindow>();
        mOwner->SetGeometry({100, 100, 499, 399});
        mOwner->SetBackColor(OwnerBack);
        mOwner->SetVisible(true);
    }

    void TearDown() override
    {
        mOwner.reset();
        mApplication.reset();
    }

    static SdlWindow* Native(JWidget* widget) { return static_cast<SdlWindow*>(widget->Window()); }

    // A window as the wait window is: popup and modal, no caption, nothing
    // but the back colour.
    static std::unique_ptr<JWindow> Overlay(JWidget* owner, const JRect& geometry, JColor back)
    {
        auto overlay = std::make_unique<JWindow>(owner);
        overlay->SetWindowFlags(JWindowFlags(JWindowFlagPopup | JWindowFlagModal));
        overlay->SetCaptionHeight(0);
        overlay->SetSystemButtonSize({0, 0});
        overlay->SetBackColor(back);
        overlay->SetGeometry(geometry);
        return overlay;
    }

    static void Paint(JWidget* window) { JApplication::RequestUpdate(window, window->LocalRect(), true); }

    // What the system shows at a window pixel, as 0xRRGGBB.
    static uint32_t Shown(JWidget* window, int x, int y)
    {
        SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(Native(window)->WindowID()));
        if (surface == nullptr)
            return 0xDEADBEEF;
        uint32_t pixel = 0;
        SDL_LockSurface(surface);
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
        pixel = reinterpret_cast<const uint32_t*>(row)[x];
        SDL_UnlockSurface(surface);
        uint8_t r = 0, g = 0, b = 0;
        SDL_GetRGB(pixel, surface->format, &r, &g, &b);
        return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }

    static uint32_t Pixel(JWidget* window, int x, int y)
    {
        return Native(window)->mPixels[y * window->Width() + x];
    }

    // Dispatches the native events queued so far: each pass ends at a tick,
    // and a tick left by an earlier test in this process may come first.
    static void Pump()
    {
        do
            ASSERT_TRUE(Platform::EventLoop());
        while (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_USEREVENT - 1) > 0);
    }


    static void PushWindowEvent(JWidget* window, uint8_t kind)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = kind;
        event.window.windowID = Native(window)->WindowID();
        SDL_PushEvent(&event);
    }

    std::unique_ptr<JApplication> mApplication;
    std::unique_ptr<CountingWindow> mOwner;
};

} // namespace

// SDL has no per-pixel window alpha: a transparent window shows its owner's
// pixels beneath it, not black, and outside its owner it has nothing to show.
TEST_F(SdlWindowTest, TransparentWindowShowsItsOwnerBeneath)
{
    // Its top rows lie over the owner's caption band (32 high), left of the
    // caption buttons, the rest over the owner's back colour, and its right
    // half beyond the owner.
    auto overlay = Overlay(mOwner.get(), {350, 110, 649, 209}, 0);
    overlay->SetVisible(true);
    Paint(mOwner.get());
    Paint(overlay.get());
    struct Case
    {
        int x, y;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, 0, Caption},      {0, 21, Caption}, {0, 22, OwnerBack},
        {149, 99, OwnerBack}, {150, 50, 0},     {299, 99, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(Pixel(overlay.get(), c.x, c.y), c.expected);
        EXPECT_EQ(Shown(overlay.get(), c.x, c.y), c.expected & 0xFFFFFF);
    }
    // Every repaint takes the owner's pixels as they are then.
    mOwner->SetCaptionColor(0xFF00AA00);
    Paint(mOwner.get());
    Paint(overlay.get());
    EXPECT_EQ(Pixel(overlay.get(), 0, 0), 0xFF00AA00u);
    // An opaque back colour covers them.
    overlay->SetBackColor(0xFFFFFFFF);
    Paint(overlay.get());
    EXPECT_EQ(Pixel(overlay.get(), 0, 0), 0xFFFFFFFFu);
}

// No shadow is drawn here: a popup that asks for one shows a 1-pixel edge
// instead, in its border colour, or grey where that colour is not opaque; a
// popup without the flag and a window that is no popup show none.
TEST_F(SdlWindowTest, AShadowedPopupShowsAnEdgeInsteadOfTheShadow)
{
    constexpr uint32_t White = 0xFFFFFF;
    struct Case
    {
        const char* name;
        JWindowFlags flags;
        JColor border;
        uint32_t edge;
    };
    const Case cases[] = {
        {"ShadowedPopup", JWindowFlags(JWindowFlagPopup | JWindowFlagDrawShadow), 0xFF3C78D8, 0x3C78D8},
        {"ShadowedPopupWithoutABorderColour", JWindowFlags(JWindowFlagPopup | JWindowFlagDrawShadow), 0,
         0xA0A0A0},
        {"HalfTransparentBorderColour", JWindowFlags(JWindowFlagPopup | JWindowFlagDrawShadow), 0x803C78D8,
         0xA0A0A0},
        {"PopupWithoutAShadow", JWindowFlagPopup, 0xFF3C78D8, White},
        {"ShadowedWindow", JWindowFlags(JWindowFlagWindow | JWindowFlagDrawShadow), 0xFF3C78D8, White},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto popup = Overlay(mOwner.get(), {150, 150, 249, 199}, 0xFFFFFFFF);
        popup->SetWindowFlags(c.flags);
        popup->SetBorderColor(c.border);
        popup->SetVisible(true);
        Paint(popup.get());
        for (JPoint edge : {JPoint{0, 0}, JPoint{50, 0}, JPoint{99, 0}, JPoint{0, 25}, JPoint{99, 25},
                            JPoint{0, 49}, JPoint{50, 49}, JPoint{99, 49}}) {
            SCOPED_TRACE(testing::Message() << edge.x << ", " << edge.y);
            EXPECT_EQ(Shown(popup.get(), edge.x, edge.y), c.edge);
        }
        for (JPoint inside : {JPoint{1, 1}, JPoint{98, 48}, JPoint{50, 25}})
            EXPECT_EQ(Shown(popup.get(), inside.x, inside.y), White);
    }
}

// The window manager's close of a window that a shown modal window disables
// is dropped, like its input; the program's own close still reaches it.
TEST_F(SdlWindowTest, CloseRequestToABlockedWindowIsDropped)
{
    auto modal = Overlay(mOwner.get(), {200, 200, 299, 299}, 0xFFFFFFFF);
    modal->SetVisible(true);
    PushWindowEvent(mOwner.get(), SDL_WINDOWEVENT_CLOSE);
    Pump();
    EXPECT_EQ(mOwner->mCloses, 0);
    mOwner->Close();
    Pump();
    EXPECT_EQ(mOwner->mCloses, 1);
    modal->SetVisible(false);
    PushWindowEvent(mOwner.get(), SDL_WINDOWEVENT_CLOSE);
    Pump();
    EXPECT_EQ(mOwner->mCloses, 2);
}

// Counts the keys that reach it, and takes none, so that they go on.
class KeyCounter : public JWidget
{
public:
    using JWidget::JWidget;

    int mKeys = 0;

    bool Event(JEvent* event) override
    {
        if (event->Type() != JEvent::KeyPress)
            return JWidget::Event(event);
        ++mKeys;
        return false;
    }
};

// A window manager may leave the keyboard with a window that a modal one
// blocks: its keys reach the modal window when the focus is on one of the
// modal window's widgets, or else its widget that holds the keys; never the
// blocked window's own widgets.
TEST_F(SdlWindowTest, KeysAtABlockedWindowGoToItsModalWindow)
{
    auto modal = Overlay(mOwner.get(), {200, 200, 299, 299}, 0xFFFFFFFF);
    auto* inModal = new KeyCounter(modal.get());
    auto* inOwner = new KeyCounter(mOwner.get());
    modal->SetVisible(true);
    auto pressEscape = [this] {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.windowID = Native(mOwner.get())->WindowID();
        key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        key.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&key);
        Pump();
    };
    JApplication::SetFocus(inModal);
    pressEscape();
    EXPECT_EQ(inModal->mKeys, 1);
    JApplication::SetFocus(inOwner);
    pressEscape();
    EXPECT_EQ(inOwner->mKeys, 0);
    JApplication::HoldKeys(inModal);
    pressEscape();
    EXPECT_EQ(inModal->mKeys, 2);
    EXPECT_EQ(inOwner->mKeys, 0);
    modal->SetVisible(false);
    pressEscape();
    EXPECT_EQ(inOwner->mKeys, 1);
    EXPECT_EQ(inModal->mKeys, 2);
}

TEST_F(SdlWindowTest, TitleReachesTheSystem)
{
    auto title = [this] {
        return std::string(SDL_GetWindowTitle(SDL_GetWindowFromID(Native(mOwner.get())->WindowID())));
    };
    EXPECT_EQ(title(), "");
    mOwner->SetTitle("ParlonApp 录音");
    EXPECT_EQ(title(), "ParlonApp 录音");
    // Becoming a popup makes the native window again; the title stays.
    mOwner->SetWindowFlags(JWindowFlags(JWindowFlagWindow | JWindowFlagPopup));
    EXPECT_EQ(title(), "ParlonApp 录音");
}

// A press in another window hides the popups, except those that stay shown.
TEST_F(SdlWindowTest, PressElsewhereHidesPopupsThatDoNotStayShown)
{
    auto menu = Overlay(mOwner.get(), {150, 150, 199, 199}, 0xFFFFFFFF);
    menu->SetWindowFlags(JWindowFlagPopup);
    auto wait = Overlay(mOwner.get(), {250, 150, 299, 199}, 0);
    wait->SetWindowFlags(JWindowFlags(JWindowFlagPopup | JWindowFlagStayShown));
    menu->SetVisible(true);
    wait->SetVisible(true);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = Native(mOwner.get())->WindowID();
    press.button.button = SDL_BUTTON_LEFT;
    press.button.clicks = 1;
    press.button.x = 300;
    press.button.y = 250;
    SDL_PushEvent(&press);
    Pump();
    EXPECT_FALSE(menu->Visible(false));
    EXPECT_FALSE(Native(menu.get())->Visible());
    EXPECT_TRUE(wait->Visible(false));
    EXPECT_TRUE(Native(wait.get())->Visible());
}

// A combo box's list has no native window until it first opens; then it is
// made where the list belongs, as a popup, and shows its items painted, as a
// fresh paint of it does. The menu's list does the same.
TEST_F(SdlWindowTest, APopupIsMadeOnItsFirstShowPlacedAndPainted)
{
    auto* combo = new JComboBox(mOwner.get());
    combo->SetGeometry({20, 60, 219, 89});
    combo->SetBorder({1, 1, 1, 1});
    combo->SetBorderColor(0xFF404040);
    combo->SetForeColor(0xFF000000);
    combo->SetFont(JFont("DejaVu Sans", 14, JFont::Normal, 80));
    combo->SetItems({"One", "Two", "Three"});
    auto* menu = new JMenu(mOwner.get());
    menu->AddItem(new JMenuItem);
    menu->Items()[0]->mText = "Listen";
    Paint(mOwner.get());
    for (JWidget* popup : {static_cast<JWidget*>(combo->DropDown()), static_cast<JWidget*>(menu)}) {
        EXPECT_EQ(Native(popup)->WindowID(), 0u);
        EXPECT_FALSE(Native(popup)->Visible());
    }

    combo->ShowDropdown();
    UiLoop::Settle();
    JWidget* list = combo->DropDown();
    SDL_Window* native = SDL_GetWindowFromID(Native(list)->WindowID());
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(Native(list)->Visible());
    EXPECT_NE(SDL_GetWindowFlags(native) & SDL_WINDOW_ALWAYS_ON_TOP, 0u);
    EXPECT_NE(SDL_GetWindowFlags(native) & SDL_WINDOW_SKIP_TASKBAR, 0u);
    // Its top edge on the box's bottom border, as wide as the box.
    const JPoint place = combo->MapToGlobal({0, combo->Height() - 1});
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(native, &x, &y);
    SDL_GetWindowSize(native, &width, &height);
    EXPECT_EQ((JPoint{x, y}), place);
    EXPECT_EQ((JPoint{x, y}), list->Geometry().TopLeft());
    EXPECT_EQ(width, combo->Width());
    EXPECT_EQ(height, list->Height());
    SDL_SaveBMP(SDL_GetWindowSurface(native), (ScreenshotFolder() + "/PopupFirstShow.bmp").c_str());
    // Ink of the first item's text, and the pixels a fresh paint gives.
    int inked = 0;
    for (int py = 5; py < 25; ++py)
        for (int px = 10; px < 60; ++px)
            inked += Shown(list, px, py) != 0xFFFFFF;
    EXPECT_GT(inked, 10);
    std::vector<uint32_t> first;
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
            first.push_back(Shown(list, px, py));
    Paint(list);
    std::vector<uint32_t> fresh;
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
            fresh.push_back(Shown(list, px, py));
    EXPECT_TRUE(first == fresh);
    combo->HideDropdown();

    menu->Show({300, 300});
    UiLoop::Settle();
    ASSERT_NE(SDL_GetWindowFromID(Native(menu)->WindowID()), nullptr);
    SDL_GetWindowPosition(SDL_GetWindowFromID(Native(menu)->WindowID()), &x, &y);
    EXPECT_EQ((JPoint{x, y}), menu->Geometry().TopLeft());
    EXPECT_TRUE(Native(menu)->Visible());
}

// A window that never showed has no native window yet; the program's close of
// it still reaches it.
TEST_F(SdlWindowTest, TheCloseOfAWindowNeverShownReachesIt)
{
    CountingWindow hidden;
    hidden.SetGeometry({10, 10, 109, 109});
    hidden.Close();
    Pump();
    EXPECT_EQ(hidden.mCloses, 1);
}

// A window holds no frame of pixels until it is first painted, however often
// it is sized; once it holds one, a new size gives it a frame of that size.
TEST_F(SdlWindowTest, AWindowHoldsItsPixelsFromItsFirstPaint)
{
    constexpr JColor Back = 0xFF224466;
    auto dialog = Overlay(mOwner.get(), {150, 150, 349, 299}, Back);
    dialog->SetMinimumSize({120, 90});
    dialog->SetGeometry({150, 150, 449, 349});
    EXPECT_EQ(Native(dialog.get())->mPixels, nullptr);

    dialog->SetVisible(true);
    Paint(dialog.get());
    ASSERT_NE(Native(dialog.get())->mPixels, nullptr);
    EXPECT_EQ(Pixel(dialog.get(), 0, 0), Back);
    EXPECT_EQ(Pixel(dialog.get(), 299, 199), Back);

    dialog->SetGeometry({150, 150, 549, 399});
    ASSERT_NE(Native(dialog.get())->mPixels, nullptr);
    Paint(dialog.get());
    EXPECT_EQ(Pixel(dialog.get(), 399, 249), Back);
    EXPECT_EQ(Shown(dialog.get(), 399, 249), Back & 0xFFFFFF);
}
