// Static files over the web server's sockets: sent whole however large, as
// the client takes them, without holding up anyone else.

#include <app/VirtualDevice/WebServer.h>

#include "WebClient.h"
#include "support/ChildProcess.h"
#include "support/TestEnvironment.h"
#include "support/WaitFor.h"
#include "support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <string>
#include <thread>

using namespace VirtualDevice;
namespace fs = std::filesystem;

// A server of the files in a fresh working folder, which holds "small.txt"
// and "large.bin" of the size given, of random bytes.
class WebServerFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        std::ofstream(folder + "/small.txt") << "small";
        std::mt19937 random(7);
        large.resize(LargeSize);
        for (char& byte : large)
            byte = char(random());
        std::ofstream(folder + "/large.bin", std::ios::binary) << large;
        server.SetListenAddress("127.0.0.1");
        ASSERT_TRUE(server.Listen(0));
    }
    void TearDown() override { server.Disable(); }

    std::string Get(const std::string& path) const
    {
        return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    }

    // Larger than what loopback sockets buffer, so that sending waits on the client.
    static constexpr size_t LargeSize = 24 << 20;
    const std::string folder = MakeTestFolder("www");
    WorkingFolder working{folder};
    std::string large;
    WebServer server;
};

// A client that takes nothing of its answer holds no one up; one that reads
// gets every byte (curl's copy compared by cmp) and keeps its connection.
TEST_F(WebServerFiles, LargeFilesGoOutWholeWithoutHoldingUpOthers)
{
    HttpClient stalled(server.Port());
    stalled.SendRaw(Get("/large.bin"));
    ASSERT_TRUE(PollUntil([&] { return stalled.HasInput(); }));

    HttpClient other(server.Port());
    EXPECT_EQ(other.Request("GET", "/small.txt").body, "small");
    ChildProcess curl({"curl", "-s", "--noproxy", "*", "-o", folder + "/copy.bin", "-w", "%{http_code}\n",
                       "http://127.0.0.1:" + std::to_string(server.Port()) + "/large.bin"});
    EXPECT_EQ(curl.ReadLine(), "200");
    std::string output;
    EXPECT_EQ(ChildProcess({"cmp", folder + "/large.bin", folder + "/copy.bin"}).Wait(output), 0) << output;

    HttpAnswer head = other.Request("HEAD", "/large.bin");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.contentLength, LargeSize);
    EXPECT_TRUE(head.body.empty());
    HttpAnswer whole = other.Request("GET", "/large.bin");
    EXPECT_EQ(whole.contentType, "application/octet-stream");
    EXPECT_TRUE(whole.body == large) << "a body of " << whole.body.size() << " bytes";
    EXPECT_EQ(other.Request("GET", "/small.txt").body, "small");
}

// A file cut short while it is being sent ends its connection: the client
// sees the answer end before its length instead of waiting for the rest.
TEST_F(WebServerFiles, AFileCutShortWhileSentEndsItsConnection)
{
    HttpClient reader(server.Port());
    reader.SendRaw(Get("/large.bin"));
    ASSERT_TRUE(PollUntil([&] { return reader.HasInput(); }));
    fs::resize_file(folder + "/large.bin", 1 << 20);
    EXPECT_TRUE(reader.WaitClosed());
    EXPECT_EQ(HttpClient(server.Port()).Request("GET", "/small.txt").body, "small");
}

// Connections from 8 or from 16 addresses fill every slot, each asking for
// a large file and reading none of it: new clients, each from a new address,
// are served meanwhile, as readers that have stopped make room. Those are
// reset, so that what was sent to them and not read goes at once. The attacks
// run side by side, each against a server of its own that holds 16
// connections, at most 2 from one address.
TEST(WebServerFileFloods, ReadersThatStopLockNoNewClientOut)
{
    const std::string folder = MakeTestFolder("www");
    WorkingFolder working(folder);
    std::ofstream(folder + "/small.txt") << "small";
    // Far more than the sockets between the server and a reader hold.
    std::ofstream(folder + "/large.bin").close();
    fs::resize_file(folder + "/large.bin", 64 << 20);
    auto attack = [](int addresses) {
        SCOPED_TRACE(std::to_string(addresses) + " addresses");
        WebServer attacked;
        attacked.SetListenAddress("127.0.0.1");
        attacked.SetConnectionLimits(16, 2);
        EXPECT_TRUE(attacked.Listen(0));
        std::vector<std::unique_ptr<HttpClient>> readers;
        for (int i = 0; i < 16; ++i) {
            readers.push_back(std::make_unique<HttpClient>(attacked.Port(),
                                                           "127.0.2." + std::to_string(1 + i % addresses)));
            readers.back()->SendRaw("GET /large.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        }
        EXPECT_TRUE(PollUntil([&] {
            return Seen(std::count_if(readers.begin(), readers.end(),
                                      [](auto& reader) { return reader->HasInput(); }),
                        readers.size());
        }));
        for (int i = 1; i <= 4; ++i) {
            const std::string from = "127.1.0." + std::to_string(i);
            EXPECT_EQ(HttpClient(attacked.Port(), from).Request("GET", "/small.txt").body, "small")
                << "a new client from " << from;
            std::this_thread::sleep_for(250ms);
        }
        EXPECT_GE(
            std::count_if(readers.begin(), readers.end(), [](auto& reader) { return reader->WasReset(); }),
            1);
        attacked.Disable();
    };
    auto fromSixteen = std::async(std::launch::async, attack, 16);
    attack(8);
    fromSixteen.get();
}
