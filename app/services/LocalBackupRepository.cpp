/*
 * Reads and edits the backup copies of device recordings directly from the files under the backup
 * folder. Device and day folders are found by walking folder names. A query hands each matching
 * channel's index file to RecordIndexParser. Note edits and deletions patch the index bytes held
 * in a std::string and write the whole file back through ReplaceFile. Each index starts with a
 * bitmap of used slots, with fixed SlotSize slots from HeaderSize on and the record count at
 * RecordCountOffset. Most calls resolve the device folder first and treat an empty path as no
 * repository.
 */
#include <app/services/LocalBackupRepository.h>

#include <app/common/SoftwareSettings.h>
#include <app/device/DeviceManager.h>
#include <app/device/RecordIndexParser.h>
#include <app/services/BackupFolder.h>

#include <corekit/JDirectory.h>
#include <corekit/JFile.h>
#include <corekit/ReplaceFile.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Parser = RecordIndexParser;

// Callers take an empty result to mean there is no device folder, and so no repository.
JString DevicePath(const JString& deviceID)
{
    return MakeDeviceBackupPath(SoftwareSettings::Instance()->BackupPath.Get(), deviceID);
}

// The day's index file for a 0-based channel, with the year written as two digits: tm_year 105,
// tm_mon 11, tm_mday 3 and channel 0 give "/RecordFiles/0512/03/CH01.Index".
JString IndexPath(const JString& deviceID, const tm& day, int channel)
{
    return DevicePath(deviceID) + JString::Format("/RecordFiles/%02d%02d/%02d/CH%02d.Index",
                                                  (day.tm_year + 1900) % 100, day.tm_mon + 1, day.tm_mday,
                                                  channel + 1);
}

// True only for a name of exactly count ASCII digits, so the std::stoi calls in BackedUpDays never
// see other text.
bool IsDigits(const std::string& name, size_t count)
{
    return name.size() == count &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A day folder, with its date read back from the folder names.
struct BackupDay
{
    JString Folder;
    int Year;
    int Month;
    int Day;
};

// The day folders under RecordFiles that hold an index file.
std::vector<BackupDay> BackedUpDays(const JString& deviceFolder)
{
    std::vector<BackupDay> days;
    // Month folders are named yymm and day folders dd; any other name, or a plain file, is
    // skipped.
    for (const JFileInfo& month : JDirectory::FileInfoList(deviceFolder + "/RecordFiles")) {
        const std::string yymm = month.FileName().ToString().StdString();
        if (!IsDigits(yymm, 4) || !month.IsDirectory())
            continue;
        for (const JFileInfo& day : JDirectory::FileInfoList(month.Path().ToString())) {
            const std::string dd = day.FileName().ToString().StdString();
            if (!IsDigits(dd, 2) || !day.IsDirectory())
                continue;
            const JVector<JFileInfo> files = JDirectory::FileInfoList(day.Path().ToString());
            // A day folder without any ".Index" file is not a backed-up day. The two-digit year is
            // read back as 2000 plus yy.
            if (std::any_of(files.begin(), files.end(), [](const JFileInfo& file) {
                    return !file.IsDirectory() && file.FileName().ToString().StdString().ends_with(".Index");
                }))
                days.push_back({day.Path().ToString(), 2000 + std::stoi(yymm.substr(0, 2)),
                                std::stoi(yymm.substr(2)), std::stoi(dd)});
        }
    }
    return days;
}

// "%d-%d-%d %d:%d:%d" with at least the minute; a missing second takes `second`.
bool ReadQueryTime(const JString& text, int second, RecordQueryDateTime& time)
{
    // Set before the scan because sscanf leaves unmatched targets unchanged, so a missing second
    // keeps the default. Begin is read with 0 and end with 59, so an end of "... 10:30" covers the
    // whole minute.
    time.Second = second;
    // At least 5 conversions means year through minute all matched.
    return std::sscanf(text.Data(), "%d-%d-%d %d:%d:%d", &time.Year, &time.Month, &time.Day, &time.Hour,
                       &time.Minute, &time.Second) >= 5;
}

// nullopt when the file cannot be opened or read. The bytes come back as a std::string so the
// index can be patched in place.
std::optional<std::string> ReadWholeFile(const JString& path)
{
    JFile file(path);
    JVector<unsigned char> bytes;
    if (!file.Open(JFile::ReadOnly) || !file.ReadAll(bytes))
        return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
}

// Which channels the device's login user may see, when the device is registered
// and online; every channel otherwise.
std::vector<bool> VisibleChannels(const JString& deviceID)
{
    std::vector<bool> visible(MaxChannels, true);
    // An unregistered or offline device has no login to check against, so nothing is hidden.
    std::shared_ptr<Device> device = DeviceManager::Instance().FindDevice(deviceID);
    if (!device || device->ConnectState != Connected)
        return visible;
    const Device::LoginAccess access = device->LoginAccessCopy();
    for (int channel = 0; channel < MaxChannels; ++channel)
        visible[size_t(channel)] = access.MaySeeChannel(channel);
    return visible;
}

// Bit slot % 8 of byte slot / 8 of the bitmap, lowest bit first: slot 10 is bit 2 of byte 1.
bool IsUsed(const std::string& file, int slot)
{
    return (static_cast<unsigned char>(file[size_t(slot / 8)]) >> (slot % 8) & 1) != 0;
}

int UsedSlots(const std::string& file)
{
    int used = 0;
    // Counts across all Parser::MaxSlots slots, whatever the stored record count says.
    for (int slot = 0; slot < Parser::MaxSlots; ++slot)
        used += IsUsed(file, slot);
    return used;
}

bool HoldsSlot(const std::string& file, int slot)
{
    // The slot must be in range and the file long enough for the whole slot: slot 0 needs
    // HeaderSize + SlotSize bytes, and slot 2 needs HeaderSize + 3 * SlotSize.
    return slot >= 0 && slot < Parser::MaxSlots &&
           file.size() >= size_t(Parser::HeaderSize) + size_t(slot + 1) * Parser::SlotSize;
}

// The first bytes of the text, at most `limit`, ending on a character boundary.
std::string CutUtf8(const std::string& text, size_t limit)
{
    size_t length = std::min(text.size(), limit);
    // Backs off while the byte at the cut is a UTF-8 continuation byte (10xxxxxx), so a character
    // crossing the limit is dropped whole. A three-byte character starting at byte 84 with limit
    // 85 moves the cut back to 84. When the whole text fits, no byte is checked.
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return text.substr(0, length);
}

} // namespace

