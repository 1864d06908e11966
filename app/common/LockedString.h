#pragma once

#include <corekit/JString.h>

#include <mutex>

// A text field that the UI thread writes while worker threads read it. Readers
// get a copy taken under the lock, never a reference into the field.
class LockedString
{
public:
    LockedString() = default;
    LockedString(const LockedString&) = delete;
    LockedString& operator=(const LockedString&) = delete;

    JString Get() const
    {
        std::lock_guard lock(mMutex);
        return mText;
    }
    void Set(const JString& text)
    {
        std::lock_guard lock(mMutex);
        mText = text;
    }

    operator JString() const { return Get(); }
    LockedString& operator=(const JString& text)
    {
        Set(text);
        return *this;
    }

private:
    mutable std::mutex mMutex;
    JString mText;
};
