/*
 * A modal grid of MaxChannels channel boxes, eight per row, with a select-all box above them. Exec
 * loads the flags for the first count channels, and GetChannels writes them back. mGuard keeps the
 * select-all box and the channel boxes from driving each other while either is being set in code.
 */
#include <app/pages/SelectChannelWindow.h>

#include <app/shell/LanguageApplier.h>
#include <app/shell/MakeWidget.h>
#include <app/shell/Skin.h>

#include <app/common/Language.h>
#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>

#include <algorithm>

SelectChannelWindow::SelectChannelWindow(JWidget* parent) : ModalDialog(parent, {700, 440})
{
    mName = "SelectChannelWindow";
    mSelectAll = MakeWidget<JCheckBox>(this, "SelectAllCheckBox", {25, 45, 144, 70});
    mSelectAll->mToggled.Connect(this, &SelectChannelWindow::OnSelectAllCheckedChanged);
    for (int channel = 0; channel < MaxChannels; ++channel) {
        // Eight boxes per row: index 8 sits at left 25 + 82 * 0 = 25 and top 85 + 36 * 1 = 121.
        const int left = 25 + 82 * (channel % 8);
        const int top = 85 + 36 * (channel / 8);
        auto* box = MakeWidget<JCheckBox>(this, "", {left, top, left + 54, top + 25});
        // Labelled 1-based with two digits, so index 0 shows "01".
        box->SetText(JString::Format("%02d", channel + 1));
        box->mToggled.Connect(this, &SelectChannelWindow::OnChannelCheckedChanged);
        mChannels[channel] = box;
    }
    SetCancelButton(MakeWidget<JButton>(this, "CancelButton", {260, 390, 339, 419}));
    auto* confirm = MakeWidget<JButton>(this, "ConfirmButton", {360, 390, 439, 419});
    confirm->mClicked.Connect(this, &SelectChannelWindow::OnConfirmButtonClicked);
    Skin::Instance()->Changed.Connect(this, &SelectChannelWindow::OnSkinChanged);
    Language::Instance()->Changed.Connect(this, &SelectChannelWindow::OnLanguageChanged);
}

SelectChannelWindow::~SelectChannelWindow() = default;

bool SelectChannelWindow::Exec(int count, const int* flags)
{
    // Guarded while loading, so setting each box does not recompute select-all once per box.
    mGuard = true;
    // Clamped into range: a count of -3 becomes 0.
    mActiveCount = std::clamp(count, 0, MaxChannels);
    for (int channel = 0; channel < MaxChannels; ++channel) {
        const bool active = channel < mActiveCount;
        mChannels[channel]->SetEnabled(active);
        // Channels past the count are disabled and unticked; flags is read only for the active
        // ones.
        mChannels[channel]->SetChecked(active && flags[channel] != 0);
    }
    UpdateSelectAllState();
    mGuard = false;
    OnSkinChanged();
    OnLanguageChanged();
    return RunModal();
}

void SelectChannelWindow::GetChannels(int* flags) const
{
    for (int channel = 0; channel < MaxChannels; ++channel)
        flags[channel] = channel < mActiveCount && mChannels[channel]->Checked() ? 1 : 0;
}

void SelectChannelWindow::OnConfirmButtonClicked(JButton*)
{
    Accept();
}

void SelectChannelWindow::OnSelectAllCheckedChanged(bool checked)
{
    // Ignores toggles that the window causes itself.
    if (mGuard)
        return;
    mGuard = true;
    // Only active channels follow select-all.
    for (int channel = 0; channel < mActiveCount; ++channel)
        mChannels[channel]->SetChecked(checked);
    mGuard = false;
}

void SelectChannelWindow::OnChannelCheckedChanged(bool)
{
    // A user's tick on one channel recomputes select-all.
    if (!mGuard)
        UpdateSelectAllState();
}

void SelectChannelWindow::UpdateSelectAllState()
{
    // With no active channels, select-all stays unticked.
    bool all = mActiveCount > 0;
    for (int channel = 0; channel < mActiveCount && all; ++channel)
        all = mChannels[channel]->Checked();
    // The guard is saved and restored, so a call made under the guard, as from Exec, leaves it
    // set.
    const bool guard = mGuard;
    mGuard = true;
    mSelectAll->SetChecked(all);
    mGuard = guard;
}

void SelectChannelWindow::OnSkinChanged()
{
    Skin::Instance()->Apply(this);
}

void SelectChannelWindow::OnLanguageChanged()
{
    LanguageApplier::Apply(this);
}
