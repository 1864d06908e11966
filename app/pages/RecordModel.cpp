/*
 * Holds the records of the last query as a vector of RecordItem and presents them to the grid.
 * Cell turns each column into a value, and MouseClickEvent flips check marks. The row accessors
 * read fields by row index. EraseRows keeps the playing row pointing at its record while it
 * removes others. Download file names are built from a row's start time, channel, localized type
 * name and phone number, and that text is cleaned of characters no file name may hold.
 */
#include <app/pages/RecordModel.h>

#include <app/common/Language.h>
#include <app/shell/Skin.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

RecordModel::RecordModel() : GridModelBase({40, 130, 60, 100, 70, 70, 50, 110, 100, 70, 100})
{
    AddColumnLanguageList(RecordType, "RecordType");
}

JColor RecordModel::RowForeColor(int row) const
{
    // Only the playing row changes colour; every other row keeps the base colour.
    return row == mPlayingRow ? Skin::Instance()->AccentColor : GridModelBase::RowForeColor(row);
}

bool RecordModel::MouseClickEvent(int row, int column)
{
    // Takes the lock itself, while the other mutators leave that to their caller. The check then
    // rejects any column but Check and any row outside the list.
    std::lock_guard lock(mMutex);
    if (column != Check || row < 0 || row >= RowCount())
        return false;
    mRecords[size_t(row)].Selected = !mRecords[size_t(row)].Selected;
    return true;
}

JVariant RecordModel::Cell(int row, int column) const
{
    // No bound check here: row must be below RowCount, read under the same lock.
    const RecordItem& item = mRecords[size_t(row)];
    switch (Column(column)) {
    case Check:
        return item.Selected;
    case StartTime:
        return item.StartTime.Data();
    case Channel:
        return item.Channel;
    case Blank:
        return "";
    case RecordType:
        // The type's name in the language of the moment, not a stored text.
        return GetRowRecordType(row).Data();
    case Duration:
        return item.Duration.Data();
    case Flag:
        return item.Flag;
    case PhoneNumber:
        return item.PhoneNumber.Data();
    case ContactName:
        return item.ContactName.Data();
    case SecondText:
        return item.SecondText.Data();
    case Notes:
        return item.Notes.Data();
    case Count:
        break;
    }
    return {};
}

void RecordModel::SetRecords(std::vector<RecordItem>&& records)
{
    mRecords = std::move(records);
    // Any check marks carried in with the records are dropped, so each new list starts with
    // nothing checked.
    for (RecordItem& item : mRecords)
        item.Selected = false;
    // A row index from the old list means nothing in the new one.
    mPlayingRow = -1;
}

void RecordModel::Clear()
{
    mRecords.clear();
    // Also asks the vector to give back its storage, not just its elements.
    mRecords.shrink_to_fit();
    mPlayingRow = -1;
}

void RecordModel::ToggleAllRowsSelected()
{
    if (mRecords.empty())
        return;
    // all stays true only if every row is checked. With 3 rows of which 2 are checked, all ends
    // false and all three get checked; with all 3 checked, all three get unchecked.
    bool all = true;
    for (const RecordItem& item : mRecords)
        all = all && item.Selected;
    for (RecordItem& item : mRecords)
        item.Selected = !all;
}

std::vector<int> RecordModel::SelectedRows() const
{
    std::vector<int> rows;
    for (size_t i = 0; i < mRecords.size(); ++i) {
        if (mRecords[i].Selected)
            rows.push_back(int(i));
    }
    return rows;
}

bool RecordModel::HasDownloadableSelection() const
{
    for (const RecordItem& item : mRecords) {
        // A missed call is not downloadable; one other checked record is enough.
        if (item.Selected && item.Type != RecordItem::MissedCallType)
            return true;
    }
    return false;
}

void RecordModel::EraseRows(const std::vector<int>& rows)
{
    // One forward pass: next walks the ascending erase list and kept is the next free slot. For
    // example, with 5 records, rows {1,3} erased and playing row 4, rows 0, 2 and 4 move to 0, 1
    // and 2, and the playing row becomes 2.
    size_t next = 0;
    size_t kept = 0;
    // Stays -1 when the playing record is erased or nothing was playing.
    int playing = -1;
    for (size_t i = 0; i < mRecords.size(); ++i) {
        if (next < rows.size() && rows[next] == int(i)) {
            ++next;
            continue;
        }
        if (int(i) == mPlayingRow)
            playing = int(kept);
        if (kept != i)
            mRecords[kept] = std::move(mRecords[i]);
        ++kept;
    }
    // Drops the moved-from tail.
    mRecords.resize(kept);
    mPlayingRow = playing;
}

