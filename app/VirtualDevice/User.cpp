/*
 * Pairs one account's record with its setting file: loading parses the file, saving writes the
 * record back, and deleting removes the file.
 */
#include <app/VirtualDevice/User.h>

#include <corekit/JFile.h>

namespace VirtualDevice {

using json = nlohmann::json;

User::User(const JString& folder, const JString& fileName) : mFile(folder + "/" + fileName)
{
    json record;
    if (mFile.Load(record))
        (void)mData.Parse(record);
}

User::User(const JString& folder, const json& record) : mFile(JString())
{
    if (mData.Parse(record))
        mFile = SettingFile(folder + "/" + mData.UserName);
}

bool User::Save() const
{
    if (!mData.valid)
        return false;
    json record = json::object();
    mData.ToJson(record, true);
    return mFile.Save(record);
}

bool User::Save(json& record, bool& invalid)
{
    UserData parsed;
    // The record is parsed into a local copy and written before any member changes, so a failed
    // parse or write leaves the account as it was.
    invalid = !parsed.Parse(record) || !mFile.Save(record);
    if (invalid)
        return false;
    mData = parsed;
    return true;
}

void User::DeleteUserFile() const
{
    (void)JFile::Remove(mFile.Path());
}

} // namespace VirtualDevice
