/*
 * Keeps the registry of devices: each one lives in a folder under RootFolder named by its ID, is
 * created only for a valid ID of a supported model, and enters Devices only after its file loads
 * or is saved. Devices changes only under DevicesMutex, and the signals, the found list and
 * auto-login are handled after that lock is released. The constructor sets up the scanner from the
 * environment and connects its signals, and Shutdown stops the scanner before the devices.
 */
#include <app/common/DeviceId.h>
#include <app/device/DeviceManager.h>
#include <app/device/WebDevice.h>

#include <corekit/JDirectory.h>
#include <corekit/JFilePath.h>

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace {

// FindModel takes an ID's first character, finds its index here and halves it: '0' and '1' give
// row 0, '7' gives row 3, and from 'K' (index 20) on there is no row, so the result is null.
constexpr std::string_view ModelAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view VirtualPrefix = "VIRTUAL";

// One row per two characters of the alphabet, from its start.
struct ModelRow
{
    const char* Name;
    bool Supported;
};

constexpr ModelRow ModelTable[] = {
    {"VQM3411K", false}, {"VQM3412K", false}, {"VQM3414K", false}, {"VQM3426P", false}, {"VQM52nnP", false},
    {"VQM53nnP", false}, {"VQM54nnP", false}, {"VQM62nnP", true},  {"VQM63nnP", true},  {"VQM64nnP", true},
};

const ModelRow* FindModel(const JString& id)
{
    // Checked before the empty and alphabet tests, so any ID with this prefix gets this supported
    // row whatever follows it.
    static constexpr ModelRow Virtual = {"Virtual", true};
    const std::string& bytes = id.StdString();
    if (bytes.starts_with(VirtualPrefix))
        return &Virtual;
    if (bytes.empty())
        return nullptr;
    const std::size_t position = ModelAlphabet.find(bytes.front());
    if (position == std::string_view::npos || position / 2 >= std::size(ModelTable))
        return nullptr;
    return &ModelTable[position / 2];
}

// PARLON_SCAN_ADDRESSES: comma-separated local IPv4 addresses to scan from
// instead of every adapter's; PARLON_SCAN_PORT: the discovery port.
void ConfineScanner(DeviceScanner& scanner)
{
    if (const char* list = std::getenv("PARLON_SCAN_ADDRESSES")) {
        JVector<JString> addresses;
        for (const JString& address : JString(list).Split(",", JString::SkipEmptyParts)) {
            JString trimmed = JString(address).Replace(" ", "");
            if (!trimmed.IsEmpty())
                addresses.Append(trimmed);
        }
        scanner.SetAddresses(addresses);
    }
    if (const char* text = std::getenv("PARLON_SCAN_PORT")) {
        const std::string_view port(text);
        unsigned value = 0;
        // The whole value must parse and lie in 1-65535: "6066x" stops short of the end and "0" is
        // out of range, and either leaves the scanner's port unchanged.
        auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (error == std::errc() && end == port.data() + port.size() && value >= 1 && value <= 65535)
            scanner.SetPort(uint16_t(value));
    }
}

} // namespace

DeviceManager& DeviceManager::Instance()
{
    static DeviceManager instance(JFilePath::AppDataLocation() + "/Devices/");
    return instance;
}

DeviceManager::DeviceManager(const JString& rootFolder) : RootFolder(rootFolder)
{
    // A missing folder shows up again as a failed save.
    (void)JDirectory::Create(RootFolder, true);
    ConfineScanner(Scanner);
    Scanner.ProgressChanged.Connect(this, &DeviceManager::OnScanProgress);
    Scanner.DeviceFound.Connect(this, &DeviceManager::OnDeviceFound);
}

DeviceManager::~DeviceManager()
{
    Shutdown();
}

JString DeviceManager::ModelName(const JString& id)
{
    const ModelRow* row = FindModel(id);
    return row ? JString(row->Name) : JString();
}

bool DeviceManager::IsSupportedModel(const JString& id)
{
    const ModelRow* row = FindModel(id);
    return row && row->Supported;
}

std::shared_ptr<Device> DeviceManager::CreateDevice(const JString& folder, const JString& id)
{
    if (!DeviceId::IsValid(id) || !IsSupportedModel(id))
        return nullptr;
    return std::make_shared<WebDevice>(folder, id);
}

void DeviceManager::LoadDeviceList()
{
    // Each entry's file name is taken as the ID; one already registered is skipped, and one that
    // CreateDevice refuses is left on disk untouched.
    for (const JFilePath& entry : JDirectory::FileList(RootFolder)) {
        const JString id = entry.FileName().ToString();
        if (FindDevice(id))
            continue;
        const JString path = entry.ToString();
        std::shared_ptr<Device> device = CreateDevice(path, id);
        if (!device)
            continue;
        if (device->Load()) {
            AppendDevice(device);
            continue;
        }
        device.reset();
        (void)JDirectory::Remove(path, true);
    }
}

