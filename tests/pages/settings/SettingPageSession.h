#pragma once

#include <app/pages/settings/SettingPage.h>

#include "pages/PageSession.h"

#include <corekit/JSignal.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

class JTabControl;

// The settings page as the main window holds it ("MainWindow", its
// "TabControl", the page), over the session's test recorders. The window
// takes its texts as the main window does, by its dictionary on every
// language change.
class SettingPageSession : public PageSession
{
public:
    enum ApplierOrder
    {
        // The window's texts are applied before the page hears of a change.
        ApplierFirst,
        ApplierLast,
    };

protected:
    void TearDown() override;
    void BuildPage(ApplierOrder order);

    // The page is built first when it is not yet; a fixture may be changed
    // before the recorder starts.
    Recorder& AddRecorder(const std::string& suffix, Start start = Online,
                          const std::function<void(const RecorderFixture&)>& prepare = {});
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

    JTabControl* mTabs = nullptr;
    SettingPage* mPage = nullptr;
    JSignal<>::Connection mApplier;
};

// A setting group's record in the fixture, changed in place.
void ChangeSetting(const RecorderFixture& fixture, const std::string& file,
                   const std::function<void(nlohmann::json&)>& change);
