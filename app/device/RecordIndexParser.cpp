#include <app/device/RecordIndexParser.h>

#include <app/common/ContactManager.h>
#include <app/common/Language.h>

#include <cstring>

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
    return JString(text, int(end - text));
}

// "mm:ss" of whole minutes and the remaining seconds; minutes may exceed 99.
JString FormatDuration(unsigned seconds)
{
    char text[16];
    char* end = PutNumber(text, seconds / 60, 2);
    *end++ = ':';
    end = PutNumber(end, seconds % 60, 2);
    return JString(text, int(end - text));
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
    auto* contacts = ContactManager::Instance();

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
        item.PhoneNumber = JString(phoneNumber.data(), int(phoneNumber.size()));
        item.ContactName = contacts->PhoneNumberName(item.PhoneNumber);
        item.SecondText = ReadText(texts + SecondTextOffset, SecondTextSize);
        item.Notes = JString(notes.data(), int(notes.size()));
    }
    return true;
}
