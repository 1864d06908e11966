#include "MonitorPageSession.h"

#include <app/common/Language.h>
#include <app/device/DeviceManager.h>
#include <app/pages/RowMenu.h>
#include <app/services/AudioPlayer.h>
#include <app/shell/Resources.h>

#include "recorder/RecorderFixture.h"
#include "support/TestEnvironment.h"

#include <corekit/JSignalSlot.h>
#include <viewkit/JGridList.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

void MonitorPageSession::SetUp()
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Language::Instance()->SetLanguage(Language::English);
    mWindow = std::make_unique<JWindow>();
    mWindow->SetGeometry({0, 0, 1099, 699});
    mPage = new MonitorPage();
    mPage->SetParent(mWindow.get());
    mPage->SetDock(JDockFill);
    mWindow->SetVisible(true);
}

void MonitorPageSession::TearDown()
{
    AudioPlayer::Instance()->Stop();
    for (auto& recorder : mRecorders)
        Unregister(*recorder);
    mWindow.reset();
    mPage = nullptr;
    JSignalSlot::ExecAll();
}

MonitorPageSession::Recorder& MonitorPageSession::AddRecorder(const std::string& suffix, Start start)
{
    auto* test = testing::UnitTest::GetInstance()->current_test_info();
    auto recorder = std::make_unique<Recorder>();
    recorder->folder = MakeTestFolder(std::string(test->name()) + "." + suffix);
    recorder->identity.ID = "E" + std::string(test->name()).substr(0, 30) + suffix;
    recorder->identity.Password = "secret";
    EXPECT_TRUE(WriteDefaultFixture(recorder->folder, recorder->identity));
    // Every line's sound is a byte of its own, in a loop.
    std::filesystem::create_directories(recorder->folder + "/Audio");
    for (int channel = 1; channel <= recorder->identity.Channels; ++channel)
        std::ofstream(recorder->folder + "/" + RecorderFixture::AudioFile(channel), std::ios::binary)
            << std::string(8000, char(0x10 + channel));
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
    if (start == Online) {
        LogIn(added);
        Device* device = added.device.get();
        EXPECT_TRUE(WaitFor([device] { return device && device->ConnectState == Connected; }));
    }
    return added;
}

void MonitorPageSession::LogIn(Recorder& recorder)
{
    if (!recorder.device)
        return;
    std::lock_guard lock(recorder.device->Mutex);
    recorder.device->LoginImpl();
}

void MonitorPageSession::Unregister(const Recorder& recorder)
{
    auto& registry = DeviceManager::Instance();
    for (size_t index = 0; index < registry.Devices.size(); ++index) {
        if (registry.Devices[index] == recorder.device) {
            registry.UnregisterDevice(int(index));
            return;
        }
    }
}

bool MonitorPageSession::WaitFor(const std::function<bool()>& condition)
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

int MonitorPageSession::GridRows() const
{
    return mPage->GridList()->GetMetrics().mRowCount;
}

std::string MonitorPageSession::CellText(int row, int column)
{
    ChannelStatusModel& model = mPage->Model();
    model.Lock();
    JVariant value = model.RowData(row, column);
    std::string text = value.IsString() && value.GetString() ? value.GetString() : "";
    if (value.GetType() == JVariant::Int)
        text = std::to_string(value.GetInt());
    model.Unlock();
    return text;
}

bool MonitorPageSession::ShowsIcon(int row)
{
    ChannelStatusModel& model = mPage->Model();
    model.Lock();
    JVariant value = model.RowData(row, ChannelStatusModel::Monitoring);
    model.Unlock();
    return value.GetType() == JVariant::Bitmap && value.GetBitmap() == &Resources::MonitoringIcon;
}

std::vector<int> MonitorPageSession::IconRows()
{
    std::vector<int> rows;
    for (int row = 0; row < GridRows(); ++row) {
        if (ShowsIcon(row))
            rows.push_back(row);
    }
    return rows;
}

void MonitorPageSession::RightPress(int row)
{
    mPage->OnChannelStatusGridListRightClicked(row);
}

void MonitorPageSession::Choose(int item)
{
    RowMenu* menu = mPage->GridListMenu();
    menu->SetVisible(false);
    mPage->OnChannelStatusGridListMenuClicked(menu->Items()[item]);
}
