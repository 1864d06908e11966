#pragma once

// Holds anything with a Lock and an Unlock (a grid model, a service's list)
// for the rest of a scope, as std::lock_guard holds a mutex.
template <typename Lockable> class JScopedLock
{
public:
    explicit JScopedLock(Lockable& lockable) : mLockable(lockable) { mLockable.Lock(); }
    ~JScopedLock() { mLockable.Unlock(); }
    JScopedLock(const JScopedLock&) = delete;
    JScopedLock& operator=(const JScopedLock&) = delete;

private:
    Lockable& mLockable;
};