JString LocalBackupRepository::CutNote(const JString& note)
{
    return JString(CutUtf8(note.StdString(), MaxNoteBytes));
}

JVector<LocalBackupDeviceInfo> LocalBackupRepository::Devices()
{
    JVector<LocalBackupDeviceInfo> devices;
    const JString base = SoftwareSettings::Instance()->BackupPath.Get();
    // No backup folder set means no devices.
    if (base.IsEmpty())
        return devices;
    for (const JFileInfo& entry : JDirectory::FileInfoList(base)) {
        const JString id = entry.FileName().ToString();
        const JString folder = MakeDeviceBackupPath(base, id);
        // Only directories holding RecordFiles count. An entry whose device path comes back empty
        // is skipped too.
        if (!entry.IsDirectory() || folder.IsEmpty() || !JDirectory::Exists(folder + "/RecordFiles"))
            continue;
        LocalBackupDeviceInfo info{id, id, MaxChannels};
        // A registered device supplies its own name and channel count; otherwise the ID and
        // MaxChannels stay.
        if (std::shared_ptr<Device> device = DeviceManager::Instance().FindDevice(id)) {
            info.Name = device->NameCopy();
            info.Channels = device->ChannelsCopy();
        }
        devices.Append(info);
    }
    return devices;
}

JString LocalBackupRepository::RecordAudioFilePath(const JString& deviceID, const tm& start, int channel)
{
    const JString folder = DevicePath(deviceID);
    if (folder.IsEmpty())
        return {};
    const int year = (start.tm_year + 1900) % 100;
    const int month = start.tm_mon + 1;
    // The file name repeats the date and adds the time: a start at 08:05:09 on channel 0 gives
    // ".../CH01/<yymmdd>080509-CH01.wav".
    return folder + JString::Format("/RecordFiles/%02d%02d/%02d/CH%02d/%02d%02d%02d%02d%02d%02d-CH%02d.wav",
                                    year, month, start.tm_mday, channel + 1, year, month, start.tm_mday,
                                    start.tm_hour, start.tm_min, start.tm_sec, channel + 1);
}

