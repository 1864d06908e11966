/*
 * Checks that a device ID can name one folder: short printable ASCII without separators or dot
 * names, and for discovered devices exactly twenty bytes.
 */
#include <app/common/DeviceId.h>

namespace DeviceId {

bool IsValid(const JString& id)
{
    const std::string& bytes = id.StdString();
    if (bytes.empty() || bytes.size() > 64 || bytes == "." || bytes == "..")
        return false;
    for (char byte : bytes) {
        if (byte < 0x20 || byte > 0x7E || byte == '/' || byte == '\\')
            return false;
    }
    return true;
}

bool IsValidDiscovered(const JString& id)
{
    return id.ByteCount() == DiscoveredLength && IsValid(id);
}

} // namespace DeviceId
