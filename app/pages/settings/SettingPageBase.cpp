/*
 * Common frame of a settings section: a title, optional Update and Save buttons, and rows of
 * controls built from tables, reached by slot and enabled by the device's state and by enabling
 * checkboxes. Show picks Fill or Clear from the current device's state, keeps each text box's
 * filled text so that Save can tell untouched boxes, then refreshes the login note and the
 * enabling. Update runs the page's read job, or a login retry; Save checks the rows and then runs
 * the page's save job. Both jobs run through DeviceJob on the device looked up among the
 * registered ones, and on success the page redraws through ShowAfterJob.
 */
#include <app/pages/settings/SettingPageBase.h>

#include <app/common/Language.h>
#include <app/device/Device.h>
#include <app/device/DeviceManager.h>
#include <app/pages/settings/AddressText.h>
#include <app/pages/settings/SettingComboBox.h>
#include <app/pages/settings/SettingJob.h>
#include <app/shell/DeviceJob.h>
#include <app/shell/ParseWholeNumber.h>
#include <app/shell/Skin.h>
#include <app/shell/TipWindow.h>

#include <viewkit/JApplication.h>
#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>

namespace {

constexpr JRect TitleRect{20, 15, 219, 40};
// Beside the title, as wide as a section gets.
constexpr JRect ReadNoteRect{230, 15, 1199, 40};

// The editable text kinds; ReadOnlyBox is left out, so its filled text is kept empty and Untouched
// is false for it.
bool IsTextBox(SettingPageBase::Kind kind)
{
    return kind == SettingPageBase::TextBox || kind == SettingPageBase::NumberBox ||
           kind == SettingPageBase::AddressBox || kind == SettingPageBase::MacBox;
}

} // namespace

SettingPageBase::SettingPageBase(JWidget* parent, const char* name, int height, Flow flow)
    : JWidget(parent), mFlow(flow)
{
    mName = name;
    SetMouseTransparent(true);
    SetBorder({.bottom = 1});
    SetGeometry({0, 0, 0, height - 1});
    // Docked to the top, so sections created in turn stack down the column.
    SetDock(JDockTop);

    mTitleLabel = new JLabel(this);
    mTitleLabel->mName = "TitleLabel";
    mTitleLabel->SetGeometry(TitleRect);
    mTitleLabel->SetFont(Skin::TitleFont());
    Skin::SkipAutoApply(mTitleLabel);

    // Only this flow gets buttons, placed 60 to 26 above the bottom (160 to 194 for a height of
    // 220) and disabled until EnableControls enables them.
    if (flow == WithUpdateAndSave) {
        mUpdateButton = new JButton(this);
        mUpdateButton->mName = "UpdateButton";
        mUpdateButton->SetGeometry({140, height - 60, 259, height - 26});
        mSaveButton = new JButton(this);
        mSaveButton->mName = "SaveButton";
        mSaveButton->SetGeometry({350, height - 60, 469, height - 26});
        for (JButton* button : {mUpdateButton, mSaveButton}) {
            button->SetBorder(Skin::ThinBorder);
            button->SetEnabled(false);
        }
        mUpdateButton->mClicked.Connect(this, &SettingPageBase::OnUpdateButtonClicked);
        mSaveButton->mClicked.Connect(this, &SettingPageBase::OnSaveButtonClicked);
    }
    Skin::Instance()->Changed.Connect(this, &SettingPageBase::OnSkinChanged);
    // Made in the constructor, so this connection precedes the owning page's own one, which is
    // made after every section is created.
    DeviceManager::Instance().DeviceRegistered.Connect(this, &SettingPageBase::OnDeviceRegistered);
}

SettingPageBase::~SettingPageBase() = default;

