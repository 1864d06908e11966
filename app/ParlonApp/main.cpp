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
#include <malloc.h>

namespace {

// Blocks of this size or more are mapped each for itself.
constexpr int OwnMappingBytes = 1 << 20;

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
    // A large block (a recorder's long list, held as one block, or an answer
    // being received) is given back to the system as soon as it is freed,
    // whichever thread made it. Left to itself the allocator raises this
    // bound as such blocks come and go, then keeps them once freed.
    mallopt(M_MMAP_THRESHOLD, OwnMappingBytes);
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
