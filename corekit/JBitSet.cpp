/*
 * Implements JBitSet's whole-set operations, each keeping the last word's bits at and above the
 * size at 0 through LastWordMask.
 */
#include <corekit/JBitSet.h>

#include <algorithm>
#include <bit>

JBitSet::JBitSet(size_t size)
{
    Resize(size);
}

void JBitSet::Resize(size_t size)
{
    mSize = size;
    // Rounds up to whole words: a size of 33 takes 2 words, a size of 0 takes none.
    mBits.StdVector().assign((size + 31) / 32, 0);
}

uint32_t JBitSet::LastWordMask() const
{
    size_t used = mSize % 32;
    // For a size of 40, used is 8 and the mask 0xFF; a size that fills its last word exactly keeps
    // all 32 bits.
    return used == 0 ? UINT32_MAX : (uint32_t(1) << used) - 1;
}

void JBitSet::Set()
{
    if (mBits.IsEmpty())
        return;
    std::fill(mBits.begin(), mBits.end(), UINT32_MAX);
    mBits.StdVector().back() = LastWordMask();
}

void JBitSet::Reset()
{
    std::fill(mBits.begin(), mBits.end(), 0);
}

void JBitSet::Flip()
{
    if (mBits.IsEmpty())
        return;
    for (uint32_t& word : mBits)
        word = ~word;
    // Flipping turns the unused high bits to 1, so they are masked back to 0.
    mBits.StdVector().back() &= LastWordMask();
}

bool JBitSet::All() const
{
    if (mBits.IsEmpty())
        return true;
    const auto& words = mBits.StdVector();
    // Every word but the last must be full; the last one only up to the size.
    return std::all_of(words.begin(), words.end() - 1, [](uint32_t word) { return word == UINT32_MAX; }) &&
           words.back() == LastWordMask();
}

bool JBitSet::Any() const
{
    return std::any_of(mBits.begin(), mBits.end(), [](uint32_t word) { return word != 0; });
}

size_t JBitSet::Count() const
{
    size_t count = 0;
    for (uint32_t word : mBits)
        count += size_t(std::popcount(word));
    return count;
}
