/*
 * Builds a modal account editor, fills it from one device account in Exec, and on Save checks the
 * entries, writes the account through a device job and reads the user list back. Exec must set the
 * device, the mode and the opened account before RunModal, because OnSaveButtonClicked uses that
 * state to keep the administrator entry and to choose between adding and editing. The select-all
 * buttons toggle their group of check boxes, and skin and language changes restyle and retranslate
 * the whole window.
 */
#include <app/pages/settings/EditUserWindow.h>

#include <app/common/Language.h>
#include <app/device/Device.h>
#include <app/device/DeviceManager.h>
#include <app/shell/DeviceJob.h>
#include <app/shell/LanguageApplier.h>
#include <app/shell/MakeWidget.h>
#include <app/shell/Skin.h>
#include <app/shell/TipWindow.h>

#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>

#include <memory>

namespace {

JTextBox* MakeBox(JWidget* parent, const JRect& rect, JTextBox::Types type)
{
    auto* box = MakeWidget<JTextBox>(parent, "", rect);
    box->SetType(type);
    return box;
}

// Creates a named panel with rounded corners; OnSkinChanged sets its border colour.
JWidget* MakePanel(JWidget* parent, const char* name, const JRect& rect)
{
    auto* panel = MakeWidget<JWidget>(parent, name, rect);
    panel->SetRadius(10);
    return panel;
}

// Checks every box, or unchecks them all when every one is checked.
template <size_t Count> void ToggleAll(JCheckBox* const (&boxes)[Count])
{
    // With two of five boxes checked, all ends false and every box gets checked; with all five
    // checked, all ends true and every box is unchecked.
    bool all = true;
    for (const JCheckBox* box : boxes)
        all = all && box->Checked();
    for (JCheckBox* box : boxes)
        box->SetChecked(!all);
}

} // namespace

EditUserWindow::EditUserWindow(JWidget* parent) : ModalDialog(parent, {640, 520})
{
    mName = "EditUserWindow";
    MakeWidget<JLabel>(this, "Label1", {20, 40, 119, 65});
    MakeWidget<JLabel>(this, "Label2", {20, 180, 119, 205});
    mUserPanel = MakePanel(this, "PermissionPanel", {20, 70, 619, 175});
    MakeWidget<JLabel>(mUserPanel, "Label3", {10, 10, 119, 35});
    MakeWidget<JLabel>(mUserPanel, "Label4", {10, 40, 119, 65});
    MakeWidget<JLabel>(mUserPanel, "Label5", {10, 70, 119, 95});
    mNameBox = MakeBox(mUserPanel, {120, 10, 239, 35}, JTextBox::TypeNormal);
    mPasswordBox = MakeBox(mUserPanel, {120, 40, 239, 65}, JTextBox::TypePassword);
    mConfirmationBox = MakeBox(mUserPanel, {120, 70, 239, 95}, JTextBox::TypePassword);
    static const char* const RightNames[RightCount] = {"PermissionCheckBox1", "PermissionCheckBox2",
                                                       "PermissionCheckBox3", "PermissionCheckBox4",
                                                       "PermissionCheckBox5"};
    // Rights 1 to 3 stack at x 260 and rights 4 and 5 at x 450, so index 4 lands at y 40 and the
    // select-all button takes the third place of that column.
    for (int index = 0; index < RightCount; ++index) {
        const int x = index < 3 ? 260 : 450;
        const int y = 10 + 30 * (index % 3);
        mRights[index] = MakeWidget<JCheckBox>(mUserPanel, RightNames[index], {x, y, x + 149, y + 25});
    }
    mSelectAllRights = MakeWidget<JButton>(mUserPanel, "SelectAllPermissionButton", {450, 70, 569, 95});
    mSelectAllChannels = MakeWidget<JButton>(this, "SelectAllChannelsPermissionButton", {120, 180, 239, 205});
    mChannelPanel = MakePanel(this, "", {20, 210, 619, 455});
    // Eight channels per row, 72 apart across and 30 apart down: channel index 9 lands at x 86, y
    // 40 and is labelled 10.
    for (int channel = 0; channel < MaxChannels; ++channel) {
        const int x = 14 + 72 * (channel % 8);
        const int y = 10 + 30 * (channel / 8);
        mChannels[channel] = MakeWidget<JCheckBox>(mChannelPanel, "", {x, y, x + 39, y + 15});
        mChannels[channel]->SetText(JString::Format("%02d", channel + 1));
    }
    mSave = MakeWidget<JButton>(this, "SaveButton", {170, 470, 289, 504});
    SetCancelButton(MakeWidget<JButton>(this, "CancelButton", {350, 470, 469, 504}));
    mSave->mClicked.Connect(this, &EditUserWindow::OnSaveButtonClicked);
    mSelectAllRights->mClicked.Connect(this, &EditUserWindow::OnSelectAllPermissionButtonClicked);
    mSelectAllChannels->mClicked.Connect(this, &EditUserWindow::OnSelectAllChannelsPermissionButtonClicked);
    Skin::Instance()->Changed.Connect(this, &EditUserWindow::OnSkinChanged);
    Language::Instance()->Changed.Connect(this, &EditUserWindow::OnLanguageChanged);
}

