#pragma once

#include <corekit/JVector.h>
#include <viewkit/JGeometry.h>
#include <viewkit/JWidget.h>

#include <cstdint>
#include <deque>
#include <memory>

class JApplication;
class PlatformWindow;

// The GUI loop's process-wide state, shared by the loop and the input
// routing. GUI thread only.
namespace JApplicationState {
// The weak references let a receiver or widget destroyed while it waits here
// be skipped instead of touched.
struct EventPackage
{
    JObject* receiver = nullptr;
    std::weak_ptr<const void> alive;
    JEvent* event = nullptr;
};

struct DeletePackage
{
    JWidget* widget = nullptr;
    std::weak_ptr<const void> alive;
};

// Owns the events still waiting, also when no application ever drains them.
struct EventQueue : std::deque<EventPackage>
{
    ~EventQueue()
    {
        for (EventPackage& package : *this)
            delete package.event;
    }
};

inline JApplication* gInstance = nullptr;
inline EventQueue gEventQueue;
inline std::deque<PlatformWindow*> gRefreshQueue;
inline std::deque<DeletePackage> gDeleteLaterQueue;
inline JVector<JWidget*> gCapturedWidgetList;
inline JWidget* gPressedWidget[3] = {nullptr, nullptr, nullptr};
// The widget under the last press of each button: a double-click elsewhere
// is a press of its own.
inline JWidget* gLastPressTarget[3] = {nullptr, nullptr, nullptr};
inline JWidget* gHoveringWidget = nullptr;
inline JWidget* gFocusWidget = nullptr;
// Widgets that see the keys before the focus widget, the latest first.
inline JVector<JWidget*> gKeyHolders;
inline int32_t CaretEventTime = 0;

// The targets of the running loops, innermost last; Quits delivered for an
// outer loop; the system quit, until the outermost loop has seen it.
inline JVector<JObject*> gExecTargets;
inline JVector<JObject*> gQuitPending;
inline bool gSystemQuit = false;

inline void Offset(JRect& rect, JPoint by)
{
    rect = {rect.left + by.x, rect.top + by.y, rect.right + by.x, rect.bottom + by.y};
}

inline JPoint Minus(JPoint a, JPoint b)
{
    return {a.x - b.x, a.y - b.y};
}
} // namespace JApplicationState
