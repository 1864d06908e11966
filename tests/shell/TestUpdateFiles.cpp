/*
 * Tests the update file helpers against standard tools. Digests from HexDigest, SHA256Text and
 * SHA256File are compared with fixed values and with sha256sum. DecompressGzip inflates packages
 * made by gzip into a nested target, reads only the first member, and on a bad or oversized
 * package leaves the old target and no ".tmp" file. UpdateFetcher's Get and DownloadFile take a
 * file of exactly their limit from a local HTTPS release server and refuse one byte more.
 */
#include <app/shell/UpdateFetcher.h>
#include <app/shell/UpdateFiles.h>

#include "ReleaseServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {

std::string Sample(size_t size)
{
    // The fixed seed 7 makes each size give the same content on every run.
    std::mt19937 random(7);
    std::string text;
    text.reserve(size);
    while (text.size() < size)
        text += "line " + std::to_string(random() % 1000) + (random() % 3 ? " of text\n" : "\x01\xFF");
    text.resize(size);
    return text;
}

class UpdateFilesTest : public testing::Test
{
protected:
    // The file and its package made by gzip.
    std::string Packaged(const std::string& content)
    {
        ReleaseServer::WriteText(mFolder + "/source", content);
        // gzip -c writes the package to standard output, which the shell redirects into
        // package.gz.
        EXPECT_TRUE(ReleaseServer::Run("gzip -c '" + mFolder + "/source' > '" + mFolder + "/package.gz'"));
        return mFolder + "/package.gz";
    }

    std::string mFolder = MakeTestFolder("update-files");
    std::string mTarget = mFolder + "/out/sub/file";
};

TEST_F(UpdateFilesTest, DigestsMatchSha256sum)
{
    // Output is uppercase hex with two digits per byte, leading zeros kept: 0x00 gives "00" and
    // 0x0F gives "0F".
    EXPECT_EQ(HexDigest(reinterpret_cast<const unsigned char*>("\x00\x0F\xA0\xFF"), 4), "000FA0FF");
    for (size_t size : {size_t(0), size_t(1), size_t(65536), size_t(300000)}) {
        ReleaseServer::WriteText(mFolder + "/hashed", Sample(size));
        EXPECT_EQ(SHA256File((mFolder + "/hashed").c_str()), ReleaseServer::Sha256Sum(mFolder + "/hashed"))
            << size;
    }
    // SHA256Text("abc") is checked against the standard SHA-256 test vector for "abc", in
    // uppercase.
    EXPECT_EQ(SHA256Text("abc"), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    // A missing file yields an empty digest.
    EXPECT_TRUE(SHA256File((mFolder + "/missing").c_str()).IsEmpty());
}

TEST_F(UpdateFilesTest, GzipPackagesInflateToTheirFile)
{
    for (size_t size : {size_t(0), size_t(10), size_t(65536), size_t(1000000)}) {
        const std::string content = Sample(size);
        ASSERT_TRUE(DecompressGzip(Packaged(content).c_str(), mTarget.c_str(), size)) << size;
        EXPECT_EQ(ReleaseServer::ReadText(mTarget), content);
        // After a successful inflate, no ".tmp" file is left beside the target.
        EXPECT_FALSE(std::filesystem::exists(mTarget + ".tmp"));
    }
}

TEST_F(UpdateFilesTest, DataAfterTheFirstMemberIsIgnored)
{
    const std::string package = Packaged("first member\n");
    ReleaseServer::WriteText(mFolder + "/second", "second member\n");
    // The >> appends a second gzip member to the same package.
    ASSERT_TRUE(ReleaseServer::Run("gzip -c '" + mFolder + "/second' >> '" + package + "'"));
    ASSERT_TRUE(DecompressGzip(package.c_str(), mTarget.c_str(), 100));
    EXPECT_EQ(ReleaseServer::ReadText(mTarget), "first member\n");
}

TEST_F(UpdateFilesTest, BadPackagesLeaveTheOldFile)
{
    const std::string content = Sample(200000);
    const std::string package = Packaged(content);
    const std::string whole = ReleaseServer::ReadText(package);
    // "over the limit" is a valid package whose limit is one byte below its inflated size, so the
    // limit counts inflated bytes and an exact fit is allowed.
    struct Case
    {
        const char* name;
        std::string bytes;
        uint64_t limit;
    } cases[] = {
        {"truncated", whole.substr(0, whole.size() / 2), content.size()},
        {"corrupted", whole.substr(0, 20) + std::string(200, 'x') + whole.substr(220), content.size()},
        {"not gzip", content, content.size()},
        {"empty", "", content.size()},
        {"over the limit", whole, content.size() - 1},
    };
    for (const Case& test : cases) {
        // The target is reset to "old" before each case, so each failure is checked against a
        // known prior file.
        ReleaseServer::WriteText(mTarget, "old");
        ReleaseServer::WriteText(mFolder + "/bad.gz", test.bytes);
        EXPECT_FALSE(DecompressGzip((mFolder + "/bad.gz").c_str(), mTarget.c_str(), test.limit)) << test.name;
        EXPECT_EQ(ReleaseServer::ReadText(mTarget), "old") << test.name;
        EXPECT_FALSE(std::filesystem::exists(mTarget + ".tmp")) << test.name;
    }
    // A missing package also fails.
    EXPECT_FALSE(DecompressGzip((mFolder + "/missing.gz").c_str(), mTarget.c_str(), 10));
}

// A file from the update server is taken up to its limit, and one byte more
// is refused, whether it is read or downloaded.
TEST_F(UpdateFilesTest, FetchesStopAtTheirLimit)
{
    ReleaseServer server;
    ASSERT_TRUE(server.Start()) << "the HTTPS release server did not start";
    constexpr uint64_t limit = 100000;
    ReleaseServer::WriteText(server.AppFolder() + "/exact", std::string(limit, 'x'));
    ReleaseServer::WriteText(server.AppFolder() + "/over", std::string(limit + 1, 'x'));
    // Files written to AppFolder() are fetched through this folder URL.
    const std::string folder = server.BaseUrl() + "/Firmware/ParlonApp/";
    UpdateFetcher fetcher;
    const std::optional<std::string> exact = fetcher.Get((folder + "exact").c_str(), 30, limit);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->size(), limit);
    EXPECT_FALSE(fetcher.Get((folder + "over").c_str(), 30, limit));
    EXPECT_TRUE(fetcher.DownloadFile((folder + "exact").c_str(), mTarget.c_str(), limit));
    EXPECT_FALSE(fetcher.DownloadFile((folder + "over").c_str(), (mTarget + ".over").c_str(), limit));
    // A refused download leaves no file at its target.
    EXPECT_FALSE(std::filesystem::exists(mTarget + ".over"));
}

} // namespace
