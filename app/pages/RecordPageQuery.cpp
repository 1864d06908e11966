/*
 * Turns the query form into a QueryParam and runs it on the target chosen in the combo.
 * BuildQueryParam reads each ticked filter. Unticked filters keep the param's own defaults, except
 * two: the record type becomes -1 and the channel flags all become 1. OnQueryButtonClicked runs
 * the query as a read job on the device, or on the backup by ID. Then, under the model's lock, it
 * either installs the records with their target or clears both.
 */
#include <app/pages/RecordPage.h>

#include <app/common/Language.h>
#include <app/device/Device.h>
#include <app/pages/QueryTimeRange.h>
#include <app/services/LocalBackupRepository.h>
#include <app/shell/DeviceJob.h>
#include <app/shell/ParseWholeNumber.h>
#include <app/shell/TipWindow.h>

#include <viewkit/JCheckBox.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JDateTimeEditor.h>
#include <viewkit/JTextBox.h>

#include <algorithm>
#include <ctime>

bool RecordPage::BuildQueryParam(QueryParam& param) const
{
    using QueryTimeRange::Shortcut;
    const Language* language = Language::Instance();
    // Shows the failure tip and returns false, so each refusal is a single return. The const_cast
    // lets this const method pass the page to TipWindow.
    const auto refuse = [this](const JString& text) {
        TipWindow::Show(const_cast<RecordPage*>(this), false, text);
        return false;
    };
    // A shortcut box wins over the start and end editors. When several are ticked, three days
    // beats one week, which beats one month.
    if (mThreeDaysCheckBox->Checked() || mOneWeekCheckBox->Checked() || mOneMonthCheckBox->Checked()) {
        const Shortcut shortcut = mThreeDaysCheckBox->Checked() ? Shortcut::ThreeDays
                                  : mOneWeekCheckBox->Checked() ? Shortcut::OneWeek
                                                                : Shortcut::OneMonth;
        // The range is computed from the clock at the moment the query is built.
        QueryTimeRange::Texts texts = QueryTimeRange::ForShortcut(shortcut, time(nullptr));
        param.BeginTime = texts.Begin;
        param.EndTime = texts.End;
    } else if (mStartTimeCheckBox->Checked() && mEndTimeCheckBox->Checked()) {
        param.BeginTime = QueryTimeRange::Minute(mStartEditor->Year(), mStartEditor->Month(), mStartEditor->Day(),
                                                 mStartEditor->Hour(), mStartEditor->Minute());
        param.EndTime = QueryTimeRange::Minute(mEndEditor->Year(), mEndEditor->Month(), mEndEditor->Day(),
                                               mEndEditor->Hour(), mEndEditor->Minute());
        // Both texts have the same fixed-width fields, so they compare as times.
        if (param.EndTime < param.BeginTime)
            return refuse(language->TranslateWord("TimeRangeEndsBeforeBegin"));
    }
    if (mPhoneNumberCheckBox->Checked())
        param.PhoneNumber = mPhoneNumberTextBox->Text();
    if (mNoteCheckBox->Checked())
        param.Notes = mNoteTextBox->Text();
    // The talk time filter applies only when both boxes hold text, so one empty box drops it
    // without a tip; text such as "1.5" is refused.
    if (mTalkTimeCheckBox->Checked() && !mTalkTimeTextBox1->Text().IsEmpty() &&
        !mTalkTimeTextBox2->Text().IsEmpty()) {
        const std::optional<int32_t> minimum = ParseWholeNumber(mTalkTimeTextBox1->Text());
        const std::optional<int32_t> maximum = ParseWholeNumber(mTalkTimeTextBox2->Text());
        if (!minimum || !maximum)
            return refuse(language->TranslateWord("TalkTimeNotWholeNumber"));
        param.MinTalkTime = *minimum;
        param.MaxTalkTime = *maximum;
    }
    // The type combo's index is sent as the type, or -1 when its box is unticked.
    param.RecordType = mRecordTypeCheckBox->Checked() ? mRecordTypeComboBox->SelectedIndex() : -1;
    // Ticked, this copies the selection saved from the channel window; otherwise every flag is 1,
    // so all channels are asked.
    if (mChannelsCheckBox->Checked())
        std::copy(std::begin(mChannels), std::end(mChannels), param.ChannelFlags);
    else
        std::fill(std::begin(param.ChannelFlags), std::end(param.ChannelFlags), 1);
    return true;
}

void RecordPage::OnQueryButtonClicked(JButton*)
{
    std::optional<Target> target = CurrentTarget();
    // With no target in the combo, no query is run.
    if (!target)
        return;
    QueryParam param;
    if (!BuildQueryParam(param))
        return;
    {
        // The playing mark is dropped before the job, since the rows are about to be replaced or
        // cleared.
        std::lock_guard lock(mModel.Mutex());
        mModel.SetPlayingRow(-1);
    }
    // Null for a backup target, and the fetch lambda then queries the backup by ID.
    const std::shared_ptr<Device> device = target->device.lock();
    const JString backupId = target->backup ? target->backup->ID : JString();
    using Records = std::vector<RecordItem>;
    DeviceJob::Result<Records> result = DeviceJob::Fetch<Records>(
        this, device,
        [device, backupId, param](const DeviceJob::Requests& requests, Records& records) {
            RecordData data;
            const bool ok =
                device ? requests([&](Device& recorder) { return recorder.QueryRecordImpl(data, param); })
                       : LocalBackupRepository::QueryRecord(backupId, data, param);
            // The items move out even on failure; the result's value is used only when the job
            // succeeds.
            records = std::move(data.Items);
            return ok;
        },
        DeviceJob::Read);
    // An abandoned job keeps the old list and its target.
    if (result.End == JobEnd::Abandoned)
        return;
    if (result.End == JobEnd::Failed && target->backup)
        TipWindow::Show(this, false, Language::Instance()->TranslateWord("BackupQueryFailed"));
    const bool ok = result.Succeeded();
    {
        std::lock_guard lock(mModel.Mutex());
        // On success, the records and the target they came from are installed together, so later
        // actions go to that target whatever the combo shows. On failure, the list is empty and
        // has no target, so actions do nothing.
        if (ok) {
            mModel.SetRecords(std::move(result.Value));
            mListTarget = std::move(target);
        } else {
            mModel.Clear();
            mListTarget.reset();
        }
    }
    Refresh();
}
