#include <app/device/RecordIndexParser.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Input: four control bytes, then the index file.
//   0: record type filter (as a signed byte)
//   1: talk-time bounds, minimum in the low nibble and maximum in the high
//      one, in tens of seconds
//   2: length of a phone filter (low nibble) and of a notes filter (high
//      nibble), taken from the file's first bytes
//   3: bit 0 cuts the file to a whole number of slots, so that most inputs
//      reach the slots; bit 1 narrows the window to 3 May 2024
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 4)
        return 0;
    std::string_view file(reinterpret_cast<const char*>(bytes) + 4, size - 4);
    QueryParam param;
    param.RecordType = int8_t(bytes[0]);
    param.MinTalkTime = (bytes[1] & 15) * 10;
    param.MaxTalkTime = (bytes[1] >> 4) * 10;
    param.PhoneNumber = JString(file.data(), int(std::min<size_t>(bytes[2] & 15, file.size())));
    param.Notes = JString(file.data(), int(std::min<size_t>(bytes[2] >> 4, file.size())));
    if (bytes[3] & 1)
        file = file.substr(0, file.size() - file.size() % RecordIndexParser::SlotSize);
    RecordQueryDateTime begin{2000, 1, 1, 0, 0, 0};
    RecordQueryDateTime end{2255, 12, 31, 23, 59, 59};
    if (bytes[3] & 2) {
        begin = {2024, 5, 3, 0, 0, 0};
        end = {2024, 5, 3, 23, 59, 59};
    }
    static const JVector<JString> names{"Normal", "Missed", "Incoming", "Outgoing", "Voice"};

    RecordData data;
    bool ok = RecordIndexParser::Parse(file, 3, param, begin, end, names, data);

    bool wellFormed =
        file.size() >= RecordIndexParser::HeaderSize && file.size() % RecordIndexParser::SlotSize == 0;
    if (ok != wellFormed || (!ok && !data.Items.empty()))
        std::abort();
    int previous = RecordIndexParser::MaxSlots;
    for (auto& item : data.Items) {
        if (item.Index >= previous || item.Index < 0 || item.Channel != 4 || item.Type < 0 ||
            item.Type > RecordIndexParser::MaxRecordType || item.StartTime.ByteCount() != 19 ||
            item.PhoneNumber.ByteCount() > RecordIndexParser::PhoneNumberSize ||
            item.Notes.ByteCount() > RecordIndexParser::NotesSize)
            std::abort();
        previous = item.Index;
    }
    return 0;
}
