/*
 * Counts, per start time and channel, how many backup runs in a row found a listed recording
 * missing. A Seen flag marks entries already counted in the current run. Entries from a state file
 * come in through Add, and each run reports misses through NotFound and recoveries through Forget.
 * KeepOnlySeen, after a full run, drops what that run did not find missing. Changed tells whether
 * the entries need writing back.
 */
#include <app/services/MissingRecordings.h>

#include <app/device/MaxChannels.h>

#include <algorithm>
#include <cstdio>

namespace {

// The length of "YYYY-MM-DD hh:mm:ss".
constexpr size_t StartTimeLength = 19;

bool IsStartTime(const JString& text)
{
    int year, month, day, hour, minute, second;
    char end;
    // The trailing %c matches only when text follows the seconds, so a count of exactly 6,
    // together with the length check, rejects any extra character.
    return text.StdString().size() == StartTimeLength &&
           std::sscanf(text.Data(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second,
                       &end) == 6;
}

} // namespace

bool MissingRecordings::Add(const JString& startTime, int channel, int runs)
{
    // Duplicates are refused, so each start time and channel appears at most once. A loaded entry
    // starts unseen, so this run can still count it.
    if (mEntries.size() >= MaxEntries || !IsStartTime(startTime) || channel < 1 || channel > MaxChannels ||
        runs < 1 || Find(startTime, channel))
        return false;
    // A count beyond the rule says no more than that it is lost.
    mEntries.push_back({startTime, channel, std::min(runs, LostAfterRuns), false});
    return true;
}

MissingRecordings::Entry* MissingRecordings::Find(const JString& startTime, int channel)
{
    // The returned pointer points into mEntries and stays valid only until the vector next grows
    // or shrinks.
    auto found = std::find_if(mEntries.begin(), mEntries.end(), [&](const Entry& entry) {
        return entry.Channel == channel && entry.StartTime == startTime;
    });
    return found == mEntries.end() ? nullptr : &*found;
}

bool MissingRecordings::NotFound(const JString& startTime, int channel)
{
    Entry* entry = Find(startTime, channel);
    if (!entry) {
        // A first miss starts at 0 and is counted up to 1 below.
        mEntries.push_back({startTime, channel, 0, false});
        entry = &mEntries.back();
    }
    // Seen makes a second report in the same run change nothing. An entry loaded with 2 runs goes
    // to 3 and is lost, and a repeat call still returns true without reaching 4.
    if (!entry->Seen) {
        entry->Seen = true;
        entry->Runs = std::min(entry->Runs + 1, LostAfterRuns);
        mChanged = true;
    }
    return entry->Runs >= LostAfterRuns;
}

void MissingRecordings::Forget(const JString& startTime, int channel)
{
    const auto before = mEntries.size();
    std::erase_if(mEntries, [&](const Entry& entry) {
        return entry.Channel == channel && entry.StartTime == startTime;
    });
    // Changed is set only when an entry was actually removed.
    mChanged = mChanged || mEntries.size() != before;
}

std::vector<MissingRecordings::Entry> MissingRecordings::LostBefore(const JString& date) const
{
    std::vector<Entry> lost;
    for (const Entry& entry : mEntries) {
        // Compares the first 10 characters, the date part, as text. With both in zero-padded form,
        // text order is date order.
        if (entry.Runs >= LostAfterRuns && entry.StartTime.StdString().compare(0, 10, date.StdString()) < 0)
            lost.push_back(entry);
    }
    return lost;
}

void MissingRecordings::KeepOnlySeen()
{
    const auto before = mEntries.size();
    std::erase_if(mEntries, [](const Entry& entry) { return !entry.Seen; });
    mChanged = mChanged || mEntries.size() != before;
}

int MissingRecordings::LostCount() const
{
    return int(std::count_if(mEntries.begin(), mEntries.end(),
                             [](const Entry& entry) { return entry.Runs >= LostAfterRuns; }));
}
