#pragma once

#include <app/device/Device.h>
#include <app/pages/settings/SettingPage.h>

#include "recorder/RecorderDefaults.h"
#include "recorder/RecorderFixture.h"
#include "recorder/TestRecorder.h"
#include "shell/OffscreenApplication.h"

#include <corekit/JSignal.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <viewkit/JWindow.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class JTabControl;

// The settings page as the main window holds it ("MainWindow", its
// "TabControl", the page), over test recorders on loopback, each registered
// as a device in the order added. The window takes its texts as the main
// window does, by its dictionary on every language change. The UI language
// is English.
class SettingPageSession : public testing::Test
{
public:
    enum Start
    {
        Online,
        LoggedOut,
    };
    enum ApplierOrder
    {
        // The window's texts are applied before the page hears of a change.
        ApplierFirst,
        ApplierLast,
    };

protected:
    struct Recorder
    {
        RecorderIdentity identity;
        std::string folder;
        TestRecorder server;
        std::shared_ptr<Device> device;

        RecorderFixture Fixture() const { return RecorderFixture(folder); }
        // The operations the recorder was asked for since the last clear, as
        // "GetBaseSetting" or "SetChannelSetting&Channel=5" (the channel
        // query kept), the status socket left out.
        std::vector<std::string> Operations() const;
        // The body of the last request of that operation, parsed.
        nlohmann::json LastBody(const std::string& operation) const;
    };

    void SetUp() override;
    void TearDown() override;
    void BuildPage(ApplierOrder order);

    // A fixture may be changed before the recorder starts.
    Recorder& AddRecorder(const std::string& suffix, Start start = Online,
                          const std::function<void(const RecorderFixture&)>& prepare = {});
    static void LogIn(Recorder& recorder);
    static void LogOut(Recorder& recorder);
    void Unregister(const Recorder& recorder);
    // Polls on the GUI loop until the condition holds; false after the watchdog.
    static bool WaitFor(const std::function<bool()>& condition);
    // Runs what the GUI loop has queued.
    static void Settle();
    // Changes the language and lets every listener run.
    static void SwitchLanguage(int language);

    template <typename Section> Section* Find() const
    {
        for (SettingPageBase* section : mPage->Sections()) {
            if (auto* found = dynamic_cast<Section*>(section))
                return found;
        }
        return nullptr;
    }
    // The operator's clicks on a section's two buttons.
    static void ClickUpdate(SettingPageBase* section);
    static void ClickSave(SettingPageBase* section);
    // The text of the newest tip, empty when none is open; closes them all.
    std::string TakeTip();

    OffscreenApplication mApplication;
    std::vector<std::unique_ptr<Recorder>> mRecorders;
    std::unique_ptr<JWindow> mWindow;
    JTabControl* mTabs = nullptr;
    SettingPage* mPage = nullptr;
    JSignal<>::Connection mApplier;
};

// A setting group's record in the fixture, changed in place.
void ChangeSetting(const RecorderFixture& fixture, const std::string& file,
                   const std::function<void(nlohmann::json&)>& change);