// Each row's widget is created and stored at the same index as its row in mRows and mRowWidgets;
// KeepFilledTexts and OnSaveButtonClicked rely on the two lists staying parallel.
void SettingPageBase::AddRows(const JVector<Row>& rows)
{
    for (const Row& row : rows) {
        JWidget* widget = nullptr;
        switch (row.kind) {
        case Caption:
            widget = new JLabel(this);
            break;
        case TextBox:
        case NumberBox:
        case AddressBox:
        case MacBox:
            widget = new JTextBox(this);
            break;
        case ReadOnlyBox: {
            auto* box = new JTextBox(this);
            box->SetReadOnly(true);
            widget = box;
            break;
        }
        case ComboBox:
            widget = new SettingComboBox(this);
            break;
        case CheckBox:
            widget = new JCheckBox(this);
            break;
        case Button:
            widget = new JButton(this);
            break;
        }
        widget->mName = row.name;
        widget->SetGeometry(row.rect);
        if (row.kind != Caption && row.kind != CheckBox)
            widget->SetBorder(Skin::ThinBorder);
        mRows.Append(row);
        mRowWidgets.Append(widget);
        if (row.slot >= 0) {
            // Grows the slot table with nulls: slot 4 in an empty table adds five entries, and
            // slots that no row names stay null.
            while (mSlots.Size() <= row.slot)
                mSlots.Append(nullptr);
            mSlots[row.slot] = widget;
        }
        // Rows of InEveryState pages never follow the device's state, nor do captions shown only
        // while online.
        if (mFlow == InEveryState || (row.kind == Caption && row.enabling == WhileOnline))
            continue;
        // Check reads the slot directly, so the enabling checkbox must come from an earlier row.
        JCheckBox* enabledBy = row.enabledBy >= 0 ? Check(row.enabledBy) : nullptr;
        mFollowed.Append({widget, enabledBy, row.enabling});
        // Only Always rows start enabled; WhileOnline rows wait for EnableControls.
        widget->SetEnabled(row.enabling == Always);
        if (enabledBy)
            enabledBy->mToggled.Connect([this](bool) { RefreshEnabling(); });
    }
}

// Only pages that call this get the note; ShowReadNote does nothing for the rest.
void SettingPageBase::ShowsLoginReads(const JVector<Device::LoginRead>& reads)
{
    mLoginReads = reads;
    mReadNote = new JLabel(this);
    mReadNote->SetGeometry(ReadNoteRect);
    Skin::SkipAutoApply(mReadNote);
    mReadNote->SetForeColor(Skin::Instance()->ErrorColor);
}

void SettingPageBase::Follow(JWidget* widget, JCheckBox* enabledBy)
{
    mFollowed.Append({widget, enabledBy, WhileOnline});
    widget->SetEnabled(false);
    if (enabledBy)
        enabledBy->mToggled.Connect([this](bool) { RefreshEnabling(); });
}

JTextBox* SettingPageBase::Box(int slot) const
{
    // The cast is unchecked: the slot must hold a widget of the type asked for, as must those of
    // the accessors below.
    return static_cast<JTextBox*>(mSlots[slot]);
}

SettingComboBox* SettingPageBase::Combo(int slot) const
{
    return static_cast<SettingComboBox*>(mSlots[slot]);
}

JCheckBox* SettingPageBase::Check(int slot) const
{
    return static_cast<JCheckBox*>(mSlots[slot]);
}

JButton* SettingPageBase::ButtonAt(int slot) const
{
    return static_cast<JButton*>(mSlots[slot]);
}

JLabel* SettingPageBase::Label(int slot) const
{
    return static_cast<JLabel*>(mSlots[slot]);
}

int SettingPageBase::Number(int slot) const
{
    // Text that does not parse counts as 0.
    return ParseWholeNumber(Box(slot)->Text()).value_or(0);
}

bool SettingPageBase::Untouched(int slot) const
{
    // The first row with that slot decides. Before the first Show there are no filled texts, so
    // every box counts as touched.
    for (int index = 0; index < mRows.Size() && index < mFilledTexts.Size(); ++index) {
        if (mRows[index].slot == slot)
            return IsTextBox(mRows[index].kind) && Box(slot)->Text() == mFilledTexts[index];
    }
    return false;
}

void SettingPageBase::KeepFilledTexts()
{
    mFilledTexts.Clear();
    for (int index = 0; index < mRows.Size(); ++index) {
        const bool text = IsTextBox(mRows[index].kind);
        mFilledTexts.Append(text ? static_cast<JTextBox*>(mRowWidgets[index])->Text() : JString());
    }
}

