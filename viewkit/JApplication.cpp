/*
 * Implements the application object and the GUI loop that the input routing shares through the
 * JApplicationState globals. The constructor registers the first instance and hands EventHandle to
 * the platform. Each pass of Exec pumps the platform, delivers posted events, runs queued signal
 * calls, advances the caret clock, repaints the windows RequestUpdate queued and deletes the
 * widgets DeleteLater queued. Posted events and deletions carry a weak token, so an object
 * destroyed while it waits is skipped. Focus is one pointer, while capture and key holding are
 * stacks whose top wins; CleanMark drops a dying widget from all of them.
 */
#include <corekit/JSignalSlot.h>
#include <corekit/JThread.h>
#include <corekit/JVector.h>
#include <viewkit/JApplication.h>
#include <viewkit/JApplicationState.h>
#include <viewkit/JFontManager.h>
#include <viewkit/JWidget.h>
#include <viewkit/Platform.h>

using namespace JApplicationState;

#include <cstdint>
#include <deque>
#include <memory>

JApplication::JApplication()
{
    // A second application registers nothing, and its destructor then does nothing either, because
    // gInstance is not it.
    if (gInstance != nullptr)
        return;
    gInstance = this;
    for (JWidget*& pressed : gPressedWidget)
        pressed = nullptr;
    for (JWidget*& target : gLastPressTarget)
        target = nullptr;
    // From here on the platform hands native events to EventHandle.
    Platform::Init(&JApplication::EventHandle);
    (void)JFontManager::Init();
    JSignalSlot::SetThreadID(JThread::CurrentThreadID());
}

JApplication::~JApplication()
{
    if (gInstance != this)
        return;
    // Deferred deletions run before the queue is emptied; PostEvent took ownership of each queued
    // event, so the ones still waiting are freed unread.
    DeleteWidget();
    while (!gEventQueue.empty()) {
        delete gEventQueue.front().event;
        gEventQueue.pop_front();
    }
    gRefreshQueue.clear();
    gInstance = nullptr;
    Platform::Fini();
    JFontManager::Fini();
}

JApplication* JApplication::Instance()
{
    return gInstance;
}

void JApplication::Exec(JObject* target)
{
    // Loops nest, and the innermost one always ends first, so the Erase after the loop removes
    // this loop's own entry, the last one.
    gExecTargets.Append(target);
    for (;;) {
        // A system quit read by an inner loop stays set, so each enclosing loop also breaks here
        // when control returns to it.
        if (gSystemQuit)
            break;
        // A Quit for this target delivered while an inner loop ran was parked in gQuitPending; it
        // ends this loop now.
        int pending = gQuitPending.IndexOf(target);
        if (pending >= 0) {
            gQuitPending.Erase(pending);
            break;
        }
        // A false return from the platform is treated as the system quit.
        if (!Platform::EventLoop()) {
            gSystemQuit = true;
            break;
        }
        // True means the Quit for this target was delivered; events still queued behind it wait
        // for the next pass of an enclosing loop.
        if (DeliverPosted(target))
            break;
        JSignalSlot::ExecAll();
        NotifyCaretEvent(false);
        RefreshAll();
        // Deletion comes last, so every widget reached earlier in the pass still exists.
        DeleteWidget();
    }
    gExecTargets.Erase(gExecTargets.Size() - 1);
    // Before the system quit is forgotten, so that its listeners can tell.
    LoopEnded()();
    // Only the outermost loop resets the quit state. With two loops and a system quit: the inner
    // one ends with one entry left and the flag still set, the outer one breaks at its next check,
    // and then the reset runs.
    if (gExecTargets.IsEmpty()) {
        gSystemQuit = false;
        gQuitPending.Clear();
    }
}

int JApplication::LoopDepth()
{
    return gExecTargets.Size();
}

bool JApplication::Quitting()
{
    return gSystemQuit;
}

JSignal<>& JApplication::LoopEnded()
{
    static JSignal<> ended;
    return ended;
}

bool JApplication::DeliverPosted(JObject* target)
{
    while (!gEventQueue.empty()) {
        EventPackage package = gEventQueue.front();
        gEventQueue.pop_front();
        // Owns the event from here, so it is freed whether it is skipped, delivered or the return
        // below is taken.
        std::unique_ptr<JEvent> event(package.event);
        // The receiver was destroyed after posting; its event is dropped without touching it.
        if (package.alive.expired())
            continue;
        // Ordinary events propagate; a Quit goes to its receiver alone.
        if (event->Type() != JEvent::Quit) {
            package.receiver->Notify(event.get(), true);
            continue;
        }
        package.receiver->Notify(event.get(), false);
        if (package.receiver == target)
            return true;
        // A Quit for an outer loop ends it once control is back there.
        if (gExecTargets.Contains(package.receiver) && !gQuitPending.Contains(package.receiver))
            gQuitPending.Append(package.receiver);
    }
    // The queue drained without a Quit for this loop's target.
    return false;
}

