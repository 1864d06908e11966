#pragma once

#include <app/pages/GridModelBase.h>

#include <memory>

class Device;

// The registered devices as the device management page lists them, read from
// the device manager's list at every call. The list changes on the GUI thread
// only, where the grid reads it: Lock and Unlock have nothing to take.
class RegisteredModel : public GridModelBase
{
public:
    enum Column
    {
        Name,
        Model,
        Channels,
        Address,
        Port,
        ID,
        Version,
        Count
    };

    RegisteredModel();

    int RowCount() const override;
    // The device of the row; null for a row out of range.
    static std::shared_ptr<Device> DeviceAt(int row);

protected:
    JVariant Cell(int row, int column) const override;
};
