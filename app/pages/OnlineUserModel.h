#pragma once

#include <app/pages/GridModelBase.h>

#include <memory>
#include <utility>

class Device;

// Who is logged in to one device: the device client's own list of online
// users, read in place. Lock takes the list's mutex (nothing without a
// device); the model copies no user.
class OnlineUserModel : public GridModelBase
{
public:
    enum Column
    {
        UserName,
        Address,
        LoginTime,
        Version,
        Count
    };

    OnlineUserModel();

    void Lock() override;
    void Unlock() override;
    // 0 without a device.
    int RowCount() const override;

    // Null shows none. Only between reads: not while the lock is held.
    void SetDevice(std::shared_ptr<Device> device) { mDevice = std::move(device); }
    const std::shared_ptr<Device>& CurrentDevice() const { return mDevice; }

protected:
    JVariant Cell(int row, int column) const override;

private:
    // Held while shown: the list is read in place.
    std::shared_ptr<Device> mDevice;
};