void JApplication::PostEvent(JObject* receiver, JEvent* event)
{
    // Ownership was taken, so an event with nowhere to go is freed here.
    if (receiver == nullptr) {
        delete event;
        return;
    }
    gEventQueue.push_back({receiver, receiver->SlotToken(), event});
}

JObject* JApplication::SendEvent(JObject* receiver, JEvent* event)
{
    // Unlike PostEvent, the caller keeps the event; nothing is queued.
    return receiver != nullptr ? receiver->Notify(event, true) : nullptr;
}

void JApplication::Notify(JObject* receiver, JEvent::EventType type)
{
    JEvent event(type);
    SendEvent(receiver, &event);
}

void JApplication::RequestUpdate(JWidget* widget, const JRect& rect, bool now)
{
    PlatformWindow* window = widget->Window();
    if (window == nullptr)
        return;
    JRect area = rect;
    // Climbs to the window owner, clipping to each widget's local rect and shifting into its
    // parent's coordinates. For a widget at (10, 20) in the window widget, rect {0, 0, 5, 5}
    // becomes {10, 20, 15, 25}. A hidden widget, or a chain that ends with no window owner, drops
    // the request.
    for (JWidget* current = widget;; current = current->ParentWidget()) {
        if (current == nullptr || !current->Visible(false))
            return;
        area = area & current->LocalRect();
        if (current->OwnsWindow())
            break;
        Offset(area, current->Geometry().TopLeft());
    }
    if (!area.IsValid())
        return;
    // An immediate paint also takes any pending area of the window. A queue entry already made
    // stays behind, but RefreshAll skips it because the dirty rect is now empty.
    if (now) {
        window->mDirtyRect = window->mDirtyRect.IsValid() ? window->mDirtyRect | area : area;
        Refresh(window);
        return;
    }
    // A valid dirty rect means the window is already queued, so the areas are merged and the
    // window is not queued twice.
    if (window->mDirtyRect.IsValid()) {
        window->mDirtyRect = window->mDirtyRect | area;
        return;
    }
    window->mDirtyRect = area;
    gRefreshQueue.push_back(window);
}

void JApplication::Refresh(PlatformWindow* window)
{
    // Right and bottom are inclusive, so the bounds end at width minus 1 and height minus 1.
    JRect bounds{0, 0, window->mGeometry.Width() - 1, window->mGeometry.Height() - 1};
    JRect area = window->mDirtyRect & bounds;
    // Emptied before painting, so that a request made while painting queues
    // the window again instead of being lost.
    window->mDirtyRect = {};
    if (!area.IsValid())
        return;
    // The area is erased, the widget tree is painted, and the result is presented, in that order.
    window->Erase(area);
    NotifyPaintEvent(static_cast<JWidget*>(window->mOwner), area);
    window->UpdateArea(area);
}

void JApplication::RefreshAll()
{
    // Windows queued while painting are appended and painted by this same call.
    while (!gRefreshQueue.empty()) {
        PlatformWindow* window = gRefreshQueue.front();
        gRefreshQueue.pop_front();
        if (window->mDirtyRect.IsValid())
            Refresh(window);
    }
}

void JApplication::ForgetWindow(PlatformWindow* window)
{
    // Removes every entry of the window, so no refresh reaches a destroyed window.
    std::erase(gRefreshQueue, window);
}

void JApplication::NotifyPaintEvent(JWidget* widget, const JRect& rect)
{
    if (!widget->Visible(false))
        return;
    // Stores the rect being painted on the window before each widget's paint event.
    if (widget->Window() != nullptr)
        widget->Window()->mPaintClip = rect;
    JPaintEvent event(rect);
    widget->Notify(&event, false);
    // Parents paint before children. A child with its own window paints itself and is skipped. For
    // rect {0, 0, 99, 99} and a child at (30, 40), the overlap is shifted by (-30, -40) into the
    // child's coordinates.
    for (JObject* object : widget->Children()) {
        if (!object->IsWidget())
            continue;
        auto* child = static_cast<JWidget*>(object);
        if (child->OwnsWindow() || !child->Geometry().Intersects(rect))
            continue;
        JRect area = rect & child->Geometry();
        Offset(area, Minus({}, child->Geometry().TopLeft()));
        NotifyPaintEvent(child, area);
    }
}

void JApplication::NotifyCaretEvent(bool force)
{
    // Accumulates Platform::TickMs on each call and blinks once the sum reaches 500; force blinks
    // at once and restarts the count.
    CaretEventTime += Platform::TickMs;
    if (!force && CaretEventTime < 500)
        return;
    CaretEventTime = 0;
    if (gFocusWidget != nullptr && gFocusWidget->Enabled())
        Notify(gFocusWidget, JEvent::CaretBlink);
}

void JApplication::DeleteLater(JWidget* widget)
{
    // A second request for a live widget is ignored. A stale entry with an expired token does not
    // block a new widget at the same address.
    for (const DeletePackage& package : gDeleteLaterQueue) {
        if (package.widget == widget && !package.alive.expired())
            return;
    }
    gDeleteLaterQueue.push_back({widget, widget->SlotToken()});
}

