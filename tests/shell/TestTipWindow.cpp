#include <app/common/Language.h>
#include <app/shell/Resources.h>
#include <app/shell/Skin.h>
#include <app/shell/TipWindow.h>
#include <app/shell/TipsWindow.h>

#include "shell/DeviceTexts.h"
#include "shell/SdlClicks.h"
#include "shell/WindowPicture.h"
#include "support/ChildTest.h"
#include "support/LanguageGuard.h"
#include "support/OffscreenApplication.h"
#include "support/UiLoop.h"

#include <corekit/JSignalSlot.h>
#include <viewkit/JFontMetrics.h>
#include <viewkit/JImageButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/Platform.h>
#include <viewkit/PlatformWindow.h>
#include <viewkit/SdlPlatform.h>
#include <viewkit/SdlWindow.h>

#include <SDL.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The tip and message windows on SDL's offscreen driver, with the shipped
// language files from the working folder.

namespace {

class TipWindowTest : public ::testing::Test
{
protected:
    TipWindowTest()
    {
        Skin::Instance()->SetBackgroundColor(0xFF52B2FA);
        mOwner = std::make_unique<JWindow>();
        mOwner->SetGeometry({100, 100, 699, 499});
        mOwner->SetVisible(true);
    }

    std::vector<TipWindow*> Tips() const
    {
        std::vector<TipWindow*> tips;
        for (JObject* child : mOwner->Children())
            if (auto* tip = dynamic_cast<TipWindow*>(child))
                tips.push_back(tip);
        return tips;
    }

    TipWindow* OnlyTip() const
    {
        std::vector<TipWindow*> tips = Tips();
        return tips.size() == 1 ? tips.front() : nullptr;
    }

    void DeleteTips()
    {
        for (TipWindow* tip : Tips())
            delete tip;
    }

    static int TextWidth(const JString& text)
    {
        JRect bounds = JFontMetrics(JFont("Microsoft YaHei", 12, JFont::Normal, 80)).BoundingRect(text, true);
        return bounds.right - bounds.left + 1;
    }

    // A nested loop that never ends fails the test instead of hanging it.
    void TearDown() override { EXPECT_FALSE(mWatchdog.Fired()); }

    LanguageGuard mLanguage;
    OffscreenApplication mApplication;
    UiLoop::Watchdog mWatchdog;
    std::unique_ptr<JWindow> mOwner;
};

} // namespace

// The text a result shows, by language, the number of messages the device
// kept (English, Simplified, Traditional Chinese) and success.
TEST_F(TipWindowTest, ResultTextByLanguageAndMessages)
{
    struct Words
    {
        int language;
        std::string succeeded;
        std::string failed;
    };
    const Words languages[] = {
        {Language::SimplifiedChinese, "操作成功", "网络请求失败"},
        {Language::TraditionalChinese, "操作成功", "網路請求失敗"},
        {Language::English, "Operation succeeded", "Network request failed"},
    };
    for (const Words& words : languages) {
        Language::Instance()->SetLanguage(words.language);
        for (int count = 0; count <= 3; ++count) {
            for (bool ok : {true, false}) {
                std::string expected;
                if (ok)
                    expected = words.succeeded;
                else if (count == 0)
                    expected = words.failed;
                else if (words.language == Language::SimplifiedChinese && count >= 2)
                    expected = "存储已满";
                else
                    expected = "Storage is full";
                SCOPED_TRACE(testing::Message()
                             << "language " << words.language << ", " << count << " messages, ok " << ok);
                TipWindow::ShowResult(mOwner.get(), ok, FirstDeviceTexts(count));
                TipWindow* tip = OnlyTip();
                ASSERT_NE(tip, nullptr);
                EXPECT_EQ(tip->TextLabel()->Text(), expected.c_str());
                const JImage& icon = ok ? Resources::TipWindowCorrect : Resources::TipWindowError;
                EXPECT_EQ(tip->Icon()->ImageNormal().Pixel(), icon.Pixel());
                EXPECT_TRUE(tip->Visible(false));
                DeleteTips();
            }
        }
    }
}