bool DeviceManager::RegisterDevice(const JString& name, const JString& id)
{
    return Register(name, id, nullptr);
}

bool DeviceManager::RegisterDevice(const JString& name, const FoundDeviceInfo& info)
{
    return Register(name, info.ID, &info);
}

// Both RegisterDevice forms end here, with info null for a bare ID. A duplicate ID or out-of-range
// numbers are refused before any device is created, and the device is appended only after Save
// succeeds, so a failed write leaves the registry unchanged.
bool DeviceManager::Register(const JString& name, const JString& id, const FoundDeviceInfo* info)
{
    if (FindDevice(id))
        return false;
    // A found device whose numbers are out of range was never listed.
    if (info && !info->HasValidNumbers())
        return false;
    std::shared_ptr<Device> device = CreateDevice(RootFolder + id, id);
    if (!device)
        return false;
    device->SetName(name);
    if (info)
        device->Import(*info);
    if (!device->Save())
        return false;
    AppendDevice(device);
    return true;
}

// The lock covers only the push: a slot of these signals that calls FindDevice or Registered on
// this thread would block on the non-recursive DevicesMutex.
void DeviceManager::AppendDevice(const std::shared_ptr<Device>& device)
{
    {
        std::lock_guard lock(DevicesMutex);
        Devices.push_back(device);
    }
    DeviceRegistered(device.get());
    DevicesChanged();
    MarkFound(device->ID, true);
    if (device->AutoLogin) {
        std::lock_guard lock(device->Mutex);
        device->LoginImpl();
    }
}

void DeviceManager::UnregisterDevice(int index)
{
    RemoveDevice(index);
}

// An out-of-range index does nothing and emits nothing. The device is moved out under the lock,
// and a worker that found it earlier keeps it alive while it is stopped, marked removed and its
// folder deleted.
void DeviceManager::RemoveDevice(int index)
{
    std::shared_ptr<Device> device;
    {
        std::lock_guard lock(DevicesMutex);
        if (index < 0 || std::size_t(index) >= Devices.size())
            return;
        device = std::move(Devices[std::size_t(index)]);
        Devices.erase(Devices.begin() + index);
    }
    DeviceUnregistered(index);
    DevicesChanged();
    MarkFound(device->ID, false);
    // A worker may still hold the device: it must not log in on, nor write
    // the folder again once it is gone.
    device->Stop();
    device->MarkRemoved();
    (void)JDirectory::Remove(device->Folder, true);
    device.reset();
}

void DeviceManager::ScanDevice()
{
    if (Scanner.Running())
        return;
    FoundDevices.clear();
    FoundDevicesChanged();
    Scanner.Scan();
}

// Devices is emptied under the lock and the devices are stopped outside it, so FindDevice finds
// none of them while they stop.
void DeviceManager::Shutdown()
{
    Scanner.Stop();
    std::vector<std::shared_ptr<Device>> devices;
    {
        std::lock_guard lock(DevicesMutex);
        devices.swap(Devices);
    }
    // A worker that still holds a device does not keep its thread running.
    for (const auto& device : devices)
        device->Stop();
    devices.clear();
    FoundDevices.clear();
}

std::shared_ptr<Device> DeviceManager::FindDevice(const JString& id) const
{
    std::lock_guard lock(DevicesMutex);
    for (const auto& device : Devices) {
        if (device->ID == id)
            return device;
    }
    return nullptr;
}

// Compares pointers only, so a pointer to a removed, possibly freed device matches nothing and is
// never dereferenced.
std::shared_ptr<Device> DeviceManager::Registered(const Device* device) const
{
    if (device == nullptr)
        return nullptr;
    std::lock_guard lock(DevicesMutex);
    for (const auto& each : Devices) {
        if (each.get() == device)
            return each;
    }
    return nullptr;
}

void DeviceManager::MarkFound(const JString& id, bool registered)
{
    for (const auto& found : FoundDevices) {
        if (found->Info.ID == id) {
            found->Registered = registered;
            FoundDevicesChanged();
            return;
        }
    }
}

void DeviceManager::OnScanProgress(int progress)
{
    ScanProgressChanged(progress);
}

void DeviceManager::OnDeviceFound(const FoundDeviceInfo& info)
{
    FoundDevices.push_back(std::make_unique<FoundDevice>(FoundDevice{info, FindDevice(info.ID) != nullptr}));
    FoundDevicesChanged();
}
