/*
 * Acts on the records the last query listed: playing a row and stepping to its neighbours, editing
 * a row's note, downloading and deleting the ticked rows, and clearing the list. Each action first
 * asks ListTarget for the records' source, then reads what it needs from the model under the
 * model's mutex and releases it before any dialog or job starts. Note edits and deletions run
 * through DeviceJob; a null device sends the work to LocalBackupRepository by backup ID, and
 * otherwise it goes to the device. The model changes only after a job succeeds and the list still
 * has its target.
 */
#include <app/pages/RecordPage.h>

#include <app/common/Language.h>
#include <app/device/Device.h>
#include <app/device/DeviceManager.h>
#include <app/pages/DownloadTargets.h>
#include <app/pages/EditRecordNoteWindow.h>
#include <app/pages/RowMenu.h>
#include <app/services/AudioPlayer.h>
#include <app/services/DownloadManager.h>
#include <app/services/LocalBackupRepository.h>
#include <app/shell/DeviceJob.h>
#include <app/shell/FileDialog.h>
#include <app/shell/TipWindow.h>

#include <viewkit/JGridList.h>

#include <algorithm>
#include <memory>

void RecordPage::ClearRecords()
{
    // Stops the player only when a row is marked playing, so audio from a list being emptied does
    // not go on.
    if (mModel.PlayingRow() >= 0)
        AudioPlayer::Instance()->Stop();
    {
        // The records and their target are reset together under one lock, as the query sets them
        // together.
        std::lock_guard lock(mModel.Mutex());
        mModel.Clear();
        mListTarget.reset();
    }
    Refresh();
}

void RecordPage::OnListenStarted()
{
    {
        std::lock_guard lock(mModel.Mutex());
        // Any playing mark is dropped, whichever row held it.
        mModel.SetPlayingRow(-1);
    }
    Refresh();
}

void RecordPage::OnPlayFailed(JString url, AudioPlayer::Failure, JString)
{
    // Only a failure of the source this page last asked for counts. A failure for other audio, or
    // one that comes with no row playing, changes nothing, and the failure kind and detail are
    // ignored.
    if (url != mPlayingSource || mModel.PlayingRow() < 0)
        return;
    {
        std::lock_guard lock(mModel.Mutex());
        mModel.SetPlayingRow(-1);
    }
    Refresh();
}

void RecordPage::OnRecordGridListRightClicked(int row)
{
    bool downloadable = false;
    bool anyChecked = false;
    {
        std::lock_guard lock(mModel.Mutex());
        downloadable = mModel.HasDownloadableSelection();
        anyChecked = !mModel.SelectedRows().empty();
    }
    // Flags in item order. Play and edit need a row under the cursor. Download needs a ticked
    // record that can be downloaded. Delete, and the fifth item after it, need any ticked row.
    mMenu->ShowAtCursor({row >= 0, row >= 0, downloadable, anyChecked, anyChecked});
}

void RecordPage::OnRecordGridListMenuClicked(JMenuItem* item)
{
    // Acts on the grid's selected row, not on the row passed at the right click.
    const int row = mGridList->SelectedRow();
    // Positions 0 to 3 are play, edit note, download and delete; any other position does nothing
    // here.
    switch (mMenu->IndexOf(item)) {
    case 0:
        if (row >= 0)
            PlayRecord(row);
        break;
    case 1:
        if (row >= 0)
            EditRecordNote(row);
        break;
    case 2:
        BatchDownloadRecords();
        break;
    case 3:
        BatchDeleteRecords();
        break;
    default:
        break;
    }
}

void RecordPage::OnRecordGridListColumnHeaderClicked(int column)
{
    // Only the check column's header ticks or unticks all rows; clicks on other headers are
    // ignored here.
    if (column != RecordModel::Check)
        return;
    {
        std::lock_guard lock(mModel.Mutex());
        mModel.ToggleAllRowsSelected();
    }
    Refresh();
}

void RecordPage::OnRecordGridListRowDoubleClicked(int row)
{
    PlayRecord(row);
}

