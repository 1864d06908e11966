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

// The contact names of one file's numbers, each distinct number looked up
// once: a flat open-addressing table keyed by the 16 bytes of the number
// field. Its storage stays with the thread from file to file; a generation
// count empties it without touching it.
class ContactNames
{
public:
    static ContactNames& ForThisThread(int numbers)
    {
        thread_local ContactNames names;
        names.Start(numbers);
        return names;
    }

    const JString& Name(std::string_view number)
    {
        uint64_t key[2] = {};
        std::memcpy(key, number.data(), number.size());
        uint64_t hash = (key[0] ^ key[1] * 0x9E3779B97F4A7C15) * 0xFF51AFD7ED558CCD;
        for (size_t at = hash >> 32 & mMask;; at = (at + 1) & mMask) {
            Entry& entry = mEntries[at];
            if (entry.Generation != mGeneration) {
                entry = {key[0], key[1], mGeneration, int(mNames.size())};
                mNames.push_back(mContacts.PhoneNumberName(JString(number.data(), int(number.size()))));
                return mNames.back();
            }
            if (entry.Key0 == key[0] && entry.Key1 == key[1])
                return mNames[size_t(entry.Name)];
        }
    }

private:
    struct Entry
    {
        uint64_t Key0;
        uint64_t Key1;
        uint32_t Generation;
        int Name;
    };

    ContactNames() : mContacts(*ContactManager::Instance()) {}

    void Start(int numbers)
    {
        // At most half full.
        const size_t size = std::bit_ceil(size_t(std::max(numbers, 1)) * 2);
        if (size > mEntries.size())
            mEntries.assign(size, Entry{});
        mMask = mEntries.size() - 1;
        mNames.clear();
        // Generation 0 marks entries never used.
        if (++mGeneration == 0) {
            std::fill(mEntries.begin(), mEntries.end(), Entry{});
            mGeneration = 1;
        }
    }

    const ContactManager& mContacts;
    std::vector<Entry> mEntries;
    std::vector<JString> mNames;
    size_t mMask = 0;
    uint32_t mGeneration = 0;
};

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
    ContactNames& names = ContactNames::ForThisThread(used);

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
        item.ContactName = names.Name(phoneNumber);
        item.SecondText = ReadText(texts + SecondTextOffset, SecondTextSize);
        item.Notes = JString(notes.data(), int(notes.size()));
    }
    return true;
}