// 120 wide at least, else the text's width plus 40; the icon stays centred
// above the text.
TEST_F(TipWindowTest, WidthFollowsTheText)
{
    const std::string texts[] = {"", "OK", "操作成功", "The device refused the new recording schedule"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        int expected = std::max(120, TextWidth(JString(text)) + 40);
        TipWindow::Show(mOwner.get(), text.size() < 40, JString(text));
        TipWindow* tip = OnlyTip();
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->Width(), expected);
        EXPECT_EQ(tip->Height(), 100);
        EXPECT_EQ(tip->Icon()->Geometry(), (JRect{(expected - 50) / 2, 10, (expected - 50) / 2 + 49, 59}));
        EXPECT_EQ(tip->TextLabel()->Geometry(), (JRect{0, 60, expected - 1, 99}));
        // Centred on the owner, 600 x 400 at (100, 100).
        EXPECT_EQ(tip->Geometry().left, 100 + (599 - (expected - 1)) / 2);
        EXPECT_EQ(tip->Geometry().top, 100 + (399 - 99) / 2);
        JApplication::RequestUpdate(mOwner.get(), mOwner->LocalRect(), true);
        JApplication::RequestUpdate(tip, tip->LocalRect(), true);
        // No drop shadow on SDL: a frame in the border grey instead.
        const uint32_t* pixels = tip->Window()->mPixels;
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels[0], 0xFFE6E6E6u);
        EXPECT_EQ(pixels[tip->Width() * 100 - 1], 0xFFE6E6E6u);
        EXPECT_EQ(pixels[tip->Width() * 5 + 5], 0xFFFFFFFFu);
        EXPECT_NE(SaveWindowPicture({mOwner.get(), tip}, "TipWindow" + std::to_string(text.size())), "");
        DeleteTips();
    }
    EXPECT_GT(TextWidth("The device refused the new recording schedule") + 40, 120);
}

// A text too long for one line wraps at its spaces, or between characters
// where it has none, within the screen's work area; beyond a few lines it
// ends in an ellipsis. The tip keeps the whole text, and grows a line's
// height for each line it shows.
TEST_F(TipWindowTest, ALongTextWrapsWithinTheScreenAndEndsInAnEllipsis)
{
    const JRect work = Platform::GetWorkArea({400, 300});
    ASSERT_TRUE(work.IsValid());
    const int lineHeight =
        JFontMetrics(JFont("Microsoft YaHei", 12, JFont::Normal, 80)).BoundingRect("", false).Height();
    // Lines stand a fifth of their height apart.
    const int pitch = lineHeight * 6 / 5;
    auto repeated = [](const std::string& unit, size_t bytes) {
        std::string text;
        while (text.size() < bytes)
            text += unit;
        return text;
    };
    struct Case
    {
        std::string name;
        std::string text;
        // The lines shown joined again: with a space where words were broken.
        std::string separator;
        int lines;
        bool cut;
    };
    const Case cases[] = {
        {"a megabyte of words", repeated("The recorder refused this request. ", 1 << 20), " ",
         TipWindow::MaxLines, true},
        {"a megabyte without spaces", repeated("录音设备拒绝了这个请求。", 1 << 20), "", TipWindow::MaxLines,
         true},
        {"two lines of words", "", " ", 2, false},
    };
    // One and a half screens wide.
    std::string twoLines;
    while (TextWidth(JString(twoLines)) < work.Width() * 3 / 2)
        twoLines += "Storage is full. ";
    twoLines.pop_back();
    int picture = 0;
    for (Case c : cases) {
        if (c.text.empty())
            c.text = twoLines;
        SCOPED_TRACE(c.name);
        TipWindow::Show(mOwner.get(), false, JString(c.text));
        TipWindow* tip = OnlyTip();
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->TextLabel()->Text().StdString(), c.text);
        const JRect place = tip->Geometry();
        EXPECT_GE(place.left, work.left);
        EXPECT_LE(place.right, work.right);
        EXPECT_LE(tip->Width(), work.Width());
        const JVector<JString>& lines = tip->TextLines();
        ASSERT_EQ(lines.Size(), c.lines);
        EXPECT_EQ(tip->Height(), 100 + (c.lines - 1) * pitch);
        std::string joined;
        for (const JString& line : lines) {
            EXPECT_LE(TextWidth(line) + 40, tip->Width()) << line;
            joined += (joined.empty() ? "" : c.separator) + line.StdString();
        }
        const std::string ellipsis = "\u2026";
        EXPECT_EQ(joined.ends_with(ellipsis), c.cut);
        if (c.cut)
            joined.resize(joined.size() - ellipsis.size());
        // What is shown is the text's beginning, in order.
        std::string trimmed = joined;
        while (!trimmed.empty() && trimmed.back() == ' ')
            trimmed.pop_back();
        EXPECT_EQ(c.text.compare(0, trimmed.size(), trimmed), 0) << trimmed;
        if (!c.cut) {
            while (!joined.empty() && joined.back() == ' ')
                joined.pop_back();
            std::string text = c.text;
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            EXPECT_EQ(joined, text);
        }
        JApplication::RequestUpdate(mOwner.get(), mOwner->LocalRect(), true);
        JApplication::RequestUpdate(tip, tip->LocalRect(), true);
        EXPECT_NE(SaveWindowPicture({mOwner.get(), tip}, "TipWindowLongText" + std::to_string(++picture)),
                  "");
        DeleteTips();
    }
}

