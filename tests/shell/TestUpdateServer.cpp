/*
 * Tests whether UpdateServer::Configured takes PARLON_UPDATE_SERVER_URL as naming a server, and
 * what the manager's check does when it does not. ServerAddress sets the variable for one test
 * scope and restores it afterwards.
 */
#include <app/common/UpdateServer.h>
#include <app/shell/SoftwareUpdateManager.h>

#include "UpdateTestTree.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

// Restores the test main's server address when it goes.
class ServerAddress
{
public:
    explicit ServerAddress(const char* url) { setenv("PARLON_UPDATE_SERVER_URL", url, 1); }
    ~ServerAddress() { setenv("PARLON_UPDATE_SERVER_URL", mPrevious.c_str(), 1); }

private:
    // Member initializers run before the constructor body, so the earlier value is read before
    // setenv replaces it.
    std::string mPrevious = std::getenv("PARLON_UPDATE_SERVER_URL");
};

TEST(UpdateServer, AHostUnderTheReservedInvalidDomainIsNoServer)
{
    // Only the host decides: a host ending in the invalid label, in any case and with or without a
    // port, path or trailing dot, is no server, while invalid in a path or as part of a longer
    // label is.
    const std::pair<const char*, bool> cases[] = {
        {"https://update.parlon.invalid", false},
        {"https://update.parlon.invalid/", false},
        {"https://update.parlon.INVALID:8443/base", false},
        {"https://update.parlon.invalid.", false},
        {"https://invalid", false},
        {"https://127.0.0.1:1", true},
        {"https://update.example.com", true},
        {"https://invalid.example.com/x.invalid", true},
        {"https://update.parlon.invalidate.com", true},
    };
    for (auto [url, configured] : cases) {
        ServerAddress address(url);
        EXPECT_EQ(UpdateServer::Configured(), configured) << url;
    }
}

TEST(UpdateServer, WithoutAServerTheCheckFailsAtOnce)
{
    ServerAddress address("https://update.parlon.invalid");
    SoftwareUpdateManager manager(MakeTestFolder("install root").c_str(), getpid());
    CheckWaiter waiter(manager);
    // The check still completes, with SoftwareUpdateCheckFailed and no update.
    ASSERT_TRUE(waiter.Check());
    EXPECT_EQ(manager.LastErrorWord(), "SoftwareUpdateCheckFailed");
    EXPECT_FALSE(manager.HasUpdate());
}

} // namespace
