#pragma once

#include <app/common/ContactItem.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The names of numbers in one flat open-addressing table: a lookup reads a
// slot or two of one array and the one entry it names, where a node-based map
// chases pointers through memory. The record index parser asks it once per
// number of every file it reads. Keeps the first name given for a number.
class ContactNameTable
{
public:
    // Room for `count` numbers without growing.
    void Reserve(size_t count)
    {
        mEntries.reserve(count);
        if (count * 2 > mSlots.size())
            Rehash(std::bit_ceil(std::max<size_t>(count * 2, 16)));
    }

    void Add(const std::string& digits, const JString& name)
    {
        if (Find(digits))
            return;
        if ((mEntries.size() + 1) * 2 > mSlots.size())
            Rehash(std::max<size_t>(mSlots.size() * 2, 16));
        mEntries.emplace_back(digits, name);
        Place(Hash(digits), uint32_t(mEntries.size()));
    }

    const JString* Find(std::string_view digits) const { return Find(digits, Hash(digits)); }

    // Find for each of many: found[i] for digits[i]. The table reads of a
    // group of numbers are started together, so that their cache misses
    // overlap instead of following one another.
    void FindMany(std::span<const std::string_view> digits, std::span<const JString*> found) const
    {
        constexpr size_t Group = 16;
        if (mSlots.empty()) {
            std::fill(found.begin(), found.end(), nullptr);
            return;
        }
        const size_t mask = mSlots.size() - 1;
        for (size_t first = 0; first < digits.size(); first += Group) {
            const size_t count = std::min(Group, digits.size() - first);
            uint64_t hashes[Group];
            for (size_t i = 0; i < count; ++i) {
                hashes[i] = Hash(digits[first + i]);
                __builtin_prefetch(&mSlots[hashes[i] & mask]);
            }
            // The first slot of the right tag names the likely entry.
            for (size_t i = 0; i < count; ++i) {
                for (size_t at = hashes[i] & mask; mSlots[at].Entry != 0; at = (at + 1) & mask) {
                    if (mSlots[at].Tag == Tag(hashes[i])) {
                        const auto* entry = reinterpret_cast<const char*>(&mEntries[mSlots[at].Entry - 1]);
                        __builtin_prefetch(entry);
                        __builtin_prefetch(entry + sizeof(mEntries[0]) - 1);
                        break;
                    }
                }
            }
            for (size_t i = 0; i < count; ++i)
                found[first + i] = Find(digits[first + i], hashes[i]);
        }
    }

private:
    const JString* Find(std::string_view digits, uint64_t hash) const
    {
        if (mSlots.empty())
            return nullptr;
        for (size_t at = hash & (mSlots.size() - 1);; at = (at + 1) & (mSlots.size() - 1)) {
            const Slot& slot = mSlots[at];
            if (slot.Entry == 0)
                return nullptr;
            if (slot.Tag == Tag(hash) && mEntries[slot.Entry - 1].first == digits)
                return &mEntries[slot.Entry - 1].second;
        }
    }

    // Eight bytes, so that many fit a cache line: the high half of the hash
    // (the low half picks the slot) and one past the entry's index, 0 for a
    // free slot.
    struct Slot
    {
        uint32_t Tag = 0;
        uint32_t Entry = 0;
    };

    static uint32_t Tag(uint64_t hash) { return uint32_t(hash >> 32); }

    static uint64_t Hash(std::string_view bytes)
    {
        uint64_t hash = 0x9E3779B97F4A7C15 ^ bytes.size();
        for (size_t at = 0; at < bytes.size(); at += 8) {
            uint64_t word = 0;
            std::memcpy(&word, bytes.data() + at, std::min<size_t>(8, bytes.size() - at));
            hash = (hash ^ word) * 0xFF51AFD7ED558CCD;
            hash ^= hash >> 32;
        }
        return hash;
    }

    void Place(uint64_t hash, uint32_t entry)
    {
        size_t at = hash & (mSlots.size() - 1);
        while (mSlots[at].Entry != 0)
            at = (at + 1) & (mSlots.size() - 1);
        mSlots[at] = {Tag(hash), entry};
    }

    void Rehash(size_t size)
    {
        mSlots.assign(size, Slot{});
        for (size_t index = 0; index < mEntries.size(); ++index)
            Place(Hash(mEntries[index].first), uint32_t(index + 1));
    }

    std::vector<Slot> mSlots;
    std::vector<std::pair<std::string, JString>> mEntries;
};

// An immutable snapshot of the contacts book for number lookups, keyed by the
// digits of a number. It holds copies, so it answers as the book was when it
// was built.
struct ContactLookup
{
    // Personal numbers first, then company numbers not taken by one.
    ContactNameTable Names;
    std::unordered_map<std::string, ContactItem> ContactByPhone;
    std::unordered_map<std::string, ContactItem> ContactByCompanyPhone;
};