// A tip on a widget deep in a window sits on that window.
TEST_F(TipWindowTest, SitsOnTheTopWindow)
{
    auto* inner = new JWidget(new JWidget(mOwner.get()));
    TipWindow::Show(inner, false, "x");
    EXPECT_NE(OnlyTip(), nullptr);
    EXPECT_TRUE(inner->Children().IsEmpty());
}

// A tip closes itself when its time is up, and the toolkit deletes it.
TEST_F(TipWindowTest, ClosesItselfWhenItsTimeIsUp)
{
    for (bool ok : {true, false}) {
        TipWindow::Show(mOwner.get(), ok, "Saved");
        TipWindow* tip = OnlyTip();
        ASSERT_NE(tip, nullptr);
        std::weak_ptr<const void> alive = tip->SlotToken();
        EXPECT_TRUE(UiLoop::RunUntil([&] { return alive.expired(); })) << ok;
    }
}

// Notes when a window is on screen.
class MappedWatch : public JObject
{
public:
    bool EventFilter(JObject*, JEvent* event) override
    {
        if (event->Type() == JEvent::WindowEvent &&
            static_cast<JWindowEvent*>(event)->mKind == JWindowEvent::Mapped)
            mMapped = std::chrono::steady_clock::now();
        return false;
    }

    std::optional<std::chrono::steady_clock::time_point> mMapped;
};

// A tip is readable for its whole time once it is on screen, also when it
// appears later than it was opened: the first window of a program appears
// only after a delay.
TEST(TipWindowOnScreen, ItsTimeCountsFromWhenItAppears)
{
    // The first window of a process of its own.
    if (RanInChild())
        return;
    OffscreenApplication application;
    UiLoop::Watchdog watchdog;
    // Not shown, it keeps the loop going once the tip has gone.
    JWindow owner;
    auto* tip = new TipWindow(&owner);
    MappedWatch watch;
    tip->InstallEventFilter(&watch);
    const std::weak_ptr<const void> alive = tip->SlotToken();
    tip->Open(false, "Settings set aside");
    ASSERT_TRUE(UiLoop::RunUntil([&] { return alive.expired(); }));
    const auto closed = std::chrono::steady_clock::now();
    ASSERT_TRUE(watch.mMapped.has_value()) << "never on screen";
    // The timer counts in 50 ms steps.
    EXPECT_GE(closed - *watch.mMapped, std::chrono::milliseconds(TipWindow::FailureDuration - 50));
    EXPECT_FALSE(watchdog.Fired());
}

// A tip goes with its parent at once, whatever time it had left; its timer
// stops without a word.
TEST_F(TipWindowTest, GoesWithItsParent)
{
    auto* parent = new JWindow();
    parent->SetVisible(true);
    TipWindow::Show(parent, false, "Failed");
    TipWindow* tip = nullptr;
    for (JObject* child : parent->Children())
        tip = tip ? tip : dynamic_cast<TipWindow*>(child);
    ASSERT_NE(tip, nullptr);
    std::weak_ptr<const void> alive = tip->SlotToken();
    delete parent;
    EXPECT_TRUE(alive.expired());
    EXPECT_TRUE(UiLoop::RunUntil([] { return true; }));
}

// The plain message window: 120 x 100 over its parent, modal, showing the
// text; a click or a close ends Exec and leaves the window to its owner.
TEST_F(TipWindowTest, MessageWindowEndsOnAClickOrAClose)
{
    TipsWindow window(mOwner.get());
    const bool viaClick[] = {true, false};
    for (bool click : viaClick) {
        bool blocking = false;
        JSignalSlot::Push([&] {
            blocking = SdlPlatform::Instance().InputBlocked(static_cast<SdlWindow*>(mOwner->Window()));
            if (click) {
                QueueClick(&window, {60, 30});
                return;
            }
            SDL_Event close{};
            close.type = SDL_WINDOWEVENT;
            close.window.event = SDL_WINDOWEVENT_CLOSE;
            close.window.windowID = static_cast<SdlWindow*>(window.Window())->WindowID();
            SDL_PushEvent(&close);
        });
        EXPECT_TRUE(window.Exec("Backup finished"));
        EXPECT_TRUE(blocking);
        EXPECT_FALSE(window.Visible(false)) << click;
        EXPECT_EQ(window.TextLabel()->Text(), "Backup finished");
        EXPECT_EQ(window.Geometry(), (JRect{340, 250, 459, 349}));
    }
    EXPECT_TRUE(UiLoop::RunUntil([] { return true; }));
}
