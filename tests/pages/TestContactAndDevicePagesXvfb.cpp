#include "DemoProgram.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The contacts page and the device management page on a private X server,
// each in the page host, driven with real input; a screenshot of each step
// that the operator would look at.

namespace {

class PageXvfb : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::string missing = XvfbSession::MissingTools(); !missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_TRUE(mX.Start(1024, 600));
    }

    void Start(const std::string& page)
    {
        mHost = std::make_unique<ChildProcess>(std::vector<std::string>{PAGE_HOST, page, MakeTestFolder(page + "Xvfb")});
        ASSERT_TRUE(mHost->IsRunning());
        ASSERT_TRUE(ReadUntilReady(*mHost, mAt));
    }

    int Click(const std::string& name, const std::string& repeat = "1")
    {
        const auto& [x, y] = mAt.at(name);
        return mX.XDoTool({"mousemove", "--sync", x, y, "click", "--repeat", repeat, "--delay", "80", "1"});
    }

    // Waits for the dialog's window, shown, by its title; false after 30 s.
    bool DialogShows(const std::string& title)
    {
        for (int attempt = 0; attempt < 300; ++attempt) {
            std::string id;
            if (mX.XDoTool({"search", "--onlyvisible", "--name", title}, &id) == 0 && !id.empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Waits until no window shown has that title; false after 30 s.
    bool DialogGone(const std::string& title)
    {
        for (int attempt = 0; attempt < 300; ++attempt) {
            std::string id;
            if (mX.XDoTool({"search", "--onlyvisible", "--name", title}, &id) != 0 || id.empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    void TypeInto(const std::string& box, const std::string& text)
    {
        ASSERT_EQ(Click(box), 0);
        ASSERT_EQ(mX.XDoTool({"type", "--delay", "30", text}), 0);
    }

    void Screenshot(const std::string& name)
    {
        // Off the controls, so that the picture shows them as they are.
        ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", "1010", "590"}), 0);
        ASSERT_TRUE(SaveSettledScreenshot(mX, name)) << name;
    }

    XvfbSession mX;
    std::unique_ptr<ChildProcess> mHost;
    DemoPositions mAt;
};

TEST_F(PageXvfb, AddAContactTypeItAndConfirm)
{
    Start("ContactsPage");
    ASSERT_EQ(Click("AddContactButton"), 0);
    ASSERT_TRUE(DialogShows("New contact"));
    TypeInto("NameBox", "Wang Fang");
    TypeInto("PhoneNumberBox", "5550199");
    Screenshot("ContactsPageEditor");
    ASSERT_EQ(Click("ConfirmButton"), 0);
    EXPECT_EQ(ReadUntil(*mHost, "contacts "), "contacts 3 Wang Fang");
    Screenshot("ContactsPageAdded");
}

// Esc in the contact editor is its Cancel, though its name box has the
// keyboard: the editor closes and keeps nothing of what was typed, and the
// contact added next is the third.
TEST_F(PageXvfb, EscCancelsTheContactEditor)
{
    Start("ContactsPage");
    ASSERT_EQ(Click("AddContactButton"), 0);
    ASSERT_TRUE(DialogShows("New contact"));
    XvfbSession::PressTaken();
    TypeInto("NameBox", "Zhao Min");
    ASSERT_EQ(mX.XDoTool({"key", "Escape"}), 0);
    ASSERT_TRUE(DialogGone("New contact")) << "Esc left the editor open";
    Screenshot("ContactsPageEditorEscaped");
    ASSERT_EQ(Click("AddContactButton"), 0);
    ASSERT_TRUE(DialogShows("New contact"));
    TypeInto("NameBox", "Wang Fang");
    ASSERT_EQ(Click("ConfirmButton"), 0);
    EXPECT_EQ(ReadUntil(*mHost, "contacts "), "contacts 3 Wang Fang");
}

TEST_F(PageXvfb, ScanRegisterTheFoundDeviceByName)
{
    Start("DeviceManagePage");
    ASSERT_EQ(Click("ScanButton"), 0);
    EXPECT_EQ(ReadUntil(*mHost, "scan done"), "scan done 1");
    // Two clicks within the double-click time.
    ASSERT_EQ(Click("ScanRow0", "2"), 0);
    ASSERT_TRUE(DialogShows("Register device"));
    TypeInto("NameBox", "Front desk");
    Screenshot("DeviceManagePageRegister");
    ASSERT_EQ(Click("RegisterButton"), 0);
    EXPECT_EQ(ReadUntil(*mHost, "registered"), "registered Front desk");
    Screenshot("DeviceManagePageRegistered");

    // The same ID typed in again: the dialog stays, with a tip that says why.
    ASSERT_EQ(Click("CreateButton"), 0);
    ASSERT_TRUE(DialogShows("Register device"));
    TypeInto("IdBox", "EDEVICEMANAGEHOST001");
    TypeInto("NameBox", "Again");
    ASSERT_EQ(Click("RegisterButton"), 0);
    EXPECT_EQ(ReadUntil(*mHost, "tip "), "tip This device is already registered");
    Screenshot("DeviceManagePageRefused");
    EXPECT_TRUE(DialogShows("Register device"));
}

} // namespace
