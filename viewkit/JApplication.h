#pragma once

#include <corekit/JSignal.h>
#include <viewkit/JEvent.h>
#include <viewkit/JGeometry.h>
#include <viewkit/ViewKitExport.h>

class JObject;
class JWidget;
class PlatformWindow;

// The GUI thread's loop. Every 20 ms tick it delivers posted events, runs the
// signal calls queued by workers, advances the caret clock, repaints dirty
// windows and deletes widgets that asked for it. Native input arrives through
// EventHandle and is routed to the focus widget, the widget under the mouse or
// the window widget. One object lives on the program's main stack.
//
// Objects destroyed while posted events, repaints or deletions wait for them
// are skipped: posted events and deletions keep a weak reference to the
// object, and a native window leaves the repaint list when destroyed.
// A widget's destructor and Hide call CleanMark.
class VIEWKIT_API JApplication
{
public:
    JApplication();
    JApplication(const JApplication&) = delete;
    JApplication& operator=(const JApplication&) = delete;
    ~JApplication();

    static JApplication* Instance();

    // Runs ticks until a Quit addressed to target has been delivered, or the
    // system quit arrives. A Quit for an outer loop, or the system quit read
    // by a nested one, ends that outer loop once control is back in it.
    static void Exec(JObject* target);
    // The loops of Exec running now, the main loop included; 0 when none runs.
    static int LoopDepth();
    // Emitted on the GUI thread each time a loop of Exec has ended.
    static JSignal<>& LoopEnded();
    // From the system quit until the outermost loop has ended.
    static bool Quitting();
    // Takes ownership of the heap event.
    static void PostEvent(JObject* receiver, JEvent* event);
    // Delivers at once with propagation; returns the consumer or null.
    static JObject* SendEvent(JObject* receiver, JEvent* event);
    static void Notify(JObject* receiver, JEvent::EventType type);

    // rect in widget coordinates; now paints and presents before returning,
    // otherwise one repaint per window per tick over the union of requests.
    static void RequestUpdate(JWidget* widget, const JRect& rect, bool now);
    static void DeleteLater(JWidget* widget);

    static void SetFocus(JWidget* widget);
    static JWidget* FocusWidget();
    static void SetCapture(JWidget* widget);
    static void ReleaseCapture(JWidget* widget);
    static JWidget* CapturedWidget();
    // A widget that sees the keys before the focus widget while it holds
    // them (an open list or menu, a window waiting on a job): the latest
    // holder first, and the keys it does not take go on to the focus widget,
    // which keeps its state. Hiding the widget releases them too.
    static void HoldKeys(JWidget* widget);
    static void ReleaseKeys(JWidget* widget);
    static JWidget* KeyHolder();
    // Forgets hover, focus, pressed, capture and key references to the
    // widget and its descendants, sending nothing.
    static void CleanMark(JWidget* widget);

    static int GetKeyboardModifiers();
    static JPoint GetCursorPos();

    // Every native window hands its events here with its own widget.
    static void EventHandle(JObject* window, JEvent* event);

    // Called by a native window's destructor.
    static void ForgetWindow(PlatformWindow* window);

    // Repaints of dirty windows, as the tick does.
    static void RefreshAll();
    static void Refresh(PlatformWindow* window);

private:
    static void MouseEventHandle(JWidget* root, JMouseEvent* event);
    static void NotifyMouseEvent(JWidget* widget, JMouseEvent* event, JWidget** consumer);
    static void NotifyPaintEvent(JWidget* widget, const JRect& rect);
    static void NotifyCaretEvent(bool force);
    static JWidget* GetChildAt(JWidget* widget, JPoint& point);
    static void MapFromWindow(JWidget* widget, JPoint& point);
    static void UnmarkWidget(JWidget* widget, JWidget** ref);
    static bool DeliverPosted(JObject* target);
    static void DeleteWidget();
};
