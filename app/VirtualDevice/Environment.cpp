/*
 * Derives the service's folders once from the application-data location and formats time-stamped
 * virtual IDs. Instance hands out one function-local static, built on first use. Its constructor
 * computes the virtual-device folder from mWorkFolder; this works because that member is declared
 * first.
 */
#include <app/VirtualDevice/Environment.h>

#include <corekit/JDirectory.h>
#include <corekit/JFilePath.h>

namespace VirtualDevice {

Environment* Environment::Instance()
{
    static Environment environment;
    return &environment;
}

Environment::Environment()
    : mWorkFolder(WorkFolderFor(JFilePath::AppDataLocation())), mVirtualDeviceFolder(mWorkFolder + "/VirtualDevice")
{
}

JString Environment::WorkFolderFor(const JString& appDataLocation)
{
    const std::string& text = appDataLocation.StdString();
    size_t separator = text.find_last_of("\\/");
    // With no separator the prefix is empty and the result is just "ParlonSDK"; "a/b" gives
    // "a/ParlonSDK", so the work folder sits beside the last path component.
    JString folder(separator == std::string::npos ? std::string() : text.substr(0, separator + 1));
    return folder + "ParlonSDK";
}

bool Environment::CreateWorkDirectory() const
{
    return JDirectory::Create(mWorkFolder, true);
}

JString Environment::GenerateVirtualID()
{
    return GenerateVirtualID(DateTime().Now());
}

JString Environment::GenerateVirtualID(const DateTime& time)
{
    return JString::Format("VIRTUAL%03d%02d%02d%02d%02d%02d", (time.tm_year + 1900) % 1000, time.tm_mon + 1,
                           time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
}

} // namespace VirtualDevice
