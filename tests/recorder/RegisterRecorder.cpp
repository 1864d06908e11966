// RegisterRecorder FIXTURE PORT DATA_HOME CONFIG_HOME NAME: registers the
// recorder that FIXTURE describes, served on 127.0.0.1:PORT, with ParlonApp
// whose data and configuration folders (XDG_DATA_HOME, XDG_CONFIG_HOME) are
// given, as the device management page would, under NAME unless it is
// registered already; then saves the login read from the standard input
// ("USER PASSWORD") with automatic login, the password sealed with ParlonApp's
// key, so that the program logs in by itself when it starts.
#include "RecorderRegistration.h"

#include <app/device/PasswordProtection.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "RegisterRecorder: %s\n", message.c_str());
    return 1;
}

bool CopyKey(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, error);
    return !error;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: RegisterRecorder FIXTURE PORT DATA_HOME CONFIG_HOME NAME < login\n");
        return 2;
    }
    const std::string dataHome = argv[3];
    const std::string configHome = argv[4];
    std::string user, password;
    if (!(std::cin >> user >> password))
        return Fail("no \"USER PASSWORD\" on the standard input");

    // The key lives in this program's own configuration folder: it starts as
    // a copy of ParlonApp's and goes back there.
    setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    const fs::path ownKey = PasswordProtection::KeyFilePath().StdString();
    const fs::path programKey = fs::path(configHome) / "ParlonApp" / "DeviceKey";
    if (fs::exists(programKey) && !CopyKey(programKey, ownKey))
        return Fail("cannot read " + programKey.string());

    const std::string failure = RegisterWithLogin(argv[1], std::atoi(argv[2]),
                                                  dataHome + "/ParlonApp/Devices/", argv[5], user, password);
    if (!failure.empty())
        return Fail(failure);
    std::error_code error;
    if (!CopyKey(ownKey, programKey))
        return Fail("cannot write " + programKey.string());
    fs::remove_all(ownKey.parent_path(), error);
    return 0;
}
