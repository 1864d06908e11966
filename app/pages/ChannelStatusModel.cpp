/*
 * Lists the channel lines of one or several devices in a grid, rebuilding a row index on each Lock
 * from the devices' own status records. Lock takes each device's status mutex in list order and
 * holds all of them until Unlock, which drops the index and releases the mutexes in reverse. The
 * row accessors and Cell map a row through the index to a device and a channel, then read that
 * status record in place.
 */
#include <app/pages/ChannelStatusModel.h>

#include <app/common/Language.h>
#include <app/device/Device.h>
#include <app/shell/Resources.h>

// Eleven widths, one per column in enum order.
ChannelStatusModel::ChannelStatusModel() : GridModelBase({100, 60, 100, 60, 60, 60, 60, 80, 110, 110, 100})
{
    AddColumnLanguageList(RecordCondition, "RecordCondition");
}

void ChannelStatusModel::Lock()
{
    // The previous index is dropped because the records may have changed since the last lock.
    mRows.clear();
    for (size_t index = 0; index < mDevices.size(); ++index) {
        Device& device = *mDevices[index];
        device.Status.Mutex.lock();
        for (const auto& status : device.Status.ChannelStatus) {
            if (status.State != -1)
                mRows.push_back({index, int(&status - device.Status.ChannelStatus)});
        }
    }
}

void ChannelStatusModel::Unlock()
{
    mRows.clear();
    // Releases in the reverse of the order Lock took them.
    for (auto device = mDevices.rbegin(); device != mDevices.rend(); ++device)
        (*device)->Status.Mutex.unlock();
}

void ChannelStatusModel::SetDevice(std::shared_ptr<Device> device)
{
    mDevices.clear();
    if (device)
        mDevices.push_back(std::move(device));
}

void ChannelStatusModel::SetDevices(std::vector<std::shared_ptr<Device>> devices)
{
    mDevices = std::move(devices);
}

void ChannelStatusModel::SetListenedChannel(const std::shared_ptr<Device>& device, int channel)
{
    mListenedDevice = device;
    // Without a device no line is listened to, whatever channel was passed.
    mListenedChannel = device ? channel : -1;
}

ChannelStatusData* ChannelStatusModel::GetRowStatus(int row, std::shared_ptr<Device>* device)
{
    std::shared_ptr<Device> rowDevice = GetRowDevice(row);
    ChannelStatusData* status =
        rowDevice ? &rowDevice->Status.ChannelStatus[mRows[size_t(row)].channel] : nullptr;
    if (device)
        *device = std::move(rowDevice);
    return status;
}

std::shared_ptr<Device> ChannelStatusModel::GetRowDevice(int row) const
{
    // The range check goes through RowCount, so rows are valid only between Lock and Unlock.
    return row >= 0 && row < RowCount() ? mDevices[mRows[size_t(row)].device] : nullptr;
}

int ChannelStatusModel::GetRowChannel(int row) const
{
    return row >= 0 && row < RowCount() ? mRows[size_t(row)].channel : -1;
}

JString ChannelStatusModel::FormatTalkTime(int seconds)
{
    // Example: 125 seconds gives "02:05", and 6000 gives "100:00".
    return JString::Format("%02d:%02d", seconds / 60, seconds % 60);
}

JVariant ChannelStatusModel::Cell(int row, int column) const
{
    const Row& line = mRows[size_t(row)];
    const Device& device = *mDevices[line.device];
    const ChannelStatusData& status = device.Status.ChannelStatus[line.channel];
    // NOTE: texts of the device's status are read in place: the grid copies
    // each cell while it still holds the lock.
    switch (Column(column)) {
    case DeviceName:
        return device.Status.DeviceName.Data();
    case Channel:
        // Shown 1-based.
        return status.Channel + 1;
    case Monitoring:
        // Both the channel and the device must match; the weak pointer yields null once the
        // listened device is gone, and null matches no row.
        if (line.channel == mListenedChannel && mListenedDevice.lock() == mDevices[line.device])
            return &Resources::MonitoringIcon;
        return "";
    case PlayBack:
        return status.PlayBack ? JVariant(&Resources::PlayBackIcon) : JVariant("");
    case State:
        // A state outside the icon table shows as blank.
        if (status.State >= 0 && status.State < Resources::ChannelStateCount)
            return &Resources::ChannelsIcon[status.State];
        return "";
    case Ring:
        return status.Ring > 0 ? JVariant(status.Ring) : JVariant("");
    case TalkTime:
        // Zero hides the cell instead of showing "00:00".
        return status.TalkTime > 0 ? CellText(row, column, FormatTalkTime(status.TalkTime)) : JVariant("");
    case PhoneNumber:
        return status.PhoneNumber.Data();
    case RecordCondition: {
        // Named now, not when reported, so that a language change shows at
        // once; an index the language does not name shows as no text.
        const JVector<JString>& conditions = Language::Instance()->TranslateArray("RecordCondition");
        if (status.RecordCondition >= 0 && status.RecordCondition < conditions.Count())
            return conditions[status.RecordCondition].Data();
        return "";
    }
    case Blank:
    case SecondBlank:
    case Count:
        break;
    }
    return "";
}
