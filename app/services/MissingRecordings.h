#pragma once

#include <corekit/JString.h>

#include <cstddef>
#include <vector>

// The recordings a device lists in its index but answers "not found" for,
// each with the number of backup runs in a row that found it missing. They
// travel in the backup state file from one run to the next.
//
// A recording missing in fewer runs may still come (the device was busy
// writing it, or a card was out): its day stays incomplete and the next run
// tries it again. After LostAfterRuns runs the device has lost it: the day
// counts as complete without it, so that the backup completes, and every
// later run asks for it once more in case the device serves it again.
class MissingRecordings
{
public:
    static constexpr int LostAfterRuns = 3;
    // What a state file may hold; more is not read.
    static constexpr size_t MaxEntries = 65536;

    struct Entry
    {
        // "%04d-%02d-%02d %02d:%02d:%02d", as the device's index gives it.
        JString StartTime;
        // 1-based, as in the file names.
        int Channel = 0;
        // Runs in a row that found it missing.
        int Runs = 0;
        // Asked for in the current run.
        bool Seen = false;
    };

    // An entry as a state file holds it; false (nothing kept) for one that
    // is malformed or beyond MaxEntries.
    bool Add(const JString& startTime, int channel, int runs);

    // This run found the recording missing again (counted once a run); true
    // when it is now lost.
    bool NotFound(const JString& startTime, int channel);
    // The device served it, or failed otherwise: the count starts again.
    void Forget(const JString& startTime, int channel);
    // The lost recordings of days before the date ("%04d-%02d-%02d"), which
    // the run's walk over the days does not reach.
    std::vector<Entry> LostBefore(const JString& date) const;
    // After a run that went through every day: what it did not find missing
    // is missing no more (fetched, present already, or no longer listed).
    void KeepOnlySeen();

    // The recordings counted as lost.
    int LostCount() const;
    const std::vector<Entry>& Entries() const { return mEntries; }
    // Something changed since the entries were read.
    bool Changed() const { return mChanged; }

private:
    Entry* Find(const JString& startTime, int channel);

    std::vector<Entry> mEntries;
    bool mChanged = false;
};
