#include "RecorderRegistration.h"

#include "RecorderFixture.h"

#include <app/device/DeviceManager.h>

#include <mutex>

std::string RegisterWithLogin(const std::string& fixture, int port, const std::string& devicesFolder,
                              const std::string& name, const std::string& user, const std::string& password)
{
    const auto identity = RecorderFixture(fixture).Read(RecorderFixture::DeviceFile);
    // A port of 0 or one above 65535 fails here, before the registry is loaded or touched.
    if (!identity || !identity->is_object() || port <= 0 || port > 65535)
        return "no recorder in " + fixture + " or no port";
    DeviceManager registry(JString(devicesFolder.c_str()));
    registry.LoadDeviceList();
    const JString id = identity->value("ID", "").c_str();
    if (!registry.FindDevice(id)) {
        const FoundDeviceInfo info{id,
                                   identity->value("Model", "").c_str(),
                                   identity->value("DisplayModel", "").c_str(),
                                   identity->value("Version", "").c_str(),
                                   "127.0.0.1",
                                   port,
                                   identity->value("Channels", 0),
                                   identity->value("SupportPlayBack", 0) != 0};
        if (!registry.RegisterDevice(JString(name.c_str()), info))
            return "cannot register " + id.StdString();
    }
    // The device is looked up again after registering, so a newly registered device and one
    // already present take the same path from here on.
    const std::shared_ptr<Device> device = registry.FindDevice(id);
    // Starts from a copy of the current settings, so the fields not set below keep their stored
    // values.
    Device::LoginSettings login = device->LoginSettingsCopy();
    login.UserName = user.c_str();
    login.Password = password.c_str();
    login.SavePassword = true;
    login.AutoLogin = true;
    // A device loaded with automatic login is logging in already: its
    // connection thread reads the login, and rewrites what Save reads, under
    // the request mutex.
    std::lock_guard lock(device->Mutex);
    device->SetLoginSettings(login);
    if (!device->Save())
        return "cannot save the login of " + id.StdString();
    return {};
}
