#pragma once

#include <cstddef>
#include <string>

// The largest single heap block any thread asked for while a watch lived,
// and all the blocks together, through the sanitizers' allocation hooks: it
// shows that a client refused an announced size without allocating it, or
// an answer of many small values without building it. One watch at a time.
class AllocationWatch
{
public:
    AllocationWatch();
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    // False in a build without a sanitizer, where nothing is watched.
    static bool Available();
    size_t Largest() const;
    // The bytes of every block asked for, freed or not, and their number.
    size_t Total() const;
    size_t Count() const;
};

// "resident N KiB, peak M KiB" of this process, for a test's output.
std::string MemoryFigures();
