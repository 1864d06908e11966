// Any page in a window of its own over test recorders started in this
// process, for tests that drive it with real input:
//
//     PageHost PAGE [FOLDER]
//
// PAGE is the page's object name: MonitorPage, RecordPage (or
// RecordPageHeldChooser, see OperationPages.cpp), BackupsPage,
// UserPage, ContactsPage, DeviceManagePage or SettingPage. FOLDER (without
// it, a temporary folder removed at a clean exit) holds HOME and the XDG
// folders ("Home") and each recorder's fixture (a folder named after its
// ID). The window holds the page as the main window does, with the
// program's font, accent and English texts.
//
// The host reports "at NAME X Y" for the screen points the tests use and
// "ready" once its devices are online and the page laid out, then what the
// operator's actions change (see each page's source), and "handled N" once
// the loop has handled the Nth released button or key. It runs until killed;
// 2 for an unknown page, 1 when the set-up fails.
#include "PageHost.h"

#include "support/ProgramEnvironment.h"

#include <app/common/Language.h>
#include <app/device/DeviceManager.h>
#include <app/shell/LanguageApplier.h>
#include <app/shell/Skin.h>
#include <app/shell/TabPageBase.h>
#include <app/shell/UI.h>

#include <corekit/JSignalSlot.h>
#include <viewkit/JApplication.h>
#include <viewkit/JTabControl.h>
#include <viewkit/JWindow.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void SayAt(const std::string& name, const JWidget* widget, const JPoint& point)
{
    const JPoint at = widget->MapToGlobal(point);
    Say("at " + name + " " + std::to_string(at.x) + " " + std::to_string(at.y));
}

void SayAt(const std::string& name, const JWidget* widget)
{
    SayAt(name, widget, {widget->Width() / 2, widget->Height() / 2});
}

PageRecorder* Host::AddRecorder(const std::string& id, const std::string& name,
                                std::optional<RecordingPlan> plan, int channels)
{
    auto recorder = std::make_unique<PageRecorder>();
    recorder->identity.ID = id;
    recorder->identity.Channels = channels;
    recorder->plan = std::move(plan);
    if (!recorder->Start(mFolder + "/" + id))
        return nullptr;
    mRecorders.push_back(std::move(recorder));
    mNames.push_back(name);
    return mRecorders.back().get();
}

bool Host::RegisterRecorders()
{
    for (size_t index = 0; index < mRecorders.size(); ++index) {
        if (mNames[index].empty())
            continue;
        if (!mRecorders[index]->Register(mNames[index]))
            return false;
        mRecorders[index]->LogIn();
    }
    return true;
}

void Host::SetWindow(JWindow* window, JTabControl* tabs)
{
    mWindow = window;
    mTabs = tabs;
}

void Host::AddPage(TabPageBase* page, const char* name)
{
    page->mName = name;
    mTabs->AddPage(page);
}

void Host::RunUntil(const std::function<bool()>& condition)
{
    while (!condition()) {
        JSignalSlot::ExecAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

namespace {

std::unique_ptr<HostedPage> MakeHostedPage(const std::string& name)
{
    for (auto make : {MakeOperationPage, MakeDevicePage, MakeOtherPage, MakeSettingPage}) {
        if (std::unique_ptr<HostedPage> page = make(name))
            return page;
    }
    return nullptr;
}

// SDL calls the watch as it queues an event; the loop handles every queued
// event before it runs the calls pushed meanwhile.
int AcknowledgeReleases(void*, SDL_Event* event)
{
    static int released = 0;
    if (event->type == SDL_MOUSEBUTTONUP || event->type == SDL_KEYUP)
        JSignalSlot::Push([count = ++released] { Say("handled " + std::to_string(count)); });
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string name = argc > 1 ? argv[1] : "";
    std::unique_ptr<HostedPage> hosted = MakeHostedPage(name);
    if (!hosted) {
        std::fprintf(stderr, "usage: PageHost PAGE [FOLDER]\n");
        return 2;
    }
    const bool temporary = argc <= 2;
    char pattern[] = "/tmp/PageHostXXXXXX";
    if (temporary && !mkdtemp(pattern))
        return 1;
    const std::string folder = temporary ? pattern : argv[2];
    SetEnvironment(HomeVariables(folder + "/Home"));
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    Host host(folder);
    if (!hosted->Prepare(host))
        return 1;
    JApplication application;
    JWindow window;
    window.mName = "MainWindow";
    window.SetTitle(JString(name));
    window.SetGeometry(hosted->Geometry());
    auto* tabs = new JTabControl(&window);
    tabs->mName = "TabControl";
    tabs->SetDock(JDockFill);
    tabs->SetTabBarDock(JDockLeft);
    tabs->SetTabBarSize({120, 90});
    host.SetWindow(&window, tabs);
    hosted->Build(host);
    tabs->SetSelectedIndex(0);
    UI::Init();
    Language::Instance()->SetLanguage(Language::English);
    LanguageApplier::Apply(&window);
    Skin::Instance()->Apply(&window);
    window.SetVisible(true);
    SDL_AddEventWatch(AcknowledgeReleases, nullptr);

    if (!host.RegisterRecorders())
        return 1;
    for (const auto& recorder : host.Recorders()) {
        if (Device* device = recorder->device.get())
            Host::RunUntil([device] { return device->ConnectState == Connected; });
    }
    hosted->Online(host);

    // Reported from the running loop once the page has been laid out, then
    // looked at ten times a second. Calls still queued when the loop has
    // ended do nothing.
    const auto running = std::make_shared<std::atomic<bool>>(true);
    std::thread reporter([&host, &hosted, running] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        JSignalSlot::Push([&host, &hosted, running] {
            if (!*running)
                return;
            hosted->Report(host);
            Say("ready");
        });
        while (*running) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            JSignalSlot::Push([&host, &hosted, running] {
                if (*running)
                    hosted->Look(host);
            });
        }
    });
    JApplication::Exec(nullptr);
    *running = false;
    reporter.join();
    hosted->Stop();
    DeviceManager::Instance().Shutdown();
    if (temporary)
        std::filesystem::remove_all(folder);
    return 0;
}
