/*
 * Routes every static Platform call to one backend: the one installed with SetBackend, else the
 * SDL singleton, chosen afresh on each call. Init stores the event callback that
 * CreatePlatformWindow later hands to each new window, so a window made before Init gets a null
 * callback. The gStarted flag lets Fini reach the backend only after an Init.
 */
#include <viewkit/Platform.h>
#include <viewkit/PlatformBackend.h>
#include <viewkit/SdlPlatform.h>

namespace {
PlatformEventCallback gEventCallback = nullptr;
PlatformBackend* gBackend = nullptr;
bool gStarted = false;
} // namespace

void Platform::Init(PlatformEventCallback callback)
{
    gEventCallback = callback;
    Backend()->Init();
    gStarted = true;
}

bool Platform::Available()
{
    return Backend()->Available();
}

void Platform::Fini()
{
    // A Fini with no Init before it reaches no backend.
    if (gStarted)
        Backend()->Fini();
    gStarted = false;
}

bool Platform::EventLoop()
{
    return Backend()->EventLoop();
}

JPoint Platform::GetCursorPos()
{
    return Backend()->GetCursorPos();
}

JRect Platform::GetWorkArea(JPoint point)
{
    return Backend()->GetWorkArea(point);
}

void Platform::SetCursor(CursorShape shape)
{
    Backend()->SetCursor(shape);
}

int Platform::GetKeyboardModifiers()
{
    return Backend()->GetKeyboardModifiers();
}

PlatformClipBoard* Platform::GetPlatformClipBoard()
{
    return Backend()->ClipBoard();
}

PlatformWindow* Platform::CreatePlatformWindow(JObject* owner)
{
    return Backend()->CreateWindow(owner, gEventCallback);
}

void Platform::SetWindowIcon(const JBitmap& icon)
{
    Backend()->SetWindowIcon(icon);
}

void Platform::SetBackend(PlatformBackend* backend)
{
    gBackend = backend;
}

PlatformBackend* Platform::Backend()
{
    return gBackend ? gBackend : &SdlPlatform::Instance();
}
