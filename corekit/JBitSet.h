#pragma once

#include <corekit/CoreKitExport.h>
#include <corekit/JVector.h>

#include <cstddef>
#include <cstdint>

// A run-time sized set of bits over 32-bit words. Bit p lives in word p / 32 at
// bit p % 32. The bits of the last word at and above the size are kept 0 by
// every whole-set operation, so Any, All and Count need no mask of their own.
// The single-bit operations do no bounds test: pos must be below the size.
class COREKIT_API JBitSet
{
public:
    JBitSet() = default;
    explicit JBitSet(size_t size);

    // Clears every bit, also the ones that existed before.
    void Resize(size_t size);

    void Set();
    void Reset();
    void Flip();

    void Set(size_t pos) { mBits.Data()[pos / 32] |= Bit(pos); }
    void Reset(size_t pos) { mBits.Data()[pos / 32] &= ~Bit(pos); }
    void Flip(size_t pos) { mBits.Data()[pos / 32] ^= Bit(pos); }
    bool Test(size_t pos) const { return (mBits.Data()[pos / 32] & Bit(pos)) != 0; }

    // True for a set of 0 bits, as for every empty set.
    bool All() const;
    bool Any() const;
    bool None() const { return !Any(); }
    size_t Count() const;

private:
    static uint32_t Bit(size_t pos) { return uint32_t(1) << (pos % 32); }
    uint32_t LastWordMask() const;

    JVector<uint32_t> mBits;
    size_t mSize = 0;
};
