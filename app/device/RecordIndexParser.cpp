#include <app/device/RecordIndexParser.h>

#include <app/common/ContactManager.h>
#include <app/common/Language.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Writes value as at least `width` decimal digits and returns the end.
char* PutNumber(char* out, unsigned value, int width)
{
    char digits[10];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (; width > count; --width)
        *out++ = '0';
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

// "yyyy-mm-dd hh:mm:ss"
JString FormatStartTime(const RecordQueryDateTime& time)
{
    char text[32];
    char* end = PutNumber(text, unsigned(time.Year), 4);
    *end++ = '-';
    end = PutNumber(end, unsigned(time.Month), 2);
    *end++ = '-';
    end = PutNumber(end, unsigned(time.Day), 2);
    *end++ = ' ';
    end = PutNumber(end, unsigned(time.Hour), 2);
    *end++ = ':';
    end = PutNumber(end, unsigned(time.Minute), 2);
    *end++ = ':';
    end = PutNumber(end, unsigned(time.Second), 2);
    return JString::FromAscii(text, int(end - text));
}

// "mm:ss" of whole minutes and the remaining seconds; minutes may exceed 99.
JString FormatDuration(unsigned seconds)
{
    char text[16];
    char* end = PutNumber(text, seconds / 60, 2);
    *end++ = ':';
    end = PutNumber(end, seconds % 60, 2);
    return JString::FromAscii(text, int(end - text));
}

// The used slots among the first `slots` of the bitmap.
int UsedSlots(const unsigned char* bitmap, int slots)
{
    int used = 0;
    for (int byte = 0; byte < slots / 8; ++byte)
        used += std::popcount(unsigned(bitmap[byte]));
    for (int slot = slots / 8 * 8; slot < slots; ++slot)
        used += bitmap[slot / 8] >> (slot % 8) & 1;
    return used;
}

bool IsAscii(std::string_view text)
{
    uint64_t high = 0;
    size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        high |= word;
    }
    for (; at < text.size(); ++at)
        high |= uint64_t(uint8_t(text[at]));
    return (high & 0x8080808080808080) == 0;
}

// A field's text; one without a NUL inside. Device texts are ASCII in
// practice, which needs no walk to count its characters.
JString FieldText(std::string_view text)
{
    if (IsAscii(text))
        return JString::FromAscii(text.data(), int(text.size()));
    return JString(text.data(), int(text.size()));
}

std::string_view TextField(const char* bytes, int size)
{
    auto* nul = static_cast<const char*>(std::memchr(bytes, 0, size_t(size)));
    return std::string_view(bytes, nul ? size_t(nul - bytes) : size_t(size));
}

bool PassesFilter(std::string_view text, const JString& filter)
{
    return filter.IsEmpty() || text.find(filter.StdString()) != std::string_view::npos;
}

} // namespace

JString RecordIndexParser::ReadText(const char* bytes, int size)
{
    auto text = TextField(bytes, size);
    return JString(text.data(), int(text.size()));
}

bool RecordIndexParser::Parse(std::string_view file, int channel, const QueryParam& param,
                              const RecordQueryDateTime& begin, const RecordQueryDateTime& end,
                              RecordData& data)
{
    return Parse(file, channel, param, begin, end, Language::Instance()->TranslateArray("RecordType"), data);
}

bool RecordIndexParser::Parse(std::string_view file, int channel, const QueryParam& param,
                              const RecordQueryDateTime& begin, const RecordQueryDateTime& end,
                              const JVector<JString>& typeNames, RecordData& data)
{
    if (file.size() < size_t(HeaderSize) || file.size() % SlotSize != 0)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    const int slots = int(std::min<size_t>((file.size() - HeaderSize) / SlotSize, MaxSlots));
    const int64_t first = begin.Value();
    const int64_t last = end.Value();
    const bool talkTimeFilter = param.MinTalkTime < param.MaxTalkTime;
    const int used = UsedSlots(bytes, slots);
    // Room for every used slot, growing as the vector would, so that results
    // gathered over many files are not copied again for each.
    const size_t needed = data.Items.size() + size_t(used);
    if (needed > data.Items.capacity())
        data.Items.reserve(std::max(needed, data.Items.capacity() * 2));
    // The contact names are looked up for the whole file at once.
    thread_local std::vector<std::string_view> numbers;
    thread_local std::vector<JString*> names;
    numbers.clear();
    names.clear();
    const size_t firstItem = data.Items.size();

    for (int n = slots - 1; n >= 0; --n) {
        if ((bytes[n / 8] >> (n % 8) & 1) == 0)
            continue;
        const unsigned char* slot = bytes + HeaderSize + size_t(n) * SlotSize;
        RecordQueryDateTime time{2000 + slot[0], slot[1], slot[2], slot[3], slot[4], slot[5]};
        const int type = slot[6];
        // NOTE: a type without a name in the language list is still a record;
        // only its name stays empty.
        if (type > MaxRecordType || !IsValidDateTime(time))
            continue;
        const int64_t value = time.Value();
        if (value < first || value > last)
            continue;
        if (param.RecordType >= 0 && param.RecordType <= MaxRecordType && param.RecordType != type)
            continue;
        const int talkTime = slot[8] | slot[9] << 8;
        if (talkTimeFilter && (talkTime < param.MinTalkTime || talkTime > param.MaxTalkTime))
            continue;
        const char* texts = reinterpret_cast<const char*>(slot);
        auto phoneNumber = TextField(texts + PhoneNumberOffset, PhoneNumberSize);
        auto notes = TextField(texts + NotesOffset, NotesSize);
        if (!PassesFilter(phoneNumber, param.PhoneNumber) || !PassesFilter(notes, param.Notes))
            continue;

        RecordItem& item = data.Items.emplace_back();
        item.Index = n;
        item.Channel = channel + 1;
        item.Flag = slot[7];
        item.Type = type;
        if (type < typeNames.Count())
            item.TypeName = typeNames[type];
        item.StartTime = FormatStartTime(time);
        item.Duration = FormatDuration(unsigned(talkTime));
        item.PhoneNumber = FieldText(phoneNumber);
        numbers.push_back(phoneNumber);
        item.SecondText = FieldText(TextField(texts + SecondTextOffset, SecondTextSize));
        item.Notes = FieldText(notes);
    }
    // Room was reserved: the items have not moved since they were made.
    for (size_t at = firstItem; at < data.Items.size(); ++at)
        names.push_back(&data.Items[at].ContactName);
    ContactManager::Instance()->AssignPhoneNumberNames(numbers, names);
    return true;
}
