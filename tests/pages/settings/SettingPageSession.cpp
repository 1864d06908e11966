#include "SettingPageSession.h"

#include <app/common/Language.h>
#include <app/device/DeviceManager.h>
#include <app/pages/settings/SettingPageBase.h>
#include <app/shell/LanguageApplier.h>
#include <app/shell/TipWindow.h>

#include "shell/UiLoop.h"
#include "support/TestEnvironment.h"

#include <corekit/JSignalSlot.h>
#include <viewkit/JButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTabControl.h>

#include <chrono>
#include <thread>

std::vector<std::string> SettingPageSession::Recorder::Operations() const
{
    std::vector<std::string> operations;
    for (const RecorderRequest& request : server.Requests()) {
        const std::string prefix = "/Device/";
        if (request.Target.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string operation = request.Target.substr(prefix.size());
        const size_t query = operation.find('?');
        const size_t channel = operation.find("&Channel=");
        std::string name = operation.substr(0, query);
        if (name == "StatusMonitor" || name == "AudioMonitor")
            continue;
        if (channel != std::string::npos)
            name += operation.substr(channel, operation.find('&', channel + 1) - channel);
        operations.push_back(name);
    }
    return operations;
}

nlohmann::json SettingPageSession::Recorder::LastBody(const std::string& operation) const
{
    nlohmann::json body;
    for (const RecorderRequest& request : server.Requests()) {
        if (request.Target.find("/Device/" + operation + "?") == 0)
            body = nlohmann::json::parse(request.Body, nullptr, false);
    }
    return body;
}

void SettingPageSession::SetUp()
{
    Language::Instance()->SetLanguage(Language::English);
}

void SettingPageSession::BuildPage(ApplierOrder order)
{
    mWindow = std::make_unique<JWindow>();
    mWindow->mName = "MainWindow";
    mWindow->SetGeometry({0, 0, 1099, 699});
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
    LanguageApplier::Apply(mWindow.get());
    mWindow->SetVisible(true);
    // A few turns of the GUI loop lay the window out.
    int turns = 0;
    EXPECT_TRUE(UiLoop::RunUntil([&turns] { return ++turns > 3; }));
    Settle();
}

void SettingPageSession::TearDown()
{
    Language::Instance()->Changed.Disconnect(mApplier);
    TakeTip();
    mWindow.reset();
    mPage = nullptr;
    for (auto& recorder : mRecorders)
        Unregister(*recorder);
    Settle();
}

SettingPageSession::Recorder&
SettingPageSession::AddRecorder(const std::string& suffix, Start start,
                                const std::function<void(const RecorderFixture&)>& prepare)
{
    if (!mPage)
        BuildPage(ApplierLast);
    auto* test = testing::UnitTest::GetInstance()->current_test_info();
    auto recorder = std::make_unique<Recorder>();
    recorder->folder = MakeTestFolder(std::string(test->name()) + "." + suffix);
    recorder->identity.ID = "E" + std::string(test->name()).substr(0, 30) + suffix;
    recorder->identity.Password = "secret";
    EXPECT_TRUE(WriteDefaultFixture(recorder->folder, recorder->identity));
    if (prepare)
        prepare(recorder->Fixture());
    EXPECT_TRUE(recorder->server.Start(recorder->folder));
    auto& registry = DeviceManager::Instance();
    EXPECT_TRUE(registry.RegisterDevice(JString("Recorder " + suffix), JString(recorder->identity.ID)));
    recorder->device = registry.FindDevice(JString(recorder->identity.ID));
    EXPECT_TRUE(recorder->device);
    if (recorder->device) {
        std::lock_guard lock(recorder->device->Mutex);
        recorder->device->Address = "127.0.0.1";
        recorder->device->Port = recorder->server.Port();
        recorder->device->Channels = recorder->identity.Channels;
        recorder->device->UserName = JString(recorder->identity.UserName);
        recorder->device->Password = JString(recorder->identity.Password);
    }
    mRecorders.push_back(std::move(recorder));
    Recorder& added = *mRecorders.back();
    if (start == Online)
        LogIn(added);
    Settle();
    added.server.ClearRequests();
    return added;
}

void SettingPageSession::LogIn(Recorder& recorder)
{
    Device* device = recorder.device.get();
    {
        std::lock_guard lock(device->Mutex);
        device->LoginImpl();
    }
    EXPECT_TRUE(WaitFor([device] { return device->ConnectState == Connected; }));
}

void SettingPageSession::LogOut(Recorder& recorder)
{
    std::lock_guard lock(recorder.device->Mutex);
    recorder.device->LogoutImpl();
}

void SettingPageSession::Unregister(const Recorder& recorder)
{
    auto& registry = DeviceManager::Instance();
    for (size_t index = 0; index < registry.Devices.size(); ++index) {
        if (registry.Devices[index] == recorder.device) {
            registry.UnregisterDevice(int(index));
            return;
        }
    }
}

bool SettingPageSession::WaitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        JSignalSlot::ExecAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void SettingPageSession::Settle()
{
    for (int pass = 0; pass < 3; ++pass)
        JSignalSlot::ExecAll();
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
    for (JObject* child : JVector<JObject*>(mWindow->Children())) {
        if (auto* tip = dynamic_cast<TipWindow*>(child)) {
            text = tip->TextLabel()->Text().StdString();
            delete tip;
        }
    }
    return text;
}

void ChangeSetting(const RecorderFixture& fixture, const std::string& file,
                   const std::function<void(nlohmann::json&)>& change)
{
    nlohmann::json record = fixture.Read(file).value_or(nlohmann::json::object());
    change(record);
    EXPECT_TRUE(fixture.Write(file, record));
}
