/*
 * Tests how WebServer::HandleRequest splits a request path into segments and routes it by the
 * first one. A registered StubTarget records the segments it is given and either answers or
 * declines; a declined or unmatched path falls back to a file in the working folder. The fixture
 * makes a test folder the working folder and restores the previous one afterwards.
 */
#include <app/VirtualDevice/WebConnection.h>
#include <app/VirtualDevice/WebServer.h>

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace VirtualDevice;
namespace fs = std::filesystem;

// Records each call's segments as strings; when answer is true it answers with an error and
// returns true, which ends routing; when false it writes nothing and returns false, so the server
// falls back to a file.
struct StubTarget final : WebInterface
{
    bool Entry(WebConnection* connection, JVector<WebString>& segments) override
    {
        std::vector<std::string> seen;
        for (const WebString& segment : segments)
            seen.emplace_back(segment.View());
        calls.push_back(seen);
        if (answer)
            connection->ResponseError(11);
        return answer;
    }

    std::vector<std::vector<std::string>> calls;
    bool answer = true;
};

// Files are served from the working folder, so these tests run inside one.
class WebRoutingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        previous = fs::current_path();
        fs::path folder = MakeTestFolder("routing");
        // A file with the same name as the registered key lets tests show that a one-segment path
        // reaches the file, not the target.
        std::ofstream(folder / "Device") << "a file named Device";
        std::ofstream(folder / "page.txt") << "page";
        fs::current_path(folder);
        server.RegisterInterface("Device", &device);
    }
    // Restoring the folder keeps later tests from running inside this test's folder.
    void TearDown() override { fs::current_path(previous); }

    void Route(const std::string& target, WebReply& reply)
    {
        WebRequest request;
        request.method = "GET";
        request.target = target;
        server.HandleRequest(request, reply);
    }

    fs::path previous;
    WebServer server;
    StubTarget device;
};

using Segments = std::vector<std::string>;

TEST_F(WebRoutingTest, RoutesByTheFirstSegment)
{
    // Every form must give the same two segments: leading, doubled and trailing slashes are
    // dropped, the query is cut off even when it holds a slash, and no leading slash is needed.
    for (const char* target :
         {"/Device/Login", "//Device///Login/", "/Device/Login?ID=x/y", "Device/Login"}) {
        SCOPED_TRACE(target);
        device.calls.clear();
        WebReply reply;
        Route(target, reply);
        ASSERT_EQ(device.calls.size(), 1u);
        EXPECT_EQ(device.calls[0], (Segments{"Device", "Login"}));
        EXPECT_EQ(reply.status, 500);
        EXPECT_EQ(reply.body, R"({"Error":["Not logged in", "未登录", "未登錄"]})");
    }
    WebReply reply;
    Route("/Device/a/b/c", reply);
    EXPECT_EQ(device.calls.back(), (Segments{"Device", "a", "b", "c"}));
}

TEST_F(WebRoutingTest, WhatNoTargetAnswersIsAFile)
{
    struct Case
    {
        const char* target;
        int status;
        uint64_t size;
    } cases[] = {
        {"/Device", 200, 19}, // one segment: the key "/", which has no target
        {"/page.txt", 200, 4}, {"/", 404, 0}, {"", 404, 0}, {"/Other/page.txt", 404, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        WebReply reply;
        Route(c.target, reply);
        EXPECT_EQ(reply.status, c.status);
        if (c.status == 200) {
            EXPECT_EQ(reply.fileSize, c.size);
        }
    }
    EXPECT_TRUE(device.calls.empty());

    // A declining target lets routing go on to the file "Device/page.txt", which does not exist.
    device.answer = false;
    WebReply declined;
    Route("/Device/page.txt", declined);
    EXPECT_EQ(device.calls.size(), 1u);
    EXPECT_EQ(declined.status, 404); // the file path is the whole request path
}

TEST_F(WebRoutingTest, OneSegmentPathsGoToTheSlashTarget)
{
    StubTarget slash;
    server.RegisterInterface("/", &slash);
    WebReply reply;
    Route("/page.txt", reply);
    ASSERT_EQ(slash.calls.size(), 1u);
    EXPECT_EQ(slash.calls[0], (Segments{"page.txt"}));
}

TEST_F(WebRoutingTest, AKeyKeepsItsFirstTarget)
{
    StubTarget second;
    // The second registration under "Device" is ignored.
    server.RegisterInterface("Device", &second);
    WebReply reply;
    Route("/Device/Login", reply);
    EXPECT_EQ(device.calls.size(), 1u);
    EXPECT_TRUE(second.calls.empty());
}
