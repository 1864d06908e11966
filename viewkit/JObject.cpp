/*
 * Keeps parent and child links in step across construction, reparenting and destruction, and
 * routes events. Notify offers an event to each level's filters, then to its Event, and optionally
 * climbs to the parents.
 */
#include <viewkit/JEvent.h>
#include <viewkit/JObject.h>

JObject::JObject(JObject* parent) : mParent(parent)
{
    if (parent)
        parent->AddChild(this);
}

JObject::~JObject()
{
    // A child whose parent is already null does not call back into this list.
    JVector<JObject*> children = std::move(mChildren);
    // Clear leaves the member empty whatever state the move left it in.
    mChildren.Clear();
    for (JObject* child : children) {
        child->mParent = nullptr;
        delete child;
    }
    if (mParent)
        mParent->RemoveChild(this);
}

bool JObject::Event(JEvent* event)
{
    return !event->IsIgnored();
}

bool JObject::EventFilter(JObject* watched, JEvent* event)
{
    return !event->IsIgnored();
}

JObject* JObject::Notify(JEvent* event, bool propagate)
{
    for (JObject* object = this; object; object = propagate ? object->mParent : nullptr) {
        // Filters run with the event marked ignored, so the base EventFilter declines it. The mark
        // is cleared before Event, so an object that leaves Event to the base consumes the event
        // and stops the climb.
        event->SetIgnored(true);
        // A filter may remove itself or others while it runs: walk a copy.
        JVector<JObject*> filters = object->mEventFilters;
        for (int i = filters.Size() - 1; i >= 0; --i) {
            if (filters[i]->EventFilter(object, event))
                return object;
        }
        event->SetIgnored(false);
        if (object->Event(event))
            return object;
    }
    return nullptr;
}

void JObject::AddChild(JObject* child)
{
    // There is no duplicate check here; RemoveChild erases every copy. ChildAdded goes only to
    // this object and its filters, not up the tree.
    mChildren.Append(child);
    SendToSelf(JEvent::ChildAdded);
}

void JObject::RemoveChild(JObject* child)
{
    std::erase(mChildren.StdVector(), child);
    SendToSelf(JEvent::ChildRemoved);
}

void JObject::SetParent(JObject* parent)
{
    if (parent == mParent)
        return;
    if (mParent)
        mParent->RemoveChild(this);
    mParent = parent;
    if (parent)
        parent->AddChild(this);
    SendToSelf(JEvent::ParentChanged);
}

JObject* JObject::FindChild(const JString& name) const
{
    for (JObject* child : mChildren) {
        if (child->mName == name)
            return child;
    }
    return nullptr;
}

void JObject::InstallEventFilter(JObject* filter)
{
    // An installed filter keeps its place; reinstalling it does not make it the latest.
    if (!mEventFilters.Contains(filter))
        mEventFilters.Append(filter);
}

void JObject::RemoveEventFilter(JObject* filter)
{
    std::erase(mEventFilters.StdVector(), filter);
}

void JObject::SendToSelf(uint32_t type)
{
    JEvent event(type);
    Notify(&event, false);
}
