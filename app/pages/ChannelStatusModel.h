#pragma once

#include <app/pages/GridModelBase.h>

#include <memory>
#include <vector>

class Device;
struct ChannelStatusData;

// The lines of the shown devices as they report them: one row per channel
// status record that a device has reported (State -1 means never reported),
// device by device in the device manager's order, channels in order. The
// model holds the shown devices, as the registry hands them out, and stores
// no row of its own: Lock takes the status mutex of every shown device, in
// order, and indexes the reported records for as long as it holds them;
// Unlock releases them in reverse. Every accessor below expects the caller to
// hold the lock.
class ChannelStatusModel : public GridModelBase
{
public:
    enum Column
    {
        DeviceName,
        Channel,
        Blank,
        Monitoring,
        PlayBack,
        State,
        Ring,
        TalkTime,
        PhoneNumber,
        SecondBlank,
        RecordCondition,
        Count
    };

    ChannelStatusModel();

    void Lock() override;
    void Unlock() override;
    int RowCount() const override { return int(mRows.size()); }

    // Null shows none.
    void SetDevice(std::shared_ptr<Device> device);
    void SetDevices(std::vector<std::shared_ptr<Device>> devices);
    const std::vector<std::shared_ptr<Device>>& Devices() const { return mDevices; }
    // The line that carries the listening icon; null and -1 for none.
    void SetListenedChannel(const std::shared_ptr<Device>& device, int channel);

    // Null or -1 for a row out of range; the channel is 0-based.
    ChannelStatusData* GetRowStatus(int row, std::shared_ptr<Device>* device);
    std::shared_ptr<Device> GetRowDevice(int row) const;
    int GetRowChannel(int row) const;

    // "%02d:%02d" of minutes and seconds; minutes may run past two digits.
    static JString FormatTalkTime(int seconds);

protected:
    JVariant Cell(int row, int column) const override;

private:
    struct Row
    {
        // In mDevices.
        size_t device;
        int channel;
    };

    std::vector<std::shared_ptr<Device>> mDevices;
    // The reported records of mDevices, valid while the lock is held.
    std::vector<Row> mRows;
    std::weak_ptr<Device> mListenedDevice;
    int mListenedChannel = -1;
};
