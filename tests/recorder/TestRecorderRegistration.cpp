#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/RecorderRegistration.h>
#include <tests/recorder/TestRecorder.h>

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace {

// Registered a second time, the device is loaded with automatic login and
// starts logging in at once, while the login is saved again: ThreadSanitizer
// watches the two. The file then holds the login, its password sealed.
TEST(RecorderRegistration, SavingTheLoginOfADeviceLoggingInIsRaceFree)
{
    RecorderIdentity identity;
    identity.Password = "secret";
    const std::string folder = MakeTestFolder("Registration");
    const std::string fixture = folder + "/Fixture";
    ASSERT_TRUE(WriteDefaultFixture(fixture, identity));
    TestRecorder recorder;
    ASSERT_TRUE(recorder.Start(fixture));
    const std::string devices = folder + "/Devices/";
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(RegisterWithLogin(fixture, recorder.Port(), devices, "Front desk", identity.UserName,
                                    identity.Password),
                  "")
            << run;

    const nlohmann::json info =
        nlohmann::json::parse(std::ifstream(devices + identity.ID + "/info.json"), nullptr, false);
    ASSERT_TRUE(info.is_object());
    EXPECT_EQ(info.value("Name", ""), "Front desk");
    EXPECT_EQ(info.value("UserName", ""), identity.UserName);
    EXPECT_EQ(info.value("AutoLogin", 0), 1);
    EXPECT_EQ(info.value("SavePassword", 0), 1);
    EXPECT_EQ(info.value("Port", 0), int(recorder.Port()));
    EXPECT_TRUE(info.value("Password", "").starts_with("enc1:")) << info.value("Password", "");
}

} // namespace
