#include <app/device/CurlTransfer.h>
#include <app/device/DeviceManager.h>
#include <app/pages/PageTable.h>
#include <app/shell/MainWindow.h>
#include <app/shell/Resources.h>
#include <app/shell/UI.h>

#include <viewkit/JApplication.h>
#include <viewkit/Platform.h>

#include <cstdio>
#include <cstdlib>

namespace {

int NoDisplay()
{
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        std::fprintf(stderr, "ParlonApp: the display %s cannot be reached.\n", display);
    else
        std::fprintf(stderr, "ParlonApp: there is no display to show its window on (DISPLAY is not set).\n");
    return 1;
}

} // namespace

// The program takes no arguments.
int main()
{
    // libcurl's global set-up is not thread-safe: it runs before any thread
    // of ours starts.
    CurlTransfer::GlobalInit();
    if (!Platform::Available())
        return NoDisplay();

    JApplication application;
    Platform::SetWindowIcon(Resources::AppIcon);
    auto* window = new MainWindow(nullptr, PageTable());
    window->mName = "MainWindow";
    UI::Init();
    DeviceManager::Instance().LoadDeviceList();
    window->SetVisible(true);
    UI::Run(window);
    return 0;
}
