/*
 * Encodes and decodes one channel's call index for a day. The leading bytes of the header are a
 * bitmap of used slot numbers, a slot count sits at offset 510, and fixed-size slots numbered from
 * 0 follow. Encode lays out slots up to the highest number, leaving unused ones zeroed, and Decode
 * returns only the slots whose bit is set. WriteDay and ReadDay store these bytes under a path
 * built from the date and channel.
 */
#include "RecorderIndexFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace RecorderIndexFile {

namespace {

constexpr int CountOffset = 510;
constexpr int PhoneNumberOffset = 10;
constexpr int SecondTextOffset = 26;
constexpr int NotesOffset = 42;
constexpr int TextSize = 16;

void PutText(std::string& file, size_t at, const std::string& text, size_t size)
{
    // The replaced range and the replacement have the same length, so the file never changes size.
    // Longer text is cut to size, and shorter text leaves zeros that GetText stops at.
    file.replace(at, std::min(text.size(), size), text.substr(0, size));
}

std::string GetText(std::string_view bytes)
{
    // Stops at the first zero byte, or at the field's end when the text fills it.
    return std::string(bytes.substr(0, bytes.find('\0')));
}

} // namespace

std::string Encode(const Slots& slots)
{
    // Slots is ordered by number, so count is the highest number plus one: slots 0 and 3 make room
    // for four, with 1 and 2 left zeroed.
    int count = slots.empty() ? 0 : slots.rbegin()->first + 1;
    std::string file(size_t(HeaderSize + count * SlotSize), '\0');
    for (auto& [number, slot] : slots) {
        // Slot n sets bit n % 8 of byte n / 8: slot 3 sets 0x08 in byte 0, and slot 9 sets 0x02 in
        // byte 1.
        file[size_t(number / 8)] = char(file[size_t(number / 8)] | (1 << (number % 8)));
        size_t at = size_t(HeaderSize + number * SlotSize);
        // The year is stored as an offset from 2000 in one byte, like every other field here.
        const int fields[] = {slot.Year - 2000, slot.Month,  slot.Day,  slot.Hour,
                              slot.Minute,      slot.Second, slot.Type, slot.Flag};
        for (int field = 0; field < 8; ++field)
            file[at + size_t(field)] = char(fields[field]);
        // Talk time takes 16 bits, low byte first.
        file[at + 8] = char(slot.TalkTime & 0xFF);
        file[at + 9] = char(slot.TalkTime >> 8);
        PutText(file, at + PhoneNumberOffset, slot.PhoneNumber, TextSize);
        PutText(file, at + SecondTextOffset, slot.SecondText, TextSize);
        PutText(file, at + NotesOffset, slot.Notes, NotesSize);
    }
    // The number of slots present, not the highest number: 2 for slots 0 and 3.
    file[CountOffset] = char(slots.size() & 0xFF);
    file[CountOffset + 1] = char(slots.size() >> 8);
    return file;
}

std::optional<Slots> Decode(std::string_view file)
{
    // Only a header followed by whole slots is accepted. The count at offset 510 is never read;
    // the bitmap alone decides.
    if (file.size() < HeaderSize || (file.size() - HeaderSize) % SlotSize != 0)
        return std::nullopt;
    Slots slots;
    auto byte = [&](size_t at) { return int(static_cast<unsigned char>(file[at])); };
    // number / 8 < 510 keeps bitmap reads below the count field, so at most 4080 slots are
    // decoded.
    for (size_t number = 0; number < (file.size() - HeaderSize) / SlotSize && number / 8 < CountOffset;
         ++number) {
        if (!(byte(number / 8) & (1 << (number % 8))))
            continue;
        size_t at = HeaderSize + number * SlotSize;
        RecorderSlot slot{byte(at) + 2000, byte(at + 1), byte(at + 2),
                          byte(at + 3),    byte(at + 4), byte(at + 5),
                          byte(at + 6),    byte(at + 7), byte(at + 8) | byte(at + 9) << 8};
        slot.PhoneNumber = GetText(file.substr(at + PhoneNumberOffset, TextSize));
        slot.SecondText = GetText(file.substr(at + SecondTextOffset, TextSize));
        slot.Notes = GetText(file.substr(at + NotesOffset, NotesSize));
        slots[int(number)] = slot;
    }
    return slots;
}

std::string IndexPath(int year, int month, int day, int channel)
{
    char path[64];
    // The two-digit year and month name one folder and the day the next; the year is taken modulo
    // 100.
    std::snprintf(path, sizeof path, "RecordFiles/%02d%02d/%02d/CH%02d.Index", year % 100, month, day,
                  channel);
    return path;
}

std::string AudioPath(const RecorderSlot& slot, int channel)
{
    char path[96];
    int year = slot.Year % 100;
    std::snprintf(path, sizeof path, "RecordFiles/%02d%02d/%02d/CH%02d/%02d%02d%02d%02d%02d%02d-CH%02d.wav",
                  year, slot.Month, slot.Day, channel, year, slot.Month, slot.Day, slot.Hour, slot.Minute,
                  slot.Second, channel);
    return path;
}

bool WriteDay(const std::string& folder, int year, int month, int day, int channel, const Slots& slots)
{
    std::filesystem::path path = std::filesystem::path(folder) / IndexPath(year, month, day, channel);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    // If the folders could not be created, opening the temporary file fails and so does the write.
    std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        std::string file = Encode(slots);
        if (!out.write(file.data(), std::streamsize(file.size())))
            return false;
    }
    std::filesystem::rename(temporary, path, error);
    return !error;
}

std::optional<Slots> ReadDay(const std::string& folder, int year, int month, int day, int channel)
{
    std::ifstream in(std::filesystem::path(folder) / IndexPath(year, month, day, channel), std::ios::binary);
    // A missing file gives nullopt, as does a file whose size Decode rejects.
    if (!in)
        return std::nullopt;
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Decode(file);
}

} // namespace RecorderIndexFile
