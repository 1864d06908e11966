#pragma once

#include <app/VirtualDevice/DateTime.h>

#include <corekit/JString.h>

namespace VirtualDevice {

// The service's folders: the work folder "ParlonSDK" beside the program's own
// data folder, and the virtual-device folder inside it. Read-only once made.
class Environment
{
public:
    static Environment* Instance();

    const JString& WorkFolder() const { return mWorkFolder; }
    const JString& VirtualDeviceFolder() const { return mVirtualDeviceFolder; }

    // True also when the folder exists already.
    [[nodiscard]] bool CreateWorkDirectory() const;

    // "VIRTUAL" and 13 digits of the local time; equal within one second.
    static JString GenerateVirtualID();
    static JString GenerateVirtualID(const DateTime& time);

    // The work folder for an application-data location: the text up to its
    // last "\\" or "/" (kept), followed by "ParlonSDK".
    static JString WorkFolderFor(const JString& appDataLocation);

private:
    Environment();

    JString mWorkFolder;
    JString mVirtualDeviceFolder;
};

} // namespace VirtualDevice
