#pragma once

#include <app/device/UserListData.h>
#include <app/shell/ModalDialog.h>

#include <memory>

class Device;
class JCheckBox;
class JTextBox;

// Adds a device account or edits one: its name, password, five rights and
// the channels it may see. The rights and channels of an administrator
// (Permission entry 0) are shown but cannot be changed, and saving keeps
// the entry. An empty name, or a password not given as the mode needs it,
// is refused with a tip before anything is sent. A refused write keeps the
// editor open with what was typed; a write that went through closes it.
class EditUserWindow : public ModalDialog
{
public:
    static constexpr int RightCount = 5;

    explicit EditUserWindow(JWidget* parent);
    ~EditUserWindow() override;

    // Null user adds one. True when the account was written and the list
    // read back.
    bool Exec(const std::shared_ptr<Device>& device, const UserListData::UserData* user);

    void OnSaveButtonClicked(JButton* button);
    void OnSelectAllPermissionButtonClicked(JButton* button);
    void OnSelectAllChannelsPermissionButtonClicked(JButton* button);
    void OnSkinChanged();
    void OnLanguageChanged();

    JTextBox* NameBox() const { return mNameBox; }
    JTextBox* PasswordBox() const { return mPasswordBox; }
    JTextBox* ConfirmationBox() const { return mConfirmationBox; }
    // Right 1 to 5 at index 0 to 4.
    JCheckBox* RightBox(int index) const { return mRights[index]; }
    JCheckBox* ChannelBox(int channel) const { return mChannels[channel]; }
    JButton* SelectAllRightsButton() const { return mSelectAllRights; }
    JButton* SelectAllChannelsButton() const { return mSelectAllChannels; }
    JButton* SaveButton() const { return mSave; }

private:
    std::weak_ptr<Device> mDevice;
    bool mEditing = false;
    // The account as opened; its administrator flag goes back unchanged.
    UserListData::UserData mUser;
    JWidget* mUserPanel = nullptr;
    JWidget* mChannelPanel = nullptr;
    JTextBox* mNameBox = nullptr;
    JTextBox* mPasswordBox = nullptr;
    JTextBox* mConfirmationBox = nullptr;
    JCheckBox* mRights[RightCount] = {};
    JCheckBox* mChannels[MaxChannels] = {};
    JButton* mSelectAllRights = nullptr;
    JButton* mSelectAllChannels = nullptr;
    JButton* mSave = nullptr;
};
