#pragma once

#include <app/VirtualDevice/SettingFile.h>

#include <corekit/JString.h>

#include <nlohmann/json.hpp>

#include <mutex>

namespace VirtualDevice {

// What every setting object shares: its file, its lock and its record. It
// loads its file when built and falls back to the defaults when that fails;
// afterwards the record changes only through a save that validates the new
// JSON first, or through a restore of the defaults. A file that is there but
// unusable is kept aside as ".bad" before the defaults are written over it.
template <typename Data> class SettingObject
{
public:
    SettingObject(const SettingObject&) = delete;
    SettingObject& operator=(const SettingObject&) = delete;
    virtual ~SettingObject() = default;

    // Validates value as the record, stores value itself as the file's content
    // and adopts the record. rejected tells a failure apart from success.
    [[nodiscard]] bool Save(const nlohmann::json& value, bool& rejected)
    {
        std::lock_guard lock(mLock);
        Data parsed;
        rejected = true;
        if (!parsed.Parse(value) || !mFile.Save(value))
            return false;
        rejected = false;
        mRecord = parsed;
        Saved();
        return true;
    }

    // Writes the defaults and adopts them; false leaves the record as it was.
    [[nodiscard]] bool Restore()
    {
        std::lock_guard lock(mLock);
        const Data defaults = Data::Defaults();
        if (!StoreRecord(defaults))
            return false;
        mRecord = defaults;
        return true;
    }

    // A consistent copy of the whole record.
    Data Record() const
    {
        std::lock_guard lock(mLock);
        return mRecord;
    }

    const JString& Path() const { return mFile.Path(); }

protected:
    explicit SettingObject(const JString& path) : mFile(path)
    {
        nlohmann::json value;
        Data loaded;
        if (mFile.Load(value) && loaded.Parse(value)) {
            mRecord = loaded;
            return;
        }
        if (mFile.SetAside())
            (void)Restore();
    }

    // Runs after a successful save from JSON or from a record, with the lock
    // still held.
    virtual void Saved() {}

    [[nodiscard]] bool StoreRecord(const Data& data) const
    {
        nlohmann::json value;
        data.ToJson(value);
        return mFile.Save(value);
    }

    SettingFile mFile;
    mutable std::mutex mLock;
    Data mRecord;
};

} // namespace VirtualDevice
