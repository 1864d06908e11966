#pragma once

#include <app/pages/GridModelBase.h>

// The devices the last scan found, as the device management page lists them,
// read from the device manager's found list at every call, each marked
// registered or not. The list changes on the GUI thread only, where the grid
// reads it: Lock and Unlock have nothing to take.
class ScanDeviceModel : public GridModelBase
{
public:
    enum Column
    {
        State,
        Model,
        Channels,
        Address,
        Port,
        ID,
        Version,
        Count
    };

    ScanDeviceModel();

    int RowCount() const override;
    // Reads the words of the first column in the current language.
    void OnLanguageChanged();

protected:
    JVariant Cell(int row, int column) const override;

private:
    JString mRegistered;
    JString mNotRegistered;
};
