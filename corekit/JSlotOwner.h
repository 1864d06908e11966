#pragma once

#include <memory>

// Base of a receiver whose member slots must not outlive it. A member slot
// connected to a JSlotOwner keeps only a weak reference to the owner's token:
// once the owner is destroyed the slot is never called again and calls
// already queued for it are dropped. Destroy the owner on the thread that runs
// its queued calls (the GUI thread); a direct call running on another thread
// at that moment is not stopped.
class JSlotOwner
{
public:
    JSlotOwner() = default;
    // A copy is another receiver and gets a token of its own.
    JSlotOwner(const JSlotOwner&) {}
    JSlotOwner& operator=(const JSlotOwner&) { return *this; }

    std::weak_ptr<const void> SlotToken() const { return mSlotToken; }

protected:
    ~JSlotOwner() = default;

private:
    std::shared_ptr<const void> mSlotToken = std::make_shared<char>();
};