void RecordModel::GetRowTime(int row, tm& time) const
{
    std::memset(&time, 0, sizeof time);
    int year, month, day, hour, minute, second;
    // All six numbers must parse; a partial match, such as a date without a time, still leaves the
    // tm zeroed rather than half filled.
    if (std::sscanf(mRecords[size_t(row)].StartTime.Data(), "%04d-%02d-%02d %02d:%02d:%02d", &year, &month, &day,
                    &hour, &minute, &second) != 6)
        return;
    // tm counts years from 1900 and months from 0: year Y becomes Y-1900, and month 3 becomes
    // tm_mon 2.
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
}

const JString& RecordModel::GetRowRecordType(int row) const
{
    // Named now, not at the query, so that a language change shows at once.
    static const JString none;
    const JVector<JString>& names = Language::Instance()->TranslateArray("RecordType");
    const int type = mRecords[size_t(row)].Type;
    return type >= 0 && type < names.Count() ? names[type] : none;
}

JString RecordModel::GetRowFileName(int row) const
{
    tm start;
    // GetRowTime zeroes start first, so it is filled even when the start time does not parse.
    GetRowTime(row, start);
    // The channel passed on is 0-based; DownloadFileName adds one for the CH field.
    return DownloadFileName(start, GetRowChannel(row), GetRowRecordType(row), GetRowPhoneNumber(row));
}

namespace {

// The length of the UTF-8 sequence at text[at] and its code point; 0 for a
// byte that begins none (stray, overlong, surrogate, beyond U+10FFFF, cut).
size_t Utf8Sequence(std::string_view text, size_t at, char32_t& point)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    // ASCII is one byte and is its own code point.
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    // A lead below C2 is either a continuation byte or C0/C1, which could only start an overlong
    // two-byte form, so it begins no sequence.
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    // A lead above F4 would start a code point above U+10FFFF, and a sequence running past the end
    // of the text has been cut off.
    if (length == 0 || lead > 0xF4 || at + length > text.size())
        return 0;
    // 0x7F >> length keeps the payload bits of the lead: 5 bits for two bytes, 4 for three and 3
    // for four. For example, C3 A9 gives C3 & 1F = 03, then 03 << 6 | 29 = E9.
    point = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        point = point << 6 | (next & 0x3F);
    }
    // The smallest code point each length may carry; anything smaller could be written shorter and
    // is overlong. For example, E0 80 80 decodes to 0, which is below 0x800.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return 0;
    return length;
}

// Characters no file name should hold: those Windows reserves, control
// characters, and the marks that turn text around or hide its end.
bool Unfit(char32_t point)
{
    if (point < 0x80)
        return point < 0x20 || point == 0x7F || std::strchr("<>:\"/\\|?*", int(point)) != nullptr;
    // C1 controls, the bidirectional marks, embeddings, overrides and isolates, and the line and
    // paragraph separators.
    return (point >= 0x80 && point <= 0x9F) || point == 0x061C || point == 0x200E || point == 0x200F ||
           (point >= 0x2028 && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

// A recorder's text as part of a file name: each unfit character and each
// byte that is not UTF-8 becomes '_'.
JString Cleaned(const JString& text)
{
    // ByteCount bounds the view, so the text is walked as bytes and not as a C string.
    const std::string_view bytes(text.Data(), size_t(text.ByteCount()));
    std::string cleaned;
    cleaned.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        char32_t point = 0;
        const size_t length = Utf8Sequence(bytes, at, point);
        if (length == 0 || Unfit(point))
            cleaned += '_';
        else
            cleaned.append(bytes.substr(at, length));
        // A bad byte is replaced on its own and decoding resumes at the next byte. For example, a
        // three-byte sequence cut after two bytes gives two '_'.
        at += length == 0 ? 1 : length;
    }
    return JString(std::move(cleaned));
}

} // namespace

JString RecordModel::DownloadFileName(const tm& start, int channel, const JString& typeName,
                                      const JString& phoneNumber)
{
    // tm_year+1900 and tm_mon+1 undo tm's offsets, and channel+1 turns the 0-based channel into
    // the printed one, so channel 0 gives CH01.
    JString name = JString::Format("%04d%02d%02d%02d%02d%02d-CH%02d-", start.tm_year + 1900, start.tm_mon + 1,
                                   start.tm_mday, start.tm_hour, start.tm_min, start.tm_sec, channel + 1);
    name += Cleaned(typeName);
    // With no number, neither the number nor its dash is added.
    if (!phoneNumber.IsEmpty())
        name += "-" + Cleaned(phoneNumber);
    return name + ".wav";
}
