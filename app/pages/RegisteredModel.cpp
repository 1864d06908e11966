/*
 * Serves the device manager's registered list to the grid. The row count and the cells read that
 * list at each call, one row per device in list order.
 */
#include <app/pages/RegisteredModel.h>

#include <app/device/DeviceManager.h>

// Seven widths, one for each column from Name to Version.
RegisteredModel::RegisteredModel() : GridModelBase({150, 100, 70, 130, 100, 200, 150}) {}

int RegisteredModel::RowCount() const
{
    return int(DeviceManager::Instance().Devices.size());
}

std::shared_ptr<Device> RegisteredModel::DeviceAt(int row)
{
    const auto& devices = DeviceManager::Instance().Devices;
    // A row of -1, or one equal to the list's size, gives null.
    return row >= 0 && size_t(row) < devices.size() ? devices[size_t(row)] : nullptr;
}

JVariant RegisteredModel::Cell(int row, int column) const
{
    // No range check: the row must be below RowCount().
    const Device& device = *DeviceManager::Instance().Devices[size_t(row)];
    switch (Column(column)) {
    case Name:
        return device.Name.Data();
    case Model:
        return device.DisplayModel.Data();
    case Channels:
        return device.Channels;
    case Address:
        return device.Address.Data();
    case Port:
        return device.Port;
    case ID:
        return device.ID.Data();
    case Version:
        // The connection thread rewrites it after a login.
        return CellText(row, column, device.VersionCopy());
    case Count:
        break;
    }
    return {};
}
