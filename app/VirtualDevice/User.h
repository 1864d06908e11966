#pragma once

#include <app/VirtualDevice/SettingFile.h>
#include <app/VirtualDevice/UserData.h>

namespace VirtualDevice {

// One account: its file, named by the user name in the account folder, and
// its record.
class User
{
public:
    // Loads folder + "/" + fileName; an unreadable file or an invalid record
    // leaves the record invalid.
    User(const JString& folder, const JString& fileName);
    // From a record; when it is valid the file is named by its user name.
    User(const JString& folder, const nlohmann::json& record);

    const UserData& Data() const { return mData; }
    const SettingFile& File() const { return mFile; }

    // Writes the record with its password.
    [[nodiscard]] bool Save() const;
    // Replaces the account from a record: parses it, writes it as the
    // account file, then takes its values. invalid tells that either failed.
    [[nodiscard]] bool Save(nlohmann::json& record, bool& invalid);
    void DeleteUserFile() const;

private:
    SettingFile mFile;
    UserData mData;
};

} // namespace VirtualDevice