void JApplication::DeleteWidget()
{
    // A destructor that queues further deletions is drained by the same loop.
    while (!gDeleteLaterQueue.empty()) {
        DeletePackage package = gDeleteLaterQueue.front();
        gDeleteLaterQueue.pop_front();
        if (!package.alive.expired())
            delete package.widget;
    }
}

void JApplication::SetFocus(JWidget* widget)
{
    JWidget* accepting = widget;
    // Widgets that pass focus to their parent hand it upward, stopping at the widget that owns the
    // window.
    while (accepting != nullptr && accepting->FocusToParent() && !accepting->OwnsWindow())
        accepting = accepting->ParentWidget();
    if (accepting != nullptr && accepting == gFocusWidget)
        return;
    JWidget* old = gFocusWidget;
    // Cleared before FocusOut, so the losing widget sees no focus widget while it handles the
    // event; a null accepting widget only clears the focus.
    gFocusWidget = nullptr;
    if (old != nullptr)
        Notify(old, JEvent::FocusOut);
    if (accepting == nullptr)
        return;
    gFocusWidget = accepting;
    Notify(accepting, JEvent::FocusIn);
    CaretEventTime = 0;
    // A FocusIn handler may have moved the focus elsewhere; the caret blinks only if it stayed.
    if (gFocusWidget == accepting && accepting->Enabled())
        Notify(accepting, JEvent::CaretBlink);
}

JWidget* JApplication::FocusWidget()
{
    return gFocusWidget;
}

void JApplication::SetCapture(JWidget* widget)
{
    if (widget == nullptr)
        return;
    // Capture is a stack. Native capture follows the top widget's window and switches only when
    // that window changes.
    PlatformWindow* previous = gCapturedWidgetList.IsEmpty()
                                   ? nullptr
                                   : gCapturedWidgetList[gCapturedWidgetList.Size() - 1]->Window();
    bool wasEmpty = gCapturedWidgetList.IsEmpty();
    gCapturedWidgetList.Append(widget);
    PlatformWindow* window = widget->Window();
    if (wasEmpty) {
        if (window != nullptr)
            window->SetCapture();
    } else if (previous != window) {
        if (previous != nullptr)
            previous->ReleaseCapture();
        if (window != nullptr)
            window->SetCapture();
    }
}

void JApplication::ReleaseCapture(JWidget* widget)
{
    if (widget == nullptr)
        return;
    // Removes every occurrence of the widget; native capture then moves to the window of the new
    // top, if it differs.
    for (int index = gCapturedWidgetList.IndexOf(widget); index >= 0;
         index = gCapturedWidgetList.IndexOf(widget))
        gCapturedWidgetList.Erase(index);
    PlatformWindow* now = gCapturedWidgetList.IsEmpty()
                              ? nullptr
                              : gCapturedWidgetList[gCapturedWidgetList.Size() - 1]->Window();
    PlatformWindow* window = widget->Window();
    if (now == window)
        return;
    if (window != nullptr)
        window->ReleaseCapture();
    if (now != nullptr)
        now->SetCapture();
}

JWidget* JApplication::CapturedWidget()
{
    return gCapturedWidgetList.IsEmpty() ? nullptr : gCapturedWidgetList[gCapturedWidgetList.Size() - 1];
}

void JApplication::HoldKeys(JWidget* widget)
{
    if (widget == nullptr)
        return;
    // Releasing first keeps each widget in the list at most once, at the top.
    ReleaseKeys(widget);
    gKeyHolders.Append(widget);
}

void JApplication::ReleaseKeys(JWidget* widget)
{
    for (int index = gKeyHolders.IndexOf(widget); index >= 0; index = gKeyHolders.IndexOf(widget))
        gKeyHolders.Erase(index);
}

JWidget* JApplication::KeyHolder()
{
    return gKeyHolders.IsEmpty() ? nullptr : gKeyHolders[gKeyHolders.Size() - 1];
}

void JApplication::UnmarkWidget(JWidget* widget, JWidget** ref)
{
    // Clears the reference when it is the widget itself or one of its descendants.
    if (*ref != nullptr && (*ref == widget || widget->IsAncestorOf(*ref)))
        *ref = nullptr;
}

void JApplication::CleanMark(JWidget* widget)
{
    UnmarkWidget(widget, &gHoveringWidget);
    UnmarkWidget(widget, &gFocusWidget);
    for (JWidget*& pressed : gPressedWidget)
        UnmarkWidget(widget, &pressed);
    for (JWidget*& target : gLastPressTarget)
        UnmarkWidget(widget, &target);
    for (JVector<JWidget*>* list : {&gCapturedWidgetList, &gKeyHolders})
        for (int index = list->Size() - 1; index >= 0; --index) {
            JWidget* held = (*list)[index];
            if (held == widget || widget->IsAncestorOf(held))
                list->Erase(index);
        }
}

int JApplication::GetKeyboardModifiers()
{
    return Platform::GetKeyboardModifiers();
}

JPoint JApplication::GetCursorPos()
{
    return Platform::GetCursorPos();
}