void RecordPage::PlayRecord(int row)
{
    // ListTarget is empty once the records' device is unregistered, so a stale list plays nothing.
    std::optional<Target> target = ListTarget();
    if (!target || row < 0 || row >= mModel.RowCount())
        return;
    tm start;
    mModel.GetRowTime(row, start);
    const int channel = mModel.GetRowChannel(row);
    JString source;
    // A backup record plays from a local file path; a device record plays from a URL that the
    // device builds from the row's start time and channel.
    if (target->backup)
        source = LocalBackupRepository::RecordAudioFilePath(target->backup->ID, start, channel);
    else
        target->device.lock()->GetRecordAudioFileURL(start, channel, source);
    {
        std::lock_guard lock(mModel.Mutex());
        mModel.SetPlayingRow(row);
    }
    // The row is marked playing and redrawn before playback is asked for.
    Refresh();
    // Kept so OnPlayFailed can tell a failure of this source from one of an earlier source.
    mPlayingSource = source;
    AudioPlayer::Instance()->Play(source);
}

void RecordPage::PlayPreviousRecord()
{
    const int playing = mModel.PlayingRow();
    // With nothing playing (-1) or the first row playing, there is no previous row and nothing
    // happens.
    if (playing > 0)
        PlayRecord(playing - 1);
}

void RecordPage::PlayNextRecord()
{
    const int playing = mModel.PlayingRow();
    // With 5 rows and row 4 playing, 4 + 1 < 5 fails and playback stays where it is.
    if (playing >= 0 && playing + 1 < mModel.RowCount())
        PlayRecord(playing + 1);
}

void RecordPage::EditRecordNote(int row)
{
    std::optional<Target> target = ListTarget();
    if (!target || row < 0 || row >= mModel.RowCount())
        return;
    // A dismissed note window sends nothing.
    if (!mNoteWindow->Exec(mModel.GetRowNote(row)))
        return;
    tm start;
    mModel.GetRowTime(row, start);
    const int channel = mModel.GetRowChannel(row);
    // The row's index value goes with the time and channel to name the record in the job.
    const int slot = mModel.GetRowIndex(row);
    // A slot holds only so many bytes: send, and show, what it can keep.
    const JString note = LocalBackupRepository::CutNote(mNoteWindow->Note());
    // Null for a backup target, which the job sends to the local backup by ID.
    const std::shared_ptr<Device> device = target->device.lock();
    const JString backupId = target->backup ? target->backup->ID : JString();
    const JobEnd end = DeviceJob::Run(
        this, device,
        [device, backupId, start, channel, slot, note](const DeviceJob::Requests& requests) {
            if (!device)
                return LocalBackupRepository::EditRecordNotes(backupId, start, channel, slot, note);
            return requests(
                [&](Device& recorder) { return recorder.EditRecordNotesImpl(start, channel, slot, note); });
        },
        DeviceJob::Change);
    // An abandoned job leaves the list and the note as they were, with no tip.
    if (end == JobEnd::Abandoned)
        return;
    // A failed job on a device shows no tip here.
    if (end == JobEnd::Failed && target->backup)
        TipWindow::Show(this, false, Language::Instance()->TranslateWord("BackupNoteNotSaved"));
    const bool ok = end == JobEnd::Succeeded;
    // The list may have been cleared while the job ran (its device removed).
    if (ok && ListTarget() && row < mModel.RowCount()) {
        {
            std::lock_guard lock(mModel.Mutex());
            // The cut note is stored, so the row shows what the slot keeps.
            mModel.SetRowNote(row, note);
        }
        Refresh();
    }
}

