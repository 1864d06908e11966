/*
 * Tests TabPageBase under an offscreen application: a one-pixel left border in 0xFFE6E6E6, a tab
 * button only in WithTabButton mode, and a tab button background that tracks Skin's background
 * colour on shown and hidden pages and after the selection changes.
 */
#include <app/shell/Skin.h>
#include <app/shell/TabPageBase.h>

#include "support/OffscreenApplication.h"

#include <viewkit/JImageButton.h>
#include <viewkit/JTabControl.h>

#include <gtest/gtest.h>

namespace {

class TabPageBaseTest : public ::testing::Test
{
protected:
    // The application exists before each test body runs, so widgets built there have it.
    OffscreenApplication mApplication;
};

} // namespace

TEST_F(TabPageBaseTest, ThinLeftBorderInTheSkinsBorderColour)
{
    for (auto mode : {JTabPage::WithTabButton, JTabPage::WithoutTabButton}) {
        TabPageBase page(mode);
        EXPECT_EQ(page.Border(), (JMargin{.left = 1}));
        EXPECT_EQ(page.BorderColor().Value(), 0xFFE6E6E6u);
        EXPECT_EQ(page.TabButton() != nullptr, mode == JTabPage::WithTabButton);
    }
}

// The tab button's back follows the accent whether its page is shown or not.
TEST_F(TabPageBaseTest, TabButtonBackFollowsTheAccent)
{
    JTabControl tabs;
    auto* shown = new TabPageBase(JTabPage::WithTabButton);
    auto* hidden = new TabPageBase(JTabPage::WithTabButton);
    auto* buttonless = new TabPageBase(JTabPage::WithoutTabButton);
    for (TabPageBase* page : {shown, hidden, buttonless})
        tabs.AddPage(page);
    tabs.SetSelectedIndex(0);
    // Two accents are used, so a button that kept the first colour fails the second round.
    for (JColor accent : {JColor(0xFF52B2FA), JColor(0xFF00AA00)}) {
        Skin::Instance()->SetBackgroundColor(accent);
        EXPECT_EQ(shown->TabButton()->BackColor().Value(), accent.Value());
        EXPECT_EQ(hidden->TabButton()->BackColor().Value(), accent.Value());
        // A page shown later shows its button in the accent too.
        tabs.SetSelectedIndex(1);
        EXPECT_EQ(hidden->TabButton()->BackColor().Value(), accent.Value());
        EXPECT_EQ(shown->TabButton()->BackColor().Value(), accent.Value());
        tabs.SetSelectedIndex(0);
    }
}
