#pragma once

#include <app/device/RecordData.h>
#include <app/pages/GridModelBase.h>

#include <ctime>
#include <mutex>
#include <vector>

// The records of the record page's last query, with a check mark per record
// and the row being played. The grid reads it under Lock; the page changes
// it on the GUI thread under the same lock, and the row accessors below
// expect the caller to hold it where the list may change meanwhile.
class RecordModel : public GridModelBase
{
public:
    enum Column
    {
        Check,
        StartTime,
        Channel,
        Blank,
        RecordType,
        Duration,
        Flag,
        PhoneNumber,
        ContactName,
        SecondText,
        Notes,
        Count
    };

    RecordModel();

    void Lock() override { mMutex.lock(); }
    void Unlock() override { mMutex.unlock(); }
    // For a scoped lock around the page's changes.
    std::mutex& Mutex() { return mMutex; }
    int RowCount() const override { return int(mRecords.size()); }
    // The accent colour for the playing row.
    JColor RowForeColor(int row) const override;
    // Column 0 flips the row's check mark.
    bool MouseClickEvent(int row, int column) override;

    // Replaces the records (moved in, check marks cleared) and clears the
    // playing row.
    void SetRecords(std::vector<RecordItem>&& records);
    void Clear();
    int PlayingRow() const { return mPlayingRow; }
    void SetPlayingRow(int row) { mPlayingRow = row; }

    // Unchecks all when all are checked, else checks all; nothing when empty.
    void ToggleAllRowsSelected();
    std::vector<int> SelectedRows() const;
    // Whether a checked record can be downloaded: any type but 2.
    bool HasDownloadableSelection() const;
    // Erases the rows (ascending, in range) in one pass; the playing row
    // follows its record, or becomes -1 when its record is erased.
    void EraseRows(const std::vector<int>& rows);

    // Zeroed when the start time does not read as six numbers.
    void GetRowTime(int row, tm& time) const;
    // 0-based.
    int GetRowChannel(int row) const { return mRecords[size_t(row)].Channel - 1; }
    int GetRowIndex(int row) const { return mRecords[size_t(row)].Index; }
    int GetRowRecordTypeID(int row) const { return mRecords[size_t(row)].Type; }
    // Named in the language of the moment, as the list shows it.
    const JString& GetRowRecordType(int row) const;
    const JString& GetRowPhoneNumber(int row) const { return mRecords[size_t(row)].PhoneNumber; }
    const JString& GetRowNote(int row) const { return mRecords[size_t(row)].Notes; }
    void SetRowNote(int row, const JString& note) { mRecords[size_t(row)].Notes = note; }
    // The file a download of the row is saved as, inside its folder.
    JString GetRowFileName(int row) const;

    // "yyyymmddhhmmss-CHnn-type[-number].wav" with the characters that no
    // file name may hold replaced by "_"; channel is 0-based.
    static JString DownloadFileName(const tm& start, int channel, const JString& typeName,
                                    const JString& phoneNumber);

protected:
    JVariant Cell(int row, int column) const override;

private:
    std::mutex mMutex;
    std::vector<RecordItem> mRecords;
    int mPlayingRow = -1;
};
