/*
 * Hosts one SettingPage in a tab control filling the session's window and drives it for tests.
 * BuildPage ties the window's text applier to language changes either before or after the page
 * exists. AddRecorder builds the page on first use, and TearDown unhooks the applier before
 * releasing the window.
 */
#include "SettingPageSession.h"

#include <app/common/Language.h>
#include <app/pages/settings/SettingPageBase.h>
#include <app/shell/LanguageApplier.h>
#include <app/shell/TipWindow.h>

#include "support/UiLoop.h"

#include <viewkit/JButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTabControl.h>

void SettingPageSession::BuildPage(ApplierOrder order)
{
    // Captures the raw window pointer, so the connection must be dropped before the window goes,
    // as TearDown does.
    const auto apply = [window = mWindow.get()] { LanguageApplier::Apply(window); };
    if (order == ApplierFirst)
        mApplier = Language::Instance()->Changed.Connect(apply);
    mTabs = new JTabControl(mWindow.get());
    mTabs->mName = "TabControl";
    mTabs->SetDock(JDockFill);
    mPage = new SettingPage();
    mPage->mName = "SettingPage";
    mTabs->AddPage(mPage);
    if (order == ApplierLast)
        mApplier = Language::Instance()->Changed.Connect(apply);
    // Changed fires only on later switches, so the current language is applied once here.
    LanguageApplier::Apply(mWindow.get());
    mWindow->SetVisible(true);
    // A few turns of the GUI loop lay the window out.
    int turns = 0;
    // The predicate turns true on its fourth call.
    EXPECT_TRUE(UiLoop::RunUntil([&turns] { return ++turns > 3; }));
    Settle();
}

void SettingPageSession::TearDown()
{
    // Dropped first, because the applier's lambda still points at the window released below.
    Language::Instance()->Changed.Disconnect(mApplier);
    TakeTip();
    mWindow.reset();
    mPage = nullptr;
    PageSession::TearDown();
    Settle();
}

SettingPageSession::Recorder&
SettingPageSession::AddRecorder(const std::string& suffix, Start start,
                                const std::function<void(const RecorderFixture&)>& prepare)
{
    if (!mPage)
        BuildPage(ApplierLast);
    Recorder& added = PageSession::AddRecorder(
        suffix, start, [&prepare](Recorder& recorder) { recorder.prepare = prepare; });
    Settle();
    // Requests made before this point are dropped, so a test's checks see only what it triggers
    // itself.
    added.server.ClearRequests();
    return added;
}

void SettingPageSession::SwitchLanguage(int language)
{
    Language::Instance()->SetLanguage(language);
    Settle();
}

void SettingPageSession::ClickUpdate(SettingPageBase* section)
{
    section->UpdateButton()->mClicked(section->UpdateButton());
}

void SettingPageSession::ClickSave(SettingPageBase* section)
{
    section->SaveButton()->mClicked(section->SaveButton());
}

std::string SettingPageSession::TakeTip()
{
    std::string text;
    if (!mWindow)
        return text;
    // A copy of the child list is walked, so deleting a tip inside the loop leaves the iteration
    // intact.
    for (JObject* child : JVector<JObject*>(mWindow->Children())) {
        if (auto* tip = dynamic_cast<TipWindow*>(child)) {
            // Each tip found overwrites text, so the last one in child order is the one returned.
            text = tip->TextLabel()->Text().StdString();
            delete tip;
        }
    }
    return text;
}

void ChangeSetting(const RecorderFixture& fixture, const std::string& file,
                   const std::function<void(nlohmann::json&)>& change)
{
    // A missing record starts as an empty object, so change can build it from nothing.
    nlohmann::json record = fixture.Read(file).value_or(nlohmann::json::object());
    change(record);
    EXPECT_TRUE(fixture.Write(file, record));
}
