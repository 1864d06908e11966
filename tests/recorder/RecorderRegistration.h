#pragma once

#include <string>

// Registers the recorder that the fixture folder describes, served on
// 127.0.0.1:port, in the device registry kept under devicesFolder, under
// name unless it is registered already; then saves the login with automatic
// login and the password saved, sealed with the key of this process's
// configuration folder, as the device information page saves it. Empty on
// success, else what went wrong.
std::string RegisterWithLogin(const std::string& fixture, int port, const std::string& devicesFolder,
                              const std::string& name, const std::string& user, const std::string& password);
