#pragma once

#include "RecorderIndexFile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// A recorder's store of recordings for tests of whole-device transfers: on
// every listed day, each channel holds PerChannel recordings (index file and
// audio files), except the channel-days that Skipped names, which have none.
// Record types cycle through 0 to 8 over all recordings, so every type occurs.
struct RecordingPlan
{
    struct Day
    {
        int Year;
        int Month;
        int Day;
    };
    std::vector<Day> Days;
    int Channels = 16;
    int PerChannel = 2;
    size_t AudioBytes = 2048;
    // Every Skip-th channel-day (counting from 1) gets no index file; 0 skips none.
    int Skip = 5;
};

// One recording written: its audio file's path inside the fixture folder.
struct RecorderRecording
{
    std::string AudioPath;
    int Type = 0;
};

// Writes the plan's index and audio files into the fixture folder; empty on
// a write failure.
std::optional<std::vector<RecorderRecording>> WriteRecordings(const std::string& folder,
                                                              const RecordingPlan& plan);
