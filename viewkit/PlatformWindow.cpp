/*
 * Stores a native window's owner and event callback; destruction removes it from JApplication.
 */
#include <viewkit/JApplication.h>
#include <viewkit/PlatformWindow.h>

PlatformWindow::PlatformWindow(JObject* owner, PlatformEventCallback callback)
    : mOwner(owner), mEventCallback(callback)
{
}

PlatformWindow::~PlatformWindow()
{
    JApplication::ForgetWindow(this);
}
