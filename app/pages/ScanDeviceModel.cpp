/*
 * Serves the last scan's found devices to the grid, one row per found entry, read at each call.
 * The State column's word is chosen per row from two words cached in the UI language.
 */
#include <app/pages/ScanDeviceModel.h>

#include <app/common/Language.h>
#include <app/device/DeviceManager.h>

ScanDeviceModel::ScanDeviceModel() : GridModelBase({150, 100, 70, 130, 100, 200, 150})
{
    AddColumnLanguageWord(State, "Registered");
    AddColumnLanguageWord(State, "NotRegistered");
    // Cached at construction and refreshed on each language change, so Cell does no translation.
    OnLanguageChanged();
    // The model is the receiver: the connection ends with it.
    Language::Instance()->Changed.Connect(this, &ScanDeviceModel::OnLanguageChanged);
}

int ScanDeviceModel::RowCount() const
{
    return int(DeviceManager::Instance().FoundDevices.size());
}

void ScanDeviceModel::OnLanguageChanged()
{
    const Language* language = Language::Instance();
    mRegistered = language->TranslateWord("Registered");
    mNotRegistered = language->TranslateWord("NotRegistered");
}

JVariant ScanDeviceModel::Cell(int row, int column) const
{
    // No range check: the row must be below RowCount().
    const FoundDevice& found = *DeviceManager::Instance().FoundDevices[size_t(row)];
    const FoundDeviceInfo& info = found.Info;
    switch (Column(column)) {
    case State:
        // The entry's Registered flag picks which cached word is shown.
        return (found.Registered ? mRegistered : mNotRegistered).Data();
    case Model:
        return info.DisplayModel.Data();
    case Channels:
        return info.Channels;
    case Address:
        return info.Address.Data();
    case Port:
        return info.Port;
    case ID:
        return info.ID.Data();
    case Version:
        return info.Version.Data();
    case Count:
        break;
    }
    return {};
}