void RecordPage::BatchDownloadRecords()
{
    std::optional<Target> target = ListTarget();
    // A second click while the chooser is open would queue them twice.
    if (!target || mChoosingDownloadFolder)
        return;
    // The records themselves, not their rows: a query run while the chooser
    // is open replaces the rows.
    std::vector<DownloadItem> items;
    {
        std::lock_guard lock(mModel.Mutex());
        for (int row : mModel.SelectedRows()) {
            // Rows of the missed-call type are never queued for download.
            if (mModel.GetRowRecordTypeID(row) == RecordItem::MissedCallType)
                continue;
            DownloadItem item;
            mModel.GetRowTime(row, item.start);
            item.channel = mModel.GetRowChannel(row);
            item.fileName = mModel.GetRowFileName(row);
            items.push_back(std::move(item));
        }
    }
    // No ticked rows, or only missed calls, ends here before the flag is set and the chooser
    // opens.
    if (items.empty())
        return;
    mChoosingDownloadFolder = true;
    // A weak copy of the page's token expires with the page, so after the modal chooser it tells
    // whether this object still exists.
    const std::weak_ptr<const void> alive = SlotToken();
    JString folder = FileDialog::SelectFolder(Language::Instance()->TranslateWord("SelectDownloadDirectory"),
                                              FileDialog::HomeFolder());
    // The page may have gone while the chooser was open.
    if (alive.expired())
        return;
    // The flag is cleared only while the page still exists.
    mChoosingDownloadFolder = false;
    // An empty folder queues nothing.
    if (folder.IsEmpty())
        return;
    // The records' device may have been removed while the chooser was open.
    const std::shared_ptr<Device> device = target->device.lock();
    // A backup target has no device to check. A device that is no longer registered queues
    // nothing.
    if (!target->backup && !DeviceManager::Instance().Registered(device.get()))
        return;
    // Adds a trailing separator so that file names join onto the folder: "downloads" becomes
    // "downloads/".
    if (!folder.StdString().ends_with("/") && !folder.StdString().ends_with("\\"))
        folder += "/";
    const JString backupId = target->backup ? target->backup->ID : JString();
    // One DownloadTargets instance builds every path in the batch from the folder and each item's
    // file name.
    DownloadTargets targets;
    for (const DownloadItem& item : items)
        QueueRecordDownload(device.get(), backupId, item, targets.Next(folder, item.fileName));
    // Called once per batch, after all of its items are queued.
    DownloadsQueued();
}

void RecordPage::QueueRecordDownload(Device* device, const JString& backupId, const DownloadItem& item,
                                     const JString& path)
{
    // A device gets a URL download task, and a backup ID without a device gets a local copy from
    // the backup's file. With neither, nothing is queued.
    if (device) {
        JString url;
        device->GetRecordAudioFileURL(item.start, item.channel, url);
        DownloadManager::Instance()->AddTask(url, path);
    } else if (!backupId.IsEmpty()) {
        DownloadManager::Instance()->AddLocalTask(
            LocalBackupRepository::RecordAudioFilePath(backupId, item.start, item.channel), path);
    }
}

void RecordPage::BatchDeleteRecords()
{
    std::optional<Target> target = ListTarget();
    if (!target)
        return;
    std::vector<int> rows;
    JVector<RecordDeleteItem> items;
    bool playingDeleted = false;
    {
        std::lock_guard lock(mModel.Mutex());
        // The row indices are kept for erasing after the job; the items carry the time, channel
        // and index that the job needs.
        rows = mModel.SelectedRows();
        for (int row : rows) {
            RecordDeleteItem item;
            mModel.GetRowTime(row, item.StartTime);
            item.Channel = mModel.GetRowChannel(row);
            item.Index = mModel.GetRowIndex(row);
            items.Append(item);
            // Records whether the playing row is among those deleted, so playback can be stopped
            // later.
            playingDeleted = playingDeleted || row == mModel.PlayingRow();
        }
    }
    if (items.IsEmpty())
        return;
    const std::shared_ptr<Device> device = target->device.lock();
    const JString backupId = target->backup ? target->backup->ID : JString();
    const JobEnd end = DeviceJob::Run(
        this, device,
        [device, backupId, items](const DeviceJob::Requests& requests) {
            if (!device)
                return LocalBackupRepository::DeleteRecords(backupId, items);
            return requests([&](Device& recorder) { return recorder.DeleteRecordsImpl(items); });
        },
        DeviceJob::Change);
    if (end == JobEnd::Abandoned)
        return;
    if (end == JobEnd::Failed && target->backup)
        TipWindow::Show(this, false, Language::Instance()->TranslateWord("BackupRecordsNotDeleted"));
    const bool ok = end == JobEnd::Succeeded;
    // A failed job, or a list that lost its target while the job ran, keeps the rows.
    if (!ok || !ListTarget())
        return;
    // Playback stops only after a successful delete, so a failed delete keeps it playing.
    if (playingDeleted)
        AudioPlayer::Instance()->Stop();
    {
        std::lock_guard lock(mModel.Mutex());
        // Erases the rows that were read before the job ran.
        mModel.EraseRows(rows);
    }
    Refresh();
}
