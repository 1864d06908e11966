#include <app/services/BackupFolder.h>

#include <app/common/DeviceId.h>

JString MakeDeviceBackupPath(JString base, const JString& deviceID)
{
    if (base.IsEmpty() || !DeviceId::IsValid(deviceID))
        return {};
    std::string path = base.StdString();
    // NOTE: a setting of "/" itself keeps its meaning: the root gives "/" + ID.
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return JString(path + "/" + deviceID.StdString());
}