void SettingPageBase::SetDevice(const std::shared_ptr<Device>& device)
{
    mDevice = device;
    Show();
}

// NOTE: the signal may come queued from the device's thread after the device
// was removed; the pointer is only compared.
void SettingPageBase::UpdateSetting(Device* device)
{
    // Only the pointer is compared, so a removed device never gets dereferenced here.
    if (device == CurrentDevice().get())
        Show();
}

void SettingPageBase::OnDeviceRegistered(Device* device)
{
    // From then on each state change of this device redraws any page showing it.
    device->ConnectStateChanged.Connect(this, &SettingPageBase::UpdateSetting);
    FollowDevice(*device);
}

bool SettingPageBase::Online() const
{
    const std::shared_ptr<Device> device = CurrentDevice();
    return device && device->ConnectState == Connected;
}

void SettingPageBase::Show()
{
    const bool online = Online();
    const std::shared_ptr<Device> device = CurrentDevice();
    // InEveryState pages fill from any current device even when it is not online; the others
    // clear.
    if (online || (device && mFlow == InEveryState))
        Fill(*device);
    else
        Clear();
    // Kept after Fill or Clear so that the stored texts are exactly those on screen.
    KeepFilledTexts();
    // Set before ShowReadNote and EnableControls, which both read it.
    mRetryLogin = !online && LoginFailedHere();
    ShowReadNote();
    EnableControls(online);
}

bool SettingPageBase::LoginFailedHere() const
{
    const auto device = CurrentDevice();
    if (!device || device->ConnectState != LoginFailed)
        return false;
    const Device::LoginRead failed = device->FailedLoginReadCopy();
    // None never matches; only pages that listed the failed read report it.
    return failed != Device::LoginRead::None && mLoginReads.Contains(failed);
}

void SettingPageBase::ShowReadNote()
{
    if (!mReadNote)
        return;
    const auto device = CurrentDevice();
    // Only the first login message is shown, and only while a retry is offered.
    const JList<JString> messages = mRetryLogin && device ? device->LoginMessagesCopy() : JList<JString>();
    mReadNote->SetText(messages.IsEmpty() ? JString() : messages[0]);
}

JButton* SettingPageBase::RefreshButton() const
{
    // Pages without the base buttons may add their own child named "UpdateButton".
    return mUpdateButton ? mUpdateButton : dynamic_cast<JButton*>(FindChild("UpdateButton"));
}

void SettingPageBase::EnableControls(bool on)
{
    mControlsOn = on;
    RefreshEnabling();
}

void SettingPageBase::RefreshEnabling()
{
    for (const Followed& followed : mFollowed) {
        // Always stays enabled, WhileOnline follows the state and its checkbox, and any other
        // value disables.
        bool enabled = followed.enabling == Always;
        if (followed.enabling == WhileOnline)
            enabled = mControlsOn && (!followed.enabledBy || followed.enabledBy->Checked());
        followed.widget->SetEnabled(enabled);
    }
    for (JButton* button : {mUpdateButton, mSaveButton}) {
        if (button)
            button->SetEnabled(mControlsOn);
    }
    // Last, so that a login retry enables Update even while the other controls are off.
    if (JButton* refresh = RefreshButton(); refresh && mRetryLogin)
        refresh->SetEnabled(true);
}

void SettingPageBase::OnUpdateButtonClicked(JButton*)
{
    // When not online, the only action is a login retry, offered when this page's read failed; the
    // step ignores LoginImpl's result and returns true.
    if (!Online()) {
        if (LoginFailedHere()) {
            (void)RunJob(SettingJob().Then([](Device& device) {
                device.LoginImpl();
                return true;
            }),
                         false);
        }
        return;
    }
    std::optional<SettingJob> job = ReadJob();
    if (!job)
        return;
    // A read that fails leaves the page as it was.
    if (RunJob(*job, false))
        ShowAfterJob();
}

