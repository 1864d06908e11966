/*
 * Shows a device's running log as a list of lines and offers reload, download to a file and
 * delete. A read runs on the task thread, where ReadJob's work step cuts the text into lines;
 * ShowAfterJob then moves them into the list and records which device they came from. Fill and
 * Clear use that record so that lines from another device are dropped.
 */
#include <app/pages/settings/RunningLogPage.h>

#include <app/common/Language.h>
#include <app/device/Device.h>
#include <app/pages/settings/SettingJob.h>
#include <app/shell/FileDialog.h>
#include <app/shell/Skin.h>

#include <viewkit/JButton.h>
#include <viewkit/JItemList.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

namespace {

JVector<SettingPageBase::Row> RunningLogRows()
{
    using Page = RunningLogPage;
    using Base = SettingPageBase;
    return {
        {.kind = Base::Button, .name = "UpdateButton", .rect = {95, 390, 214, 424}, .slot = Page::Reload},
        {.kind = Base::Button,
         .name = "DownloadButton",
         .rect = {275, 390, 394, 424},
         .slot = Page::Download},
        {.kind = Base::Button, .name = "DeleteButton", .rect = {455, 390, 574, 424}, .slot = Page::Delete},
    };
}

} // namespace

RunningLogPage::RunningLogPage(JWidget* parent)
    : SettingPageBase(parent, "RunningLogPage", PageHeight, WithoutUpdateAndSave)
{
    mLines = new JItemList(this);
    mLines->SetGeometry({20, 50, 649, 369});
    mLines->SetBorder(Skin::ThinBorder);
    // Lines are only shown, not selected.
    mLines->SetCanSelectItem(false);
    AddRows(RunningLogRows());
    // The base gets no Update or Save buttons for this page; these three button rows take their
    // place.
    ButtonAt(Reload)->mClicked.Connect([this](JButton* button) { OnUpdateButtonClicked(button); });
    ButtonAt(Download)->mClicked.Connect(this, &RunningLogPage::OnDownloadButtonClicked);
    ButtonAt(Delete)->mClicked.Connect(this, &RunningLogPage::OnDeleteButtonClicked);
    Skin::Instance()->Changed.Connect(this, &RunningLogPage::OnListSkinChanged);
}

RunningLogPage::~RunningLogPage() = default;

JTextList RunningLogPage::LogLines(const JString& text)
{
    const std::string_view log(text.Data(), size_t(text.ByteCount()));
    JTextList lines;
    // Reserves the byte count and one more line than there are newlines.
    lines.Reserve(log.size(), int(std::count(log.begin(), log.end(), '\n')) + 1);
    size_t start = 0;
    // "a\r\nb\n" gives "a" and "b": the \r is dropped and a final newline adds no empty line,
    // while "a\n\nb" keeps the empty middle line; empty text gives no lines.
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string_view::npos)
            end = log.size();
        std::string_view line = log.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.Append(line);
        start = end + 1;
    }
    return lines;
}

void RunningLogPage::ShowLog(const JString& text)
{
    mLines->SetItems(LogLines(text));
    // Remembers the device weakly, so Fill can tell whether the shown lines belong to it.
    mLogDevice = CurrentDevice();
}

void RunningLogPage::Fill(Device& device)
{
    // Coming online loads nothing; another device's lines go.
    if (&device != mLogDevice.lock().get())
        Clear();
}

void RunningLogPage::Clear()
{
    mLines->SetItems({});
    mLogDevice.reset();
}

std::optional<SettingJob> RunningLogPage::ReadJob()
{
    // Written on the task thread, shown here once the wait window returns:
    // a long log is cut into lines there, not on the UI thread.
    auto read = std::make_shared<Read>();
    // The job steps hold their own references to the shared Read, so it outlives a later reset of
    // mRead.
    mRead = read;
    return SettingJob()
        .Then([read](Device& device) { return device.GetRunningLogImpl(read->text); })
        .ThenWork([read] {
            read->lines = LogLines(read->text);
            // The raw text is dropped once it is split, keeping only the lines.
            read->text = JString();
        });
}

void RunningLogPage::ShowAfterJob()
{
    // Lines go to the list only when ReadJob started a read; mRead is cleared either way.
    if (mRead) {
        mLines->SetItems(std::move(mRead->lines));
        mLogDevice = CurrentDevice();
    }
    mRead.reset();
}

void RunningLogPage::OnDownloadButtonClicked(JButton*)
{
    if (!Online())
        return;
    const Language* language = Language::Instance();
    const JVector<FileDialog::Filter> filters = {{language->TranslateWord("TextFiles"), "*.txt"},
                                                 {language->TranslateWord("AllFiles"), "*"}};
    const std::weak_ptr<const void> alive = SlotToken();
    const JString path = FileDialog::SaveFile(language->TranslateWord("SaveRunningLog"),
                                              FileDialog::HomeFolder() + "/Log.txt", filters);
    // The page, or its device, may have gone while the dialog was open.
    if (alive.expired() || path.IsEmpty() || !Online())
        return;
    (void)RunJob(SettingJob().Then([path](Device& device) { return device.DownloadRunningLogImpl(path); }),
                 true);
}

void RunningLogPage::OnDeleteButtonClicked(JButton*)
{
    if (!Online())
        return;
    const Language* language = Language::Instance();
    const std::weak_ptr<const void> alive = SlotToken();
    if (!FileDialog::AskYesNo(language->TranslateWord("DeleteRunningLog"),
                              language->TranslateWord("ConfirmDeleteRunningLog"), FileDialog::Icon::Warning))
        return;
    if (alive.expired() || !Online())
        return;
    // The list is emptied only when the clear job reports success.
    if (RunJob(SettingJob().Then(&Device::ClearRunningLogImpl), true))
        mLines->SetItems({});
}

void RunningLogPage::OnListSkinChanged()
{
    // Only the list's foreground colour is taken from the skin here.
    mLines->SetForeColor(Skin::Instance()->ForeColor);
}
