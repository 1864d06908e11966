#pragma once

#include <atomic>
#include <cstdint>

namespace VirtualDevice {

// A number of a setting record: read and written atomically on its own, and
// copied like a plain value so that records copy field by field.
class AtomicNumber
{
public:
    AtomicNumber(int32_t value = 0) : mValue(value) {}
    AtomicNumber(const AtomicNumber& other) : mValue(other.Get()) {}
    AtomicNumber& operator=(const AtomicNumber& other)
    {
        mValue.exchange(other.Get());
        return *this;
    }
    AtomicNumber& operator=(int32_t value)
    {
        mValue.store(value);
        return *this;
    }

    int32_t Get() const { return mValue.load(); }
    operator int32_t() const { return Get(); }

private:
    std::atomic<int32_t> mValue;
};

} // namespace VirtualDevice