bool LocalBackupRepository::QueryRecord(const JString& deviceID, RecordData& data, const QueryParam& param)
{
    // Items are cleared first, so a call that finds no folder or no days reports success with an
    // empty result.
    data.Items.clear();
    const JString folder = DevicePath(deviceID);
    if (folder.IsEmpty())
        return true;
    const std::vector<BackupDay> days = BackedUpDays(folder);
    if (days.empty())
        return true;

    RecordQueryDateTime begin;
    RecordQueryDateTime end;
    // With no begin time the query covers the whole of the latest backed-up day, and EndTime is
    // not read.
    if (param.BeginTime.IsEmpty()) {
        auto latest = std::max_element(days.begin(), days.end(), [](const BackupDay& a, const BackupDay& b) {
            return std::tie(a.Year, a.Month, a.Day) < std::tie(b.Year, b.Month, b.Day);
        });
        begin = {latest->Year, latest->Month, latest->Day, 0, 0, 0};
        end = {latest->Year, latest->Month, latest->Day, 23, 59, 59};
    } else if (!ReadQueryTime(param.BeginTime, 0, begin) || !ReadQueryTime(param.EndTime, 59, end) ||
               begin.Value() > end.Value()) {
        // A time without its minute, or a begin after the end, fails the query.
        return false;
    }

    const std::vector<bool> visible = VisibleChannels(deviceID);
    for (const BackupDay& day : days) {
        // A day is skipped only when it ends before begin or starts after end, so a partly covered
        // day is still read. The parser gets begin and end to filter within it.
        if (RecordQueryDateTime{day.Year, day.Month, day.Day, 23, 59, 59}.Value() < begin.Value() ||
            RecordQueryDateTime{day.Year, day.Month, day.Day, 0, 0, 0}.Value() > end.Value())
            continue;
        for (int channel = 0; channel < MaxChannels; ++channel) {
            // A channel is read only when the query asks for it and the login may see it.
            if (param.ChannelFlags[channel] == 0 || !visible[size_t(channel)])
                continue;
            const JString path = day.Folder + JString::Format("/CH%02d.Index", channel + 1);
            // A missing index is not an error, but a read or parse failure fails the whole query.
            if (!JFile::Exists(path.Data()))
                continue;
            auto file = ReadWholeFile(path);
            if (!file || !Parser::Parse(*file, channel, param, begin, end, data))
                return false;
        }
    }
    // Sorted as text by start time, descending. stable_sort keeps the parser's order for equal
    // starts.
    std::stable_sort(data.Items.begin(), data.Items.end(), [](const RecordItem& a, const RecordItem& b) {
        return a.StartTime.StdString() > b.StartTime.StdString();
    });
    return true;
}

bool LocalBackupRepository::EditRecordNotes(const JString& deviceID, const tm& start, int channel, int index,
                                            const JString& notes)
{
    if (DevicePath(deviceID).IsEmpty())
        return false;
    const JString path = IndexPath(deviceID, start, channel);
    auto file = ReadWholeFile(path);
    // Only a used slot that the file holds in full may be edited.
    if (!file || !HoldsSlot(*file, index) || !IsUsed(*file, index))
        return false;
    std::string field = CutNote(notes).StdString();
    // Padded with NULs to the whole notes field, so no tail of a longer earlier note survives.
    field.resize(Parser::NotesSize, '\0');
    // The slot starts at HeaderSize + index * SlotSize, and the notes lie NotesOffset bytes into
    // it.
    file->replace(size_t(Parser::HeaderSize) + size_t(index) * Parser::SlotSize + Parser::NotesOffset,
                  field.size(), field);
    return ReplaceFile(path, *file);
}

bool LocalBackupRepository::DeleteRecords(const JString& deviceID, const JVector<RecordDeleteItem>& items)
{
    // An empty list succeeds even without a backup folder.
    if (items.IsEmpty())
        return true;
    if (DevicePath(deviceID).IsEmpty())
        return false;
    // Grouped by index path so each index file is read and written once; the map visits the files
    // in path order.
    std::map<std::string, std::vector<const RecordDeleteItem*>> groups;
    for (const RecordDeleteItem& item : items)
        groups[IndexPath(deviceID, item.StartTime, item.Channel).StdString()].push_back(&item);

    for (auto& [path, group] : groups) {
        auto file = ReadWholeFile(JString(path));
        // A file too short for its header fails the call, and the files handled before it stay
        // changed.
        if (!file || file->size() < size_t(Parser::HeaderSize))
            return false;
        std::vector<JString> audioFiles;
        for (const RecordDeleteItem* item : group) {
            // A slot the file does not hold fails this file before any of it is written.
            if (!HoldsSlot(*file, item->Index))
                return false;
            // An unused slot is skipped, including one listed twice, so each recording's audio
            // file is queued once.
            if (!IsUsed(*file, item->Index))
                continue;
            (*file)[size_t(item->Index / 8)] &= char(~(1 << (item->Index % 8)));
            // The slot's bit was cleared just above. Its audio file is removed only after the
            // index has been saved.
            audioFiles.push_back(RecordAudioFilePath(deviceID, item->StartTime, item->Channel));
        }
        // Nothing was cleared, so the file is left untouched.
        if (audioFiles.empty())
            continue;
        // NOTE: the count follows the bitmap, so that a header whose count had
        // drifted from its bits neither keeps a file without recordings nor
        // deletes one that still has some.
        const int used = UsedSlots(*file);
        // With no used slot left, the index file itself is removed, and the day then no longer
        // counts as backed up.
        if (used == 0) {
            if (!JFile::Remove(path.c_str()))
                return false;
        } else {
            (*file)[size_t(Parser::RecordCountOffset)] = char(used & 0xFF);
            (*file)[size_t(Parser::RecordCountOffset) + 1] = char(used >> 8);
            // The count was stored just above as two little-endian bytes: 300 used slots give
            // 0x2C, then 0x01.
            if (!ReplaceFile(JString(path), *file))
                return false;
        }
        for (const JString& audio : audioFiles) {
            // Audio removal is best effort; a failure does not fail the call.
            if (JFile::Exists(audio.Data()))
                (void)JFile::Remove(audio.Data());
        }
    }
    return true;
}
