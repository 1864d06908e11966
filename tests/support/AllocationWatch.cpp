/*
 * Counts heap allocations through the sanitizer runtime's malloc hook, which is installed once per
 * process. The counters are process-wide and grow only while a watch has the flag set.
 * Constructing a watch zeroes the counters and starts counting, and destroying it stops.
 * MemoryFigures reads resident and peak memory from the process status file.
 */
#include "AllocationWatch.h"

#include <atomic>
#include <fstream>
#include <mutex>

// Declared weak, so its address is null when no sanitizer runtime provides it; Available tests
// this before any call.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*))
    __attribute__((weak));

namespace {

std::atomic<bool> gWatching = false;
std::atomic<size_t> gLargest = 0;
std::atomic<size_t> gTotal = 0;
std::atomic<size_t> gCount = 0;

void OnMalloc(const volatile void*, size_t size)
{
    if (!gWatching.load(std::memory_order_relaxed))
        return;
    gTotal.fetch_add(size, std::memory_order_relaxed);
    gCount.fetch_add(1, std::memory_order_relaxed);
    size_t largest = gLargest.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads largest, so the loop retries until the stored value
    // is at least size, and concurrent threads keep the maximum.
    while (size > largest && !gLargest.compare_exchange_weak(largest, size, std::memory_order_relaxed)) {
    }
}

void OnFree(const volatile void*) {}

} // namespace

AllocationWatch::AllocationWatch()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        if (Available())
            __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    });
    gLargest = 0;
    gTotal = 0;
    gCount = 0;
    gWatching = true;
}

AllocationWatch::~AllocationWatch()
{
    gWatching = false;
}

bool AllocationWatch::Available()
{
    return __sanitizer_install_malloc_and_free_hooks != nullptr;
}

size_t AllocationWatch::Largest() const
{
    return gLargest;
}

size_t AllocationWatch::Total() const
{
    return gTotal;
}

size_t AllocationWatch::Count() const
{
    return gCount;
}

std::string MemoryFigures()
{
    std::string resident = "?", peak = "?";
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            resident = line.substr(6);
        else if (line.starts_with("VmHWM:"))
            peak = line.substr(6);
    }
    auto trim = [](std::string text) {
        text.erase(0, text.find_first_not_of(" \t"));
        return text;
    };
    return "resident " + trim(resident) + ", peak " + trim(peak);
}
