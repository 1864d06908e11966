#pragma once

#include <app/device/Device.h>
#include <app/shell/DeviceJob.h>

#include <corekit/JVector.h>
#include <viewkit/JWidget.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class JButton;
class JCheckBox;
class JLabel;
class JTextBox;
class SettingComboBox;
class SettingJob;

// One section of the settings page: a fixed-height strip with a title that
// shows one device's group of settings.
//
// The base follows the device: it hears every registered device's connection
// state, fills the page from copies of the device's records (taken under the
// device's record lock, never its request mutex) while the device shown is
// online, and empties and disables it otherwise. It runs the page's device
// requests behind the wait window. A page built InEveryState shows its device
// whatever the state and enables its widgets itself. Pages built
// WithUpdateAndSave also get the two buttons and their flow: Update reads the
// setting again; Save checks the entries, builds the record and writes it,
// reads it back, and shows what the device then holds; on a failure the page
// keeps what it shows.
//
// A page lists its widgets in a table; the base creates them, finds them by
// slot, checks number and address boxes before a save, and enables them by
// their rule. The page says only how a record fills them and how they make a
// record.
class SettingPageBase : public JWidget
{
public:
    ~SettingPageBase() override;

    // Keeps the device (null for none), as the tab bar handed it out, and
    // fills the page for it.
    void SetDevice(const std::shared_ptr<Device>& device);
    // Null for none, or once the device has gone.
    std::shared_ptr<Device> CurrentDevice() const { return mDevice.lock(); }
    // Fills or empties the page when the device is the one shown.
    void UpdateSetting(Device* device);
    void OnDeviceRegistered(Device* device);
    void OnUpdateButtonClicked(JButton* button);
    void OnSaveButtonClicked(JButton* button);
    void OnSkinChanged();

    JLabel* TitleLabel() const { return mTitleLabel; }
    // Why the page is empty: the login ended on one of its reads.
    JLabel* ReadNoteLabel() const { return mReadNote; }
    // Null on a page without the flow.
    JButton* UpdateButton() const { return mUpdateButton; }
    JButton* SaveButton() const { return mSaveButton; }

    enum Kind : uint8_t
    {
        Caption,
        TextBox,
        ReadOnlyBox,
        // A whole number within the row's range.
        NumberBox,
        // A dotted IPv4 address.
        AddressBox,
        // Six pairs of hexadecimal digits.
        MacBox,
        ComboBox,
        CheckBox,
        Button,
    };

    // A caption follows no rule unless its row says Never or Always.
    enum Enabling : uint8_t
    {
        // Enabled while the page shows an online device (and, with
        // enabledBy, while that check box is checked).
        WhileOnline,
        Never,
        Always,
    };

    // One widget of a page's table, in creation order.
    struct Row
    {
        Kind kind = Caption;
        // The object name; "" for none.
        const char* name = "";
        JRect rect;
        // Where the page finds the widget; -1 for one it never touches.
        int slot = -1;
        // The object name of the caption that names the field in messages.
        const char* caption = "";
        // The slot of a check box that enables this widget.
        int enabledBy = -1;
        Enabling enabling = WhileOnline;
        // A number box's own rule: a value outside is refused.
        int minimum = INT_MIN;
        int maximum = INT_MAX;
    };

    // The widgets of the table by slot.
    JWidget* SlotWidget(int slot) const { return mSlots[slot]; }
    JTextBox* Box(int slot) const;
    SettingComboBox* Combo(int slot) const;
    JCheckBox* Check(int slot) const;
    JButton* ButtonAt(int slot) const;
    JLabel* Label(int slot) const;
    // A number box's value; Save checks it before the page reads it.
    int Number(int slot) const;
    // The box shows what the page filled it with from the device: the
    // operator has not changed it, so the device's value goes back as read.
    bool Untouched(int slot) const;

protected:
    enum Flow
    {
        WithUpdateAndSave,
        WithoutUpdateAndSave,
        // Filled for a device in every state; the rows are created enabled
        // and follow no rule of the base.
        InEveryState,
    };

    // The page's object name and fixed height.
    SettingPageBase(JWidget* parent, const char* name, int height, Flow flow);

    // Creates the rows' widgets, disabled but for captions and Always rows.
    void AddRows(const JVector<Row>& rows);
    // The reads of a login that fill the page. When the client refused the
    // answer of one of them, so that the login failed, the page says why
    // beside its title, and its Refresh ("UpdateButton") logs in again.
    void ShowsLoginReads(const JVector<Device::LoginRead>& reads);
    // A widget the page made itself, enabled by the rule like a row's.
    void Follow(JWidget* widget, JCheckBox* enabledBy = nullptr);

    // Online: the device shown is set and its state is Connected.
    bool Online() const;
    // Fills the page from the device's records or empties it, and enables
    // its widgets by their rules.
    void Show();
    // The rules' part for the device's state; a page that shows nothing
    // while online (no channel) switches it off.
    void EnableControls(bool on);
    // A number as a box shows it: decimal digits after an optional '-'.
    static JString Decimal(int value);
    // A failure tip naming the field by its caption's text, and the focus on
    // the widget; always false.
    bool Refuse(const char* caption, JWidget* widget);
    // The job behind the wait window for the device shown; a tip reports the
    // outcome (on success only when showSuccess). False when any step failed,
    // when the operator cancelled it, or when the page went while it ran.
    [[nodiscard]] bool RunJob(const SettingJob& job, bool showSuccess);
    // One read of a number behind the wait window for the device shown; a
    // tip tells a failure or a cancel. Nothing unless it succeeded while the
    // page stayed.
    std::optional<int> ReadNumber(const std::function<bool(Device&, int&)>& request);

    // Called online (in every state on a page InEveryState), and otherwise
    // or without a device.
    virtual void Fill(Device& device) = 0;
    virtual void Clear() = 0;
    // Further signals of each registered device the page follows.
    virtual void FollowDevice(Device&) {}
    // The pattern's requests; nothing does nothing.
    virtual std::optional<SettingJob> ReadJob();
    // Builds the record from the widgets once the boxes have been checked;
    // nothing (after a Refuse) stops the save.
    virtual std::optional<SettingJob> SaveJob();
    // What the page shows after a successful Update or Save.
    virtual void ShowAfterJob();

private:
    // A box the operator left as the device filled it passes as read: only
    // what the operator typed is checked.
    bool CheckRow(const Row& row, JWidget* widget, const JString& filled);
    // The text boxes' texts as the page was filled, by row.
    void KeepFilledTexts();
    void RefreshEnabling();
    JButton* RefreshButton() const;
    // The login of the device shown failed on one of the page's reads.
    bool LoginFailedHere() const;
    // Shows or hides the reason beside the title.
    void ShowReadNote();

    struct Followed
    {
        JWidget* widget;
        JCheckBox* enabledBy;
        Enabling enabling;
    };

    std::weak_ptr<Device> mDevice;
    JLabel* mTitleLabel = nullptr;
    JButton* mUpdateButton = nullptr;
    JButton* mSaveButton = nullptr;
    JVector<Row> mRows;
    // Index by row.
    JVector<JWidget*> mRowWidgets;
    JVector<JWidget*> mSlots;
    // Index by row; empty for rows that are not text boxes.
    JVector<JString> mFilledTexts;
    JVector<Followed> mFollowed;
    JVector<Device::LoginRead> mLoginReads;
    JLabel* mReadNote = nullptr;
    Flow mFlow;
    bool mControlsOn = false;
    bool mRetryLogin = false;
};
