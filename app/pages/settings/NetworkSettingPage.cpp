/*
 * Builds the network page from rows: eight captions, a label for the address the device reports, a
 * mode combo and six checked entry boxes. Fill shows the stored network record and the status
 * address, and Clear blanks them. SaveJob sends an edited copy of the last read record and does
 * not read it back.
 */
#include <app/pages/settings/NetworkSettingPage.h>

#include <app/device/Device.h>
#include <app/pages/settings/SettingComboBox.h>
#include <app/pages/settings/SettingJob.h>

#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>

namespace {

JVector<SettingPageBase::Row> NetworkRows()
{
    using Page = NetworkSettingPage;
    using Base = SettingPageBase;
    static const char* const Captions[] = {"Label1", "Label2", "Label3", "Label4",
                                           "Label5", "Label6", "Label7", "Label8"};
    JVector<Base::Row> rows;
    // Captions stack 30 apart from y 50, so Label8 sits at y 260 beside the port box.
    for (int k = 0; k < 8; ++k)
        rows.Append({.name = Captions[k], .rect = {20, 50 + 30 * k, 199, 75 + 30 * k}});
    // This row is given no kind, and Fill writes to it through Label.
    rows.Append({.rect = {150, 50, 279, 75}, .slot = Page::Address, .enabling = Base::Always});
    rows.Append(
        {.kind = Base::ComboBox, .name = "ModeComboBox", .rect = {150, 80, 279, 105}, .slot = Page::Mode});
    // A malformed address or a port outside 1 to 65535 could take the
    // device off the network, where no read-back would show it.
    const Base::Kind kinds[] = {Base::MacBox,     Base::AddressBox, Base::AddressBox,
                                Base::AddressBox, Base::AddressBox, Base::NumberBox};
    // Slot Mac + k walks Mac, IP, Mask, Gateway, DNS and Port in enum order, each captioned by the
    // label on its row, Captions[2 + k]; the 1 to 65535 limits are set on all six rows.
    for (int k = 0; k < 6; ++k)
        rows.Append({.kind = kinds[k],
                     .rect = {150, 110 + 30 * k, 279, 135 + 30 * k},
                     .slot = Page::Mac + k,
                     .caption = Captions[2 + k],
                     .minimum = 1,
                     .maximum = 65535});
    return rows;
}

} // namespace

NetworkSettingPage::NetworkSettingPage(JWidget* parent)
    : SettingPageBase(parent, "NetworkSettingPage", PageHeight, WithUpdateAndSave)
{
    AddRows(NetworkRows());
    ShowsLoginReads({Device::LoginRead::NetworkSetting});
}

NetworkSettingPage::~NetworkSettingPage() = default;

void NetworkSettingPage::Fill(Device& device)
{
    const NetworkSettingData record = device.NetworkSettingsCopy();
    // The address comes from the status texts, not from the network record that fills the IP box.
    Label(Address)->SetText(device.StatusTextsCopy().IPaddress);
    Combo(Mode)->ShowIndex(record.Mode);
    Box(Mac)->SetText(record.MAC);
    Box(IP)->SetText(record.IP);
    Box(Mask)->SetText(record.Mask);
    Box(Gateway)->SetText(record.Gateway);
    Box(DNS)->SetText(record.DNS);
    // The port is shown in decimal.
    Box(Port)->SetText(JString::Format("%d", record.Port));
}

void NetworkSettingPage::Clear()
{
    Label(Address)->SetText(JString());
    Combo(Mode)->ShowNone();
    // Relies on Mac through Port being consecutive in the enum.
    for (int slot = Mac; slot <= Port; ++slot)
        Box(slot)->SetText(JString());
}

std::optional<SettingJob> NetworkSettingPage::ReadJob()
{
    return SettingJob().Then(&Device::GetNetworkSettingImpl);
}

std::optional<SettingJob> NetworkSettingPage::SaveJob()
{
    // The page shows no cloud setting: it goes back as last read.
    NetworkSettingData record = CurrentDevice()->NetworkSettingsCopy();
    record.Mode = Combo(Mode)->ChosenIndex();
    record.MAC = Box(Mac)->Text();
    record.IP = Box(IP)->Text();
    record.Mask = Box(Mask)->Text();
    record.Gateway = Box(Gateway)->Text();
    record.DNS = Box(DNS)->Text();
    record.Port = Number(Port);
    return SettingJob().Then([record](Device& device) { return device.SetNetworkSettingImpl(record); });
}
