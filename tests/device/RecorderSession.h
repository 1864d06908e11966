#pragma once

#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/RecorderFixture.h>
#include <tests/recorder/TestRecorder.h>

#include <app/device/WebDevice.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A test recorder on loopback with a default fixture, and a WebDevice logged
// in to it: the login of the connection thread (POST Login with the password
// digest) taking the token and the base URL. The request log starts empty.
class RecorderSession : public testing::Test
{
protected:
    void SetUp() override;

    // The requests the recorder received since the login.
    std::vector<RecorderRequest> Requests() const { return mRecorder.Requests(); }
    // "/Device/" + operation + "?Token=" + the device's token.
    std::string Target(const std::string& operation) const;

    RecorderIdentity mIdentity;
    std::string mFolder;
    std::unique_ptr<RecorderFixture> mFixture;
    TestRecorder mRecorder;
    std::unique_ptr<WebDevice> mDevice;
};

// Logs the device in as its connection thread does; false when the device
// refused or did not answer.
[[nodiscard]] bool LogIn(WebDevice& device);

// The texts of the device's operation messages.
std::vector<std::string> Messages(const Device& device);
