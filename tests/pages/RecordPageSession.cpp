#include "RecordPageSession.h"

#include <app/common/Language.h>
#include <app/device/DeviceManager.h>
#include <app/shell/TipWindow.h>

#include "support/TestEnvironment.h"

#include <corekit/JSignalSlot.h>
#include <viewkit/JApplication.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JDateTimeEditor.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>

#include <chrono>
#include <thread>

void RecordPageSession::SetUp()
{
    Language::Instance()->SetLanguage(Language::English);
    mWindow = std::make_unique<JWindow>();
    mWindow->SetGeometry({0, 0, 1099, 699});
    mPage = new RecordPage();
    mPage->SetParent(mWindow.get());
    mPage->SetDock(JDockFill);
    mWindow->SetVisible(true);
}

void RecordPageSession::TearDown()
{
    mWindow.reset();
    mPage = nullptr;
    auto& registry = DeviceManager::Instance();
    for (auto& recorder : mRecorders) {
        for (size_t i = 0; i < registry.Devices.size(); ++i) {
            if (registry.Devices[i] == recorder->device) {
                registry.UnregisterDevice(int(i));
                break;
            }
        }
    }
}

RecordPageSession::Recorder& RecordPageSession::AddRecorder(const std::string& suffix)
{
    auto* test = testing::UnitTest::GetInstance()->current_test_info();
    auto recorder = std::make_unique<Recorder>();
    recorder->folder = MakeTestFolder(std::string(test->name()) + "." + suffix);
    recorder->identity.ID = "E" + std::string(test->name()).substr(0, 30) + suffix;
    recorder->identity.Channels = 4;
    recorder->identity.Password = "secret";
    EXPECT_TRUE(WriteDefaultFixture(recorder->folder, recorder->identity));
    RecordingPlan plan;
    plan.Days = {{2024, 2, 28}, {2024, 2, 29}, {2024, 3, 1}};
    plan.Channels = 4;
    plan.PerChannel = 3;
    plan.Skip = 0;
    recorder->recordings = WriteRecordings(recorder->folder, plan).value_or(std::vector<RecorderRecording>{});
    EXPECT_TRUE(recorder->server.Start(recorder->folder));
    auto& registry = DeviceManager::Instance();
    EXPECT_TRUE(registry.RegisterDevice(JString("Recorder " + suffix), JString(recorder->identity.ID)));
    recorder->device = registry.FindDevice(JString(recorder->identity.ID));
    EXPECT_TRUE(recorder->device);
    if (recorder->device) {
        std::lock_guard lock(recorder->device->Mutex);
        recorder->device->Address = "127.0.0.1";
        recorder->device->Port = recorder->server.Port();
        recorder->device->Channels = 4;
        recorder->device->UserName = JString(recorder->identity.UserName);
        recorder->device->Password = JString(recorder->identity.Password);
        recorder->device->LoginImpl();
    }
    Device* device = recorder->device.get();
    EXPECT_TRUE(WaitFor([device] { return device && device->ConnectState == Connected; }));
    recorder->server.ClearRequests();
    mRecorders.push_back(std::move(recorder));
    return *mRecorders.back();
}

bool RecordPageSession::WaitFor(const std::function<bool()>& condition)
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

namespace {

JObject* Find(JObject* root, const char* name)
{
    if (root->mName == name)
        return root;
    for (JObject* child : root->Children()) {
        if (JObject* found = Find(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

JCheckBox* RecordPageSession::CheckBox(const char* name) const
{
    return dynamic_cast<JCheckBox*>(Find(mPage, name));
}

JTextBox* RecordPageSession::TextBox(const char* name) const
{
    return dynamic_cast<JTextBox*>(Find(mPage, name));
}

JComboBox* RecordPageSession::ComboBox(const char* name) const
{
    return dynamic_cast<JComboBox*>(Find(mPage, name));
}

JDateTimeEditor* RecordPageSession::Editor(int which) const
{
    int seen = 0;
    for (JObject* child : Find(mPage, "Container")->Children()) {
        if (auto* editor = dynamic_cast<JDateTimeEditor*>(child); editor && seen++ == which)
            return editor;
    }
    return nullptr;
}

std::string RecordPageSession::TipText() const
{
    std::string text;
    for (JObject* child : mWindow->Children()) {
        if (auto* tip = dynamic_cast<TipWindow*>(child))
            text = tip->TextLabel()->Text().StdString();
    }
    return text;
}

void RecordPageSession::WhenModal(std::function<void()> action)
{
    JSignalSlot::Push(std::move(action));
}

std::vector<std::string> RecordPageSession::Column(int column)
{
    std::vector<std::string> values;
    RecordModel& model = mPage->Model();
    std::lock_guard lock(model.Mutex());
    for (int row = 0; row < model.RowCount(); ++row)
        values.push_back(model.RowData(row, column).ToString().StdString());
    return values;
}
