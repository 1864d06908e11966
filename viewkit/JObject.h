#pragma once

#include <corekit/JSlotOwner.h>
#include <corekit/JString.h>
#include <corekit/JVector.h>
#include <viewkit/ViewKitExport.h>

#include <cstdint>

struct JEvent;

// The root of the toolkit's object tree: a named node that owns its children
// (in insertion order, which is also paint and layout order) and routes
// events through its event filters to Event. Every object is a slot owner:
// once it is destroyed, none of its member slots runs again, queued calls
// included.
class VIEWKIT_API JObject : public JSlotOwner
{
public:
    explicit JObject(JObject* parent = nullptr);
    JObject(const JObject&) = delete;
    JObject& operator=(const JObject&) = delete;
    virtual ~JObject();

    virtual bool IsWidget() const { return false; }
    // True when the event is consumed; the base consumes it unless ignored.
    virtual bool Event(JEvent* event);
    // True stops the event before the watched object sees it.
    virtual bool EventFilter(JObject* watched, JEvent* event);

    // Returns the object that consumed the event, or null. With propagate the
    // event climbs to the parents until one consumes it; at every level that
    // level's own filters are consulted first, the latest installed first.
    JObject* Notify(JEvent* event, bool propagate);

    void AddChild(JObject* child);
    void RemoveChild(JObject* child);
    void SetParent(JObject* parent);
    JObject* Parent() const { return mParent; }
    const JVector<JObject*>& Children() const { return mChildren; }
    // First direct child of that name; no deeper search.
    JObject* FindChild(const JString& name) const;

    void InstallEventFilter(JObject* filter);
    void RemoveEventFilter(JObject* filter);
    const JVector<JObject*>& EventFilters() const { return mEventFilters; }

    // Assigned directly by the program; language files find children by it.
    JString mName;
    // Zero at construction; the skin marks subtrees it must skip with it.
    uint64_t mMark = 0;

private:
    void SendToSelf(uint32_t type);

    JObject* mParent = nullptr;
    JVector<JObject*> mChildren;
    JVector<JObject*> mEventFilters;
};
