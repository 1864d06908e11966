#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// One recording in a record index file.
struct RecorderSlot
{
    int Year = 2024;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Type = 0;
    int Flag = 0;
    int TalkTime = 0;
    std::string PhoneNumber;
    std::string SecondText;
    std::string Notes;
};

// The recorder's record index files, written and read on their own terms (not
// through the client's parser): a 510-byte used-slot bitmap, the 16-bit
// number of used slots, then 128-byte slots. The files of a fixture lie at
// RecordFiles/<yymm>/<dd>/CH<nn>.Index, the audio files beside them at
// RecordFiles/<yymm>/<dd>/CH<nn>/<yymmddhhmmss>-CH<nn>.wav.
namespace RecorderIndexFile {

constexpr int SlotSize = 128;
constexpr int HeaderSize = 512;
constexpr int NotesSize = 86;

// Slot number to slot; the file is as long as its highest used slot needs.
using Slots = std::map<int, RecorderSlot>;

std::string Encode(const Slots& slots);
// Empty for a file too short for its header or holding a partial slot.
std::optional<Slots> Decode(std::string_view file);

// The paths inside a fixture folder; channel is 1-based.
std::string IndexPath(int year, int month, int day, int channel);
std::string AudioPath(const RecorderSlot& slot, int channel);

// Writes the day's index file of the channel into the fixture folder.
[[nodiscard]] bool WriteDay(const std::string& folder, int year, int month, int day, int channel,
                            const Slots& slots);
std::optional<Slots> ReadDay(const std::string& folder, int year, int month, int day, int channel);

} // namespace RecorderIndexFile
