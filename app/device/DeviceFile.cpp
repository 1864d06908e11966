/*
 * Moves a device between memory and its info.json. Import fills identity and address from
 * discovery, Save writes identity and login fields as one JSON object, and Load reads them back
 * with every key required. SaveMutex orders saves against MarkRemoved, so once MarkRemoved returns
 * no later save recreates the folder.
 */
#include <app/device/Device.h>
#include <app/device/DeviceJson.h>
#include <app/device/PasswordProtection.h>

#include <corekit/JDirectory.h>
#include <corekit/JFile.h>
#include <corekit/ReplaceFile.h>

#include <nlohmann/json.hpp>

namespace {

JString InfoFilePath(const JString& folder)
{
    return folder + "/info.json";
}

} // namespace

void Device::Import(const FoundDeviceInfo& info)
{
    ID = info.ID;
    Model = info.Model;
    DisplayModel = info.DisplayModel;
    // Version and Channels are read through their *Copy accessors by threads that do not hold
    // Mutex, so they are stored under RecordMutex.
    StoreRecord(Version, info.Version);
    Address = info.Address;
    Port = info.Port;
    StoreRecord(Channels, info.Channels);
    SupportPlayBack = info.SupportPlayBack;
}

void Device::MarkRemoved()
{
    std::lock_guard lock(SaveMutex);
    Removed = true;
}

bool Device::Save()
{
    std::lock_guard lock(SaveMutex);
    if (Removed)
        return false;
    JString password;
    // Without SavePassword the file gets an empty password; if sealing fails, nothing is written
    // and the old file stays.
    if (SavePassword && !PasswordProtection::Protect(Password, password))
        return false;
    // Flags are written as 1 or 0, and Load's ReadFlag takes any number, so they read back as the
    // same flags.
    const nlohmann::json file = {
        {"Address", Address.StdString()},
        {"AutoLogin", AutoLogin ? 1 : 0},
        {"Channels", ChannelsCopy()},
        {"DisplayModel", DisplayModel.StdString()},
        {"Model", Model.StdString()},
        {"Name", NameCopy().StdString()},
        {"Password", password.StdString()},
        {"Port", Port},
        {"SavePassword", SavePassword ? 1 : 0},
        {"SupportPlayBack", SupportPlayBack ? 1 : 0},
        {"UserName", UserName.StdString()},
        {"Version", Version.StdString()},
    };
    if (!JDirectory::Create(Folder, true))
        return false;
    return ReplaceFile(InfoFilePath(Folder), DeviceJson::Dump(file));
}

bool Device::Load()
{
    JFile file(InfoFilePath(Folder));
    if (!file.Open(JFile::ReadOnly))
        return false;
    JVector<unsigned char> data;
    if (!file.ReadAll(data))
        return false;
    // With exceptions off, unreadable data parses to a discarded value, which is not an object, so
    // a corrupt file just gives false.
    const nlohmann::json object = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (!object.is_object())
        return false;
    JString password;
    // The || chain stops at the first missing or mistyped key, and fields read before it keep
    // their new values: a file without Port has already replaced Address, Model and Name.
    if (!DeviceJson::ReadText(object, "Address", Address) ||
        !DeviceJson::ReadFlag(object, "AutoLogin", AutoLogin) ||
        !DeviceJson::ReadIntOrFlag(object, "Channels", Channels) ||
        !DeviceJson::ReadText(object, "DisplayModel", DisplayModel) ||
        !DeviceJson::ReadText(object, "Model", Model) || !DeviceJson::ReadText(object, "Name", Name) ||
        !DeviceJson::ReadText(object, "Password", password) ||
        !DeviceJson::ReadIntOrFlag(object, "Port", Port) ||
        !DeviceJson::ReadFlag(object, "SavePassword", SavePassword) ||
        !DeviceJson::ReadFlag(object, "SupportPlayBack", SupportPlayBack) ||
        !DeviceJson::ReadText(object, "UserName", UserName) ||
        !DeviceJson::ReadText(object, "Version", Version))
        return false;
    {
        std::lock_guard lock(Status.Mutex);
        // The status record's copy of the name follows the loaded one, as SetName does.
        Status.DeviceName = Name;
    }
    // NOTE: A sealed password that no longer opens (the key file was lost)
    // keeps the device and asks the user for the password again.
    if (!PasswordProtection::Unprotect(password, Password))
        Password = JString();
    return true;
}