void SettingPageBase::OnSaveButtonClicked(JButton*)
{
    if (!Online())
        return;
    // Rows are checked in order and the first one refused stops the save, so no job runs.
    for (int index = 0; index < mRows.Size(); ++index) {
        // Before any Show no filled texts exist, so the filled text counts as empty.
        const JString filled = index < mFilledTexts.Size() ? mFilledTexts[index] : JString();
        if (!CheckRow(mRows[index], mRowWidgets[index], filled))
            return;
    }
    std::optional<SettingJob> job = SaveJob();
    if (job && RunJob(*job, true))
        ShowAfterJob();
}

bool SettingPageBase::CheckRow(const Row& row, JWidget* widget, const JString& filled)
{
    if (row.kind != NumberBox && row.kind != AddressBox && row.kind != MacBox)
        return true;
    const JString& text = static_cast<JTextBox*>(widget)->Text();
    // NOTE: a device may report what its own rules allow (an empty gateway, a
    // MAC without separators); sent back as read, it changes nothing there.
    if (text == filled)
        return true;
    // The range is inclusive: with a minimum of 1 and a maximum of 10, "10" passes and "11" is
    // refused.
    bool valid = false;
    if (row.kind == NumberBox) {
        const std::optional<int32_t> value = ParseWholeNumber(text);
        valid = value && *value >= row.minimum && *value <= row.maximum;
    } else if (row.kind == AddressBox) {
        valid = AddressText::IsIPv4(text);
    } else {
        valid = AddressText::IsMac(text);
    }
    // Refuse always returns false, so the tip appears only for an invalid row.
    return valid || Refuse(row.caption, widget);
}

JString SettingPageBase::Decimal(int value)
{
    return JString::Format("%d", value);
}

bool SettingPageBase::Refuse(const char* caption, JWidget* widget)
{
    JString name;
    // The caption names a child label whose text replaces %s; if no such label exists, the name is
    // empty.
    if (auto* label = dynamic_cast<JLabel*>(FindChild(caption)))
        name = label->Text();
    JString text = Language::Instance()->TranslateWord("InvalidValue");
    text.Replace(JString("%s"), name);
    TipWindow::Show(this, false, text);
    if (widget)
        JApplication::SetFocus(widget);
    return false;
}

bool SettingPageBase::RunJob(const SettingJob& job, bool showSuccess)
{
    // The current device is looked up among the registered ones; a removed device ends the job as
    // failed before it runs.
    const std::shared_ptr<Device> device = DeviceManager::Instance().Registered(CurrentDevice().get());
    if (!device)
        return false;
    const auto work = [&job, &device](const DeviceJob::Requests& requests) {
        return job.Run(requests, *device);
    };
    // Save runs as a Change job and Update as a Read job; only JobEnd::Succeeded counts as
    // success.
    return DeviceJob::Run(this, device, work, showSuccess ? DeviceJob::Change : DeviceJob::Read) ==
           JobEnd::Succeeded;
}

std::optional<int> SettingPageBase::ReadNumber(const std::function<bool(Device&, int&)>& request)
{
    const std::shared_ptr<Device> device = DeviceManager::Instance().Registered(CurrentDevice().get());
    if (!device)
        return std::nullopt;
    const DeviceJob::Result<int> result = DeviceJob::Fetch<int>(
        this, device,
        [&request](const DeviceJob::Requests& requests, int& value) {
            // The request writes its number through the reference into the value Fetch returns.
            return requests([&](Device& target) { return request(target, value); });
        },
        DeviceJob::Read);
    if (!result.Succeeded())
        return std::nullopt;
    return result.Value;
}

// Pages without a read job make Update do nothing while online.
std::optional<SettingJob> SettingPageBase::ReadJob()
{
    return std::nullopt;
}

std::optional<SettingJob> SettingPageBase::SaveJob()
{
    return std::nullopt;
}

void SettingPageBase::ShowAfterJob()
{
    Show();
}

void SettingPageBase::OnSkinChanged()
{
    const Skin* skin = Skin::Instance();
    // The title and the note skip automatic skin application, so their colors are set here on
    // every skin change.
    SetBorderColor(skin->BorderColor);
    mTitleLabel->SetForeColor(skin->AccentColor);
    if (mReadNote)
        mReadNote->SetForeColor(skin->ErrorColor);
}
