/*
 * Tests StaticFiles::Serve against a small tree built once for the suite. The tree has a root
 * holding a text file, a page in a subfolder, a dot file and four symbolic links, plus a secret
 * file beside the root. Every refused target must give a 404 text reply with no file handed over.
 * Every served target must give a file reply with the right status, size and content type.
 */
#include <app/VirtualDevice/StaticFiles.h>

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace VirtualDevice;
namespace fs = std::filesystem;

class StaticFilesTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        fs::path base = MakeTestFolder("static");
        root = (base / "root").string();
        fs::create_directories(base / "root" / "sub");
        Write(base / "secret.txt", "outside");
        Write(base / "root" / "index.txt", "hello");
        Write(base / "root" / "sub" / "page.html", "<p>x</p>");
        Write(base / "root" / ".hidden", "dot");
        // The four links differ in where they point and how: escape leaves the root by a relative
        // path, absolute points outside by an absolute path, inside stays in by a relative path,
        // and absoluteInside stays in by an absolute path.
        fs::create_symlink("../secret.txt", base / "root" / "escape");
        fs::create_symlink(base / "secret.txt", base / "root" / "absolute");
        fs::create_symlink("index.txt", base / "root" / "inside");
        fs::create_symlink(base / "root" / "index.txt", base / "root" / "absoluteInside");
        secret = (base / "secret.txt").string();
    }

    static void Write(const fs::path& path, const char* text) { std::ofstream(path) << text; }

    // Builds a request with only a method and a target, using GET unless told otherwise.
    static void Serve(const std::string& target, WebReply& reply, const char* method = "GET")
    {
        WebRequest request;
        request.method = method;
        request.target = target;
        StaticFiles::Serve(request, root.c_str(), reply);
    }

    static inline std::string root;
    static inline std::string secret;
};

TEST_F(StaticFilesTest, RefusesEverythingOutsideTheRoot)
{
    // The refused targets cover dot segments, even ones that resolve inside the root, and
    // percent-encoded dots and slashes. They also cover dot files, every link except the relative
    // one that stays inside, absolute paths, directories, the root itself, an empty target, an
    // encoded NUL, a cut-off escape and a missing file.
    const std::string escapes[] = {
        "/../secret.txt",
        "/sub/../../secret.txt",
        "/sub/../index.txt",
        "/%2e%2e/secret.txt",
        "/%2E%2E%2Fsecret.txt",
        "/..%2fsecret.txt",
        "/sub%2f..%2f..%2fsecret.txt",
        "/.hidden",
        "/%2ehidden",
        "/./index.txt",
        "/escape",
        "/absolute",
        "/absoluteInside", // an absolute link is refused even where it points inside
        "/" + secret,
        "/%2f" + secret,
        "/sub",
        "/sub/",
        "/",
        "",
        "/index.txt%00.png",
        "/index.txt%",
        "/missing.txt",
    };
    for (const std::string& target : escapes) {
        SCOPED_TRACE(target);
        WebReply reply;
        Serve(target, reply);
        EXPECT_EQ(reply.kind, WebReply::Kind::Text);
        EXPECT_EQ(reply.status, 404);
        // TakeFile must give -1, so no file goes out with a refusal.
        EXPECT_EQ(reply.TakeFile(), -1);
    }
}

TEST_F(StaticFilesTest, ServesRegularFilesWithTypeAndLength)
{
    // A query string is ignored, repeated slashes collapse, an encoded dot in a name is decoded
    // and HEAD is served like GET; the sizes 5 and 8 are the byte counts of hello and <p>x</p>.
    struct Case
    {
        const char* target;
        const char* method;
        uint64_t size;
        const char* type;
    } cases[] = {
        {"/index.txt", "GET", 5, "text/plain; charset=utf-8"},
        {"/index.txt?x=1", "HEAD", 5, "text/plain; charset=utf-8"},
        {"//sub///page.html", "GET", 8, "text/html; charset=utf-8"},
        {"/sub/page%2Ehtml", "GET", 8, "text/html; charset=utf-8"},
        // A link that stays inside, typed by the name asked for.
        {"/inside", "GET", 5, "application/octet-stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        WebReply reply;
        Serve(c.target, reply, c.method);
        EXPECT_EQ(reply.kind, WebReply::Kind::File);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.fileSize, c.size);
        EXPECT_EQ(reply.contentType, c.type);
    }
    // Methods other than GET and HEAD are refused, and the match is case-sensitive, so get fails
    // too.
    for (const char* method : {"POST", "PUT", "DELETE", "get"}) {
        WebReply reply;
        Serve("/index.txt", reply, method);
        EXPECT_EQ(reply.status, 404) << method;
    }
}
