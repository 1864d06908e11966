#include <app/pages/settings/RunningLogPage.h>

#include <app/common/Language.h>
#include <app/device/Device.h>
#include <app/pages/settings/SettingJob.h>
#include <app/shell/FileDialog.h>
#include <app/shell/Skin.h>

#include <viewkit/JButton.h>
#include <viewkit/JItemList.h>

#include <memory>
#include <sstream>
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
    mLines->SetCanSelectItem(false);
    AddRows(RunningLogRows());
    ButtonAt(Reload)->mClicked.Connect([this](JButton* button) { OnUpdateButtonClicked(button); });
    ButtonAt(Download)->mClicked.Connect(this, &RunningLogPage::OnDownloadButtonClicked);
    ButtonAt(Delete)->mClicked.Connect(this, &RunningLogPage::OnDeleteButtonClicked);
    Skin::Instance()->Changed.Connect(this, &RunningLogPage::OnListSkinChanged);
}

RunningLogPage::~RunningLogPage() = default;

void RunningLogPage::ShowLog(const JString& text)
{
    JVector<JString> lines;
    std::istringstream in(text.StdString());
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.Append(JString(line));
    }
    mLines->SetItems(std::move(lines));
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
    // Written on the task thread, shown here once the wait window returns.
    auto text = std::make_shared<JString>();
    mReadText = text;
    return SettingJob().Then([text](Device& device) { return device.GetRunningLogImpl(*text); });
}

void RunningLogPage::ShowAfterJob()
{
    if (mReadText)
        ShowLog(*mReadText);
    mReadText.reset();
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
    if (RunJob(SettingJob().Then(&Device::ClearRunningLogImpl), true))
        mLines->SetItems({});
}

void RunningLogPage::OnListSkinChanged()
{
    mLines->SetForeColor(Skin::Instance()->ForeColor);
}
