/*
 * Builds the register dialog's two labelled boxes and two buttons, and fills the boxes on each
 * Exec. It closes with Accept only when Refusal finds nothing wrong with the entries. Skin and
 * language are applied on their change signals, and also on each Exec before the modal loop
 * starts.
 */
#include <app/pages/RegisterDeviceWindow.h>

#include <app/common/DeviceId.h>
#include <app/common/Language.h>
#include <app/device/DeviceManager.h>
#include <app/shell/LanguageApplier.h>
#include <app/shell/MakeWidget.h>
#include <app/shell/Skin.h>
#include <app/shell/TipWindow.h>

#include <viewkit/JButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>

RegisterDeviceWindow::RegisterDeviceWindow(JWidget* parent) : ModalDialog(parent, {300, 155})
{
    mName = "RegisterDeviceWindow";
    MakeWidget<JLabel>(this, "Label1", {20, 50, 89, 75});
    MakeWidget<JLabel>(this, "Label2", {20, 80, 89, 105});
    mIdBox = MakeWidget<JTextBox>(this, "", {90, 50, 279, 75});
    mNameBox = MakeWidget<JTextBox>(this, "", {90, 80, 279, 105});
    auto* registerButton = MakeWidget<JButton>(this, "RegisterButton", {55, 115, 134, 140});
    auto* cancel = MakeWidget<JButton>(this, "CancelButton", {165, 115, 244, 140});
    registerButton->mClicked.Connect(this, &RegisterDeviceWindow::OnRegisterButtonClicked);
    SetCancelButton(cancel);
    Skin::Instance()->Changed.Connect(this, &RegisterDeviceWindow::OnSkinChanged);
    Language::Instance()->Changed.Connect(this, &RegisterDeviceWindow::OnLanguageChanged);
}

RegisterDeviceWindow::~RegisterDeviceWindow() = default;

bool RegisterDeviceWindow::Exec(const JString& id)
{
    mIdBox->SetText(id);
    // A given ID is fixed; an empty one lets the user type it.
    mIdBox->SetEnabled(id.IsEmpty());
    // Cleared on each opening so that a previous name does not carry over.
    mNameBox->SetText("");
    // Applied again at each opening, before RunModal.
    OnSkinChanged();
    OnLanguageChanged();
    return RunModal();
}

const JString& RegisterDeviceWindow::ID() const
{
    return mIdBox->Text();
}

const JString& RegisterDeviceWindow::Name() const
{
    return mNameBox->Text();
}

JString RegisterDeviceWindow::Refusal(const JString& id, const JString& name)
{
    const Language* language = Language::Instance();
    // Checks run in order and the first failure wins: empty ID, empty name, invalid ID,
    // unsupported model, already registered. An empty ID with an empty name reports only the ID.
    if (id.IsEmpty())
        return language->TranslateWord("DeviceIdEmpty");
    if (name.IsEmpty())
        return language->TranslateWord("DeviceNameEmpty");
    if (!DeviceId::IsValid(id))
        return language->TranslateWord("InvalidDeviceId");
    if (!DeviceManager::IsSupportedModel(id))
        return language->TranslateWord("UnsupportedDeviceModel");
    // Two devices of one ID would share one folder.
    if (DeviceManager::Instance().FindDevice(id))
        return language->TranslateWord("DeviceAlreadyRegistered");
    // An empty string means the entries can be registered.
    return {};
}

void RegisterDeviceWindow::OnRegisterButtonClicked(JButton*)
{
    // A refusal keeps the dialog open with its entries as typed.
    if (const JString refusal = Refusal(mIdBox->Text(), mNameBox->Text()); !refusal.IsEmpty()) {
        TipWindow::Show(this, false, refusal);
        return;
    }
    Accept();
}

void RegisterDeviceWindow::OnSkinChanged()
{
    Skin::Instance()->Apply(this);
}

void RegisterDeviceWindow::OnLanguageChanged()
{
    LanguageApplier::Apply(this);
}