EditUserWindow::~EditUserWindow() = default;

bool EditUserWindow::Exec(const std::shared_ptr<Device>& device, const UserListData::UserData* user)
{
    mDevice = device;
    mEditing = user != nullptr;
    mUser = user ? *user : UserListData::UserData();
    // Administrator accounts get every right box, every channel box and both select-all buttons
    // disabled below.
    const bool changeable = !mUser.IsAdministrator();
    mNameBox->SetText(mUser.UserName);
    for (int index = 0; index < RightCount; ++index) {
        // Right box index i shows Permission entry i + 1, because entry 0 is the administrator
        // flag, which is kept apart.
        mRights[index]->SetChecked(mUser.Permission[index + 1] != 0);
        mRights[index]->SetEnabled(changeable);
    }
    for (int channel = 0; channel < MaxChannels; ++channel) {
        mChannels[channel]->SetChecked(mUser.ChannelsPermission[channel] != 0);
        mChannels[channel]->SetEnabled(changeable);
    }
    mSelectAllRights->SetEnabled(changeable);
    mSelectAllChannels->SetEnabled(changeable);
    // Both password fields open empty even when editing, so a saved edit needs the password typed
    // again.
    mPasswordBox->SetText(JString());
    mConfirmationBox->SetText(JString());
    OnSkinChanged();
    OnLanguageChanged();
    return RunModal();
}

void EditUserWindow::OnSaveButtonClicked(JButton*)
{
    const JString& password = mPasswordBox->Text();
    // Said here, before anything is sent, keeping the entries: the recorder
    // would answer an empty name with a text that names no field.
    const Language* language = Language::Instance();
    JString refusal;
    // The checks run in this order: an empty name first; then, only when editing, both password
    // fields must be filled; then the two must match, so adding with both fields empty passes.
    if (mNameBox->Text().IsEmpty())
        refusal = language->TranslateWord("UserNameEmpty");
    else if (mEditing && (password.IsEmpty() || mConfirmationBox->Text().IsEmpty()))
        refusal = language->TranslateWord("PasswordNeeded");
    else if (!(password == mConfirmationBox->Text()))
        refusal = language->TranslateWord("PasswordsDiffer");
    if (!refusal.IsEmpty()) {
        TipWindow::Show(this, false, refusal);
        return;
    }
    UserListData::UserData user;
    user.UserName = mNameBox->Text();
    // Entry 0 is copied from the opened account, so saving never changes whether the account is an
    // administrator.
    user.Permission[0] = mUser.Permission[0];
    for (int index = 0; index < RightCount; ++index)
        user.Permission[index + 1] = mRights[index]->Checked() ? 1 : 0;
    for (int channel = 0; channel < MaxChannels; ++channel)
        user.ChannelsPermission[channel] = mChannels[channel]->Checked() ? 1 : 0;

    // The mode is copied into a local so the job lambda captures plain values, along with the user
    // record and the password, and nothing of the dialog.
    const bool editing = mEditing;
    // The device is looked up again in the manager by pointer; if it is no longer registered, Save
    // does nothing and the dialog stays open with its entries.
    const std::shared_ptr<Device> device = DeviceManager::Instance().Registered(mDevice.lock().get());
    if (!device)
        return;
    // The value: the change went through, even when reading the list after it failed.
    const DeviceJob::Result<bool> result = DeviceJob::Fetch<bool>(
        this, device,
        [user, password, editing](const DeviceJob::Requests& requests, bool& written) {
            // written records whether the add or edit itself succeeded; the user list is read only
            // after a successful write, and the job returns true only when both steps do.
            written = requests([&](Device& target) {
                return editing ? target.EditUserImpl(user, password) : target.AddUserImpl(user, password);
            });
            return written && requests(&Device::GetUserListImpl);
        },
        DeviceJob::Change);
    if (result.End == JobEnd::Abandoned)
        return;
    // An abandoned job leaves the dialog open and unchanged. Otherwise there are three outcomes:
    // both steps succeeded, Accept; the write went through but the read failed, Quit without
    // accepting; the write was refused, the dialog stays open with what was typed.
    if (result.Succeeded())
        Accept();
    else if (result.Value)
        Quit();
}

void EditUserWindow::OnSelectAllPermissionButtonClicked(JButton*)
{
    ToggleAll(mRights);
}

void EditUserWindow::OnSelectAllChannelsPermissionButtonClicked(JButton*)
{
    ToggleAll(mChannels);
}

void EditUserWindow::OnSkinChanged()
{
    const Skin* skin = Skin::Instance();
    skin->Apply(this);
    mUserPanel->SetBorderColor(skin->BorderColor);
    mChannelPanel->SetBorderColor(skin->BorderColor);
}

void EditUserWindow::OnLanguageChanged()
{
    LanguageApplier::Apply(this);
}
