#pragma once

#include <string>

// Who the recorder of a fresh fixture is, and its one administrator.
struct RecorderIdentity
{
    // 20 characters; the E names a model the device client supports.
    std::string ID = "ETESTRECORDER0000001";
    std::string Model = "TestRecorder";
    std::string DisplayModel = "Test Recorder";
    std::string Version = "1.0.0";
    int Channels = 4;
    std::string UserName = "admin";
    // Stored only as its digest.
    std::string Password;
};

// Writes a complete fixture into the folder: the identity, every channel on
// hook, the administrator, every settings group and 64 channel settings.
[[nodiscard]] bool WriteDefaultFixture(const std::string& folder, const RecorderIdentity& identity);
