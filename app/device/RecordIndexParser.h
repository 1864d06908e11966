#pragma once

#include <app/device/QueryParam.h>
#include <app/device/RecordData.h>
#include <app/device/RecordQueryDateTime.h>

#include <corekit/JString.h>
#include <corekit/JVector.h>

#include <cstdint>
#include <string_view>

// Reads a record index file ("CH%02d.Index", one per channel and day), the
// same format on the device and in the local backup. Little-endian throughout:
//
//   0    510  used-slot bitmap, slot n in bit n % 8 of byte n / 8
//   510  2    number of used slots (kept by writers, not read here)
//   512  128  slot 0, then slot 1... for as many whole slots as the file
//             holds, at most MaxSlots
//
// Slot: year - 2000, month, day, hour, minute, second, record type and flag
// (one byte each), talk time in seconds (16 bits), then three NUL-padded
// texts: phone number (16 bytes), second text (16) and notes (86).
class RecordIndexParser
{
public:
    static constexpr int HeaderSize = 512;
    static constexpr int RecordCountOffset = 510;
    static constexpr int SlotSize = 128;
    static constexpr int MaxSlots = 4080;
    // The largest index file taken from a device: the header and every slot.
    static constexpr uint64_t MaxFileSize = uint64_t(HeaderSize) + uint64_t(MaxSlots) * SlotSize;
    static constexpr int MaxRecordType = 8;

    static constexpr int PhoneNumberOffset = 10;
    static constexpr int PhoneNumberSize = 16;
    static constexpr int SecondTextOffset = 26;
    static constexpr int SecondTextSize = 16;
    static constexpr int NotesOffset = 42;
    static constexpr int NotesSize = 86;

    // Appends the slots of `file` that pass the window [begin, end] and the
    // filters of `param` to `data`, last slot first. `channel` is 0-based.
    // False, with nothing appended, when the file is not well formed.
    // The type names come from the language's "RecordType" list. Room for
    // every used slot is reserved first: a caller that parses file after
    // file into one emptied RecordData reuses its storage.
    [[nodiscard]] static bool Parse(std::string_view file, int channel, const QueryParam& param,
                                    const RecordQueryDateTime& begin, const RecordQueryDateTime& end,
                                    RecordData& data);
    // The same with the type names given.
    [[nodiscard]] static bool Parse(std::string_view file, int channel, const QueryParam& param,
                                    const RecordQueryDateTime& begin, const RecordQueryDateTime& end,
                                    const JVector<JString>& typeNames, RecordData& data);

    // A fixed-width text field: its bytes up to the first NUL, or all of them.
    static JString ReadText(const char* bytes, int size);
};
