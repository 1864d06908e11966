#include "FakePlatform.h"
#include "FontLocale.h"

#include <viewkit/JApplication.h>
#include <viewkit/JWindow.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

constexpr uint32_t CaptionBack = 0xFF52B2FA;

class JWindowTest : public ::testing::Test
{
protected:
    JWindowTest()
    {
        PinFontLocale();
        mApplication = std::make_unique<JApplication>();
        mWindow = std::make_unique<JWindow>();
        mWindow->SetTitle("Recording settings of channel 12");
        // After the title: a change of font measures it again.
        mWindow->SetFont(JFont("DejaVu Sans", 14, JFont::Normal, 80));
    }
    ~JWindowTest() override
    {
        mWindow.reset();
        mApplication.reset();
    }

    // Pixels of the title's ink left of the three caption buttons, as
    // painted at the window's present size once its relayout is done.
    int TitleInk(int buttonWidth)
    {
        mWindow->SetVisible(true);
        mFake.Tick(2);
        mFake.PostQuit();
        JApplication::Exec(mWindow.get());
        JApplication::RequestUpdate(mWindow.get(), mWindow->LocalRect(), true);
        const auto& pixels = static_cast<FakeWindow*>(mWindow->Window())->mFrameBuffer;
        int buttons = 3 * buttonWidth;
        int ink = 0;
        for (int y = 0; y < std::min(mWindow->CaptionHeight(), mWindow->Height()); ++y)
            for (int x = 0; x < mWindow->Width() - buttons; ++x)
                ink += pixels[y * mWindow->Width() + x] != CaptionBack;
        return ink;
    }

    FakePlatform mFake;
    std::unique_ptr<JApplication> mApplication;
    std::unique_ptr<JWindow> mWindow;
};

} // namespace

// Made as small as can be, a window still shows its whole title clear of the
// caption buttons, as it does when wide, and its whole caption band.
TEST_F(JWindowTest, CaptionKeepsTheTitleApartFromTheButtons)
{
    struct Case
    {
        const char* name;
        JAlign align;
        int buttonWidth;
    };
    const Case cases[] = {
        {"left", JAlignLeft | JAlignVCenter, 45},
        {"centred", JAlignCenter, 45},
        {"centred without buttons", JAlignCenter, 0},
        {"left with narrow buttons", JAlignLeft | JAlignTop, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mWindow->SetTitleAlign(c.align);
        mWindow->SetSystemButtonSize({c.buttonWidth, c.buttonWidth > 0 ? 32 : 0});
        mWindow->SetGeometry({0, 0, 999, 299});
        int wide = TitleInk(c.buttonWidth);
        ASSERT_GT(wide, 50);
        mWindow->SetGeometry({0, 0, 119, 9});
        EXPECT_GT(mWindow->Width(), 120);
        EXPECT_EQ(mWindow->Height(), 32);
        EXPECT_EQ(static_cast<FakeWindow*>(mWindow->Window())->mMinimumSize, mWindow->MinimumSize());
        EXPECT_EQ(TitleInk(c.buttonWidth), wide);
    }
}

TEST_F(JWindowTest, TheLargerOfTheProgramsMinimumAndTheCaptionsHolds)
{
    JSize caption = mWindow->CaptionMinimumSize();
    ASSERT_GT(caption.width, 3 * 45);
    mWindow->SetMinimumSize({800, 600});
    EXPECT_EQ(mWindow->MinimumSize(), (JSize{800, 600}));
    mWindow->SetMinimumSize({10, 10});
    EXPECT_EQ(mWindow->MinimumSize(), caption);
    // A longer title needs more, and a window without a caption nothing.
    mWindow->SetTitle("Recording settings of channel 12 and of every other channel");
    EXPECT_GT(mWindow->MinimumSize().width, caption.width);
    mWindow->SetCaptionHeight(0);
    EXPECT_EQ(mWindow->MinimumSize(), (JSize{10, 10}));
}

// A window hidden before it was ever shown says it is hidden, and shows when
// asked to later.
TEST_F(JWindowTest, HidingAWindowNeverShownHidesIt)
{
    auto* platform = static_cast<FakeWindow*>(mWindow->Window());
    ASSERT_FALSE(platform->mShown);
    mWindow->SetVisible(false);
    EXPECT_FALSE(mWindow->Visible(false));
    EXPECT_FALSE(platform->mShown);
    mWindow->SetVisible(true);
    EXPECT_TRUE(mWindow->Visible(false));
    EXPECT_TRUE(platform->mShown);
    mWindow->SetVisible(false);
    EXPECT_FALSE(mWindow->Visible(false));
    EXPECT_FALSE(platform->mShown);
}
