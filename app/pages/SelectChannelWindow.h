#pragma once

#include <app/device/MaxChannels.h>
#include <app/shell/ModalDialog.h>

class JCheckBox;

// Chooses the channels a record query searches: one box per channel of the
// device, the others disabled, and a box that checks or clears them all.
class SelectChannelWindow : public ModalDialog
{
public:
    explicit SelectChannelWindow(JWidget* parent);
    ~SelectChannelWindow() override;

    // Shows the selection of the first count channels taken from the
    // MaxChannels flags; true when the operator confirmed.
    bool Exec(int count, const int* flags);
    // MaxChannels values: 1 for a checked active channel, 0 for every other one.
    void GetChannels(int* flags) const;

    JCheckBox* SelectAllCheckBox() const { return mSelectAll; }
    JCheckBox* ChannelCheckBox(int channel) const { return mChannels[channel]; }

    void OnConfirmButtonClicked(JButton* button);
    void OnSelectAllCheckedChanged(bool checked);
    void OnChannelCheckedChanged(bool checked);
    void UpdateSelectAllState();
    void OnSkinChanged();
    void OnLanguageChanged();

private:
    JCheckBox* mSelectAll = nullptr;
    JCheckBox* mChannels[MaxChannels] = {};
    int mActiveCount = MaxChannels;
    bool mGuard = false;
};
