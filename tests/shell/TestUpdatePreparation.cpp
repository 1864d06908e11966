#include <app/shell/SoftwareUpdateManager.h>

#include "ReleaseServer.h"
#include "UpdateTestTree.h"
#include "support/ChildLimits.h"
#include "support/ChildTest.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

using json = nlohmann::json;

namespace {

class UpdatePreparationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The server must run before the installed tree is written, since every test goes on to
        // publish to it.
        ASSERT_TRUE(mRelease.Start()) << "the HTTPS release server did not start";
        for (auto& [path, content] : mInstalled)
            ReleaseServer::WriteText(mRoot + "/" + path, content);
    }

    // Publishes the manifest, checks and prepares.
    bool Prepare(const json& manifest, const std::string& manifestPath = "List.json", const json& info = {})
    {
        // Publishes, checks and prepares, in the order that the manager needs.
        mRelease.Publish("1.0.0.2", manifest, manifestPath, info);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(mWaiter.Check());
        EXPECT_TRUE(mManager.HasUpdate());
        return mManager.PrepareUpdate();
    }

    // A null deletions value leaves the Delete key out, while json::object(), as passed at 547,
    // adds an empty one.
    json Manifest(const json& files, const json& deletions = json()) const
    {
        json manifest = {{"Schema", 1}, {"Version", "1.0.0.2"}, {"Files", files}};
        if (!deletions.is_null())
            manifest["Delete"] = deletions;
        return manifest;
    }

    // The staging folder is named after the published version.
    std::string Staging() const { return mRoot + "/.update/staging/1.0.0.2"; }

    // a.txt matches the content that most releases here give it, so it is expected to stay out of
    // the plan.
    std::map<std::string, std::string> mInstalled = {
        {"a.txt", "same"}, {"b.bin", "old b"}, {"keep/d.txt", "dddd"}, {"old.txt", "obsolete"}};
    ReleaseServer mRelease;
    std::string mRoot = MakeTestFolder("install-root");
    SoftwareUpdateManager mManager{mRoot.c_str(), 1};
    CheckWaiter mWaiter{mManager};
};

TEST_F(UpdatePreparationTest, StagesExactlyTheChangedFiles)
{
    // A 300000-byte file of one letter.
    const std::string library(300000, 'L');
    json files = mRelease.Package(
        {{"a.txt", "same"}, {"b.bin", "new b content"}, {"lib/c.so", library}, {"keep/d.txt", "DDDD"}},
        "sub/");
    // files[2] is lib/c.so; its backslash path must come out as lib/c.so both in the plan and in
    // the staging folder.
    files[2]["Path"] = "lib\\c.so";
    const auto before = TreeDigests(mRoot);

    // gone\e.txt is not installed, yet it still appears in the plan, as gone/e.txt: deletions are
    // listed as published, after all file lines.
    ASSERT_TRUE(Prepare(Manifest(files, {"old.txt", "gone\\e.txt"}), "sub/List.json"));
    EXPECT_EQ(mManager.LastErrorWord(), "");
    // keep/d.txt differs from the installed file only in letter case, so files are compared by
    // content.
    EXPECT_EQ(mManager.PlanPath(), Staging() + "/UpdatePlan.txt");
    EXPECT_EQ(ReleaseServer::ReadText(Staging() + "/UpdatePlan.txt"),
              "PARLON_UPDATE_V1\nF\tb.bin\nF\tlib/c.so\nF\tkeep/d.txt\nD\told.txt\nD\tgone/e.txt\n");
    EXPECT_EQ(TreeDigests(Staging() + "/files"),
              (std::map<std::string, std::string>{{"b.bin", files[1]["SHA256"]},
                                                  {"keep/d.txt", files[3]["SHA256"]},
                                                  {"lib/c.so", files[2]["SHA256"]}}));
    // The staged manifest is a byte-for-byte copy of the published one.
    EXPECT_EQ(ReleaseServer::ReadText(Staging() + "/List.json"),
              ReleaseServer::ReadText(mRelease.AppFolder() + "/sub/List.json"));
    // One package is staged for each changed file; the unchanged a.txt gets none.
    EXPECT_EQ(TreeDigests(Staging() + "/packages").size(), 3u);
    EXPECT_EQ(TreeDigests(mRoot), before);
}

TEST_F(UpdatePreparationTest, AnUnchangedTreeGivesAOneLinePlan)
{
    // Both files match the installed ones; keep/d.txt and old.txt are absent from the release but
    // are not deleted, because Delete is empty.
    json files = mRelease.Package({{"a.txt", "same"}, {"b.bin", "old b"}}, "");
    ASSERT_TRUE(Prepare(Manifest(files, json::object())));
    EXPECT_EQ(ReleaseServer::ReadText(mManager.PlanPath().Data()), "PARLON_UPDATE_V1\n");
    EXPECT_FALSE(std::filesystem::exists(Staging() + "/packages"));

    // A second preparation of the same version starts from an empty staging folder.
    ReleaseServer::WriteText(Staging() + "/files/stale", "x");
    // This release has no files and no Delete key.
    ASSERT_TRUE(Prepare(Manifest(json::array())));
    EXPECT_FALSE(std::filesystem::exists(Staging() + "/files/stale"));
}

// "Launcher/" is the launcher: it is staged for the hand-over, never named
// in the plan, where the launcher would install over itself.
TEST_F(UpdatePreparationTest, TheLauncherIsKnownByItsNormalisedPath)
{
    json files = mRelease.Package({{"Launcher", "new launcher"}, {"b.bin", "new b"}}, "");
    // A trailing slash does not hide the launcher: it is normalized to Launcher, staged under
    // files/, and left out of the plan.
    files[0]["Path"] = "Launcher/";
    ASSERT_TRUE(Prepare(Manifest(files)));
    EXPECT_EQ(ReleaseServer::ReadText(mManager.PlanPath().Data()), "PARLON_UPDATE_V1\nF\tb.bin\n");
    EXPECT_EQ(ReleaseServer::ReadText(Staging() + "/files/Launcher"), "new launcher");
}

// A staging folder that cannot be made fails the preparation: a file where
// a folder goes stops root as well.
TEST_F(UpdatePreparationTest, AStagingFolderThatCannotBeMadeFails)
{
    // A plain file where the staging folder goes.
    ReleaseServer::WriteText(mRoot + "/.update/staging", "a file");
    const auto before = TreeDigests(mRoot);
    json files = mRelease.Package({{"b.bin", "new b"}}, "");
    EXPECT_FALSE(Prepare(Manifest(files)));
    EXPECT_EQ(mManager.LastErrorWord(), "SoftwareUpdatePrepareFailed");
    // PlanPath stays empty when preparation fails.
    EXPECT_TRUE(mManager.PlanPath().IsEmpty());
    EXPECT_EQ(TreeDigests(mRoot), before);
}

// On a disk that loses the write, whichever file of the staging it is, the
// preparation fails there and says so, stages no plan for the launcher, and
// the installed tree stays as it was.
TEST_F(UpdatePreparationTest, ADiskThatLosesTheWriteStagesNoPlan)
{
    if (RanInChild(FailingSyncs()))
        return;
    mRelease.Publish("1.0.0.2", Manifest(mRelease.Package({{"b.bin", "new b"}}, "")));
    ASSERT_TRUE(mWaiter.Check());
    ASSERT_TRUE(mManager.HasUpdate());
    const auto before = TreeDigests(mRoot);
    struct Case
    {
        const char* Failing;
        const char* Word;
    };
    // A lost write of the manifest or the plan gives SoftwareUpdatePrepareFailed; a lost write of
    // a package or an unpacked file gives SoftwareUpdateDownloadFailed.
    const Case cases[] = {
        {"/List.json", "SoftwareUpdatePrepareFailed"},
        {"/packages/", "SoftwareUpdateDownloadFailed"},
        {"/files/", "SoftwareUpdateDownloadFailed"},
        {"/UpdatePlan.txt", "SoftwareUpdatePrepareFailed"},
    };
    // The same manager prepares again in each case, so every failure must also leave no plan
    // behind for the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Failing);
        ASSERT_TRUE(FailSyncsOf(c.Failing));
        EXPECT_FALSE(mManager.PrepareUpdate());
        EXPECT_EQ(mManager.LastErrorWord(), c.Word);
        EXPECT_TRUE(mManager.PlanPath().IsEmpty());
        EXPECT_FALSE(std::filesystem::exists(Staging() + "/UpdatePlan.txt"));
        EXPECT_EQ(TreeDigests(mRoot), before);
    }
}

TEST_F(UpdatePreparationTest, NothingToPrepareWithoutANewerRelease)
{
    // Without a check there is no update: PrepareUpdate fails and keeps the earlier error word,
    // while LaunchUpdater replaces it.
    mManager.SetLastError("Earlier");
    EXPECT_FALSE(mManager.PrepareUpdate());
    EXPECT_EQ(mManager.LastErrorWord(), "Earlier");
    EXPECT_FALSE(mManager.LaunchUpdater());
    EXPECT_EQ(mManager.LastErrorWord(), "SoftwareUpdateStartFailed");
}

TEST_F(UpdatePreparationTest, BadReleasesFailAndLeaveTheInstalledTree)
{
    // Payloads that do not match the manifest fail with the download word; a bad manifest, version
    // info or path fails with the verify word.
    const std::string verify = "SoftwareUpdateVerifyFailed", download = "SoftwareUpdateDownloadFailed";
    using ManifestChange = std::function<void(json & manifest, json & file)>;
    using InfoChange = std::function<void(json & info)>;
    // Each change is captured by value, so the case table keeps the key and value it was built
    // with.
    auto fileKey = [](const char* key, json value) -> ManifestChange {
        return [=](json&, json& file) { file[key] = value; };
    };
    auto manifestKey = [](const char* key, json value) -> ManifestChange {
        return [=](json& manifest, json&) { manifest[key] = value; };
    };
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    auto lower = [](std::string text) {
        for (char& c : text)
            c = char(tolower(static_cast<unsigned char>(c)));
        return text;
    };
    struct Case
    {
        const char* name;
        ManifestChange manifest;
        InfoChange info;
        std::string word;
    } cases[] = {
        {"size too large",
         [](json&, json& file) { file["Size"] = file["Size"].get<int>() + 1; },
         {},
         download},
        {"size too small",
         [](json&, json& file) { file["Size"] = file["Size"].get<int>() - 1; },
         {},
         download},
        {"file hash", fileKey("SHA256", std::string(64, 'A')), {}, download},
        {"file hash in lower case",
         [&](json&, json& file) { file["SHA256"] = lower(file["SHA256"]); },
         {},
         download},
        {"package hash", fileKey("CompressedSHA256", std::string(64, 'B')), {}, download},
        {"package size", fileKey("CompressedSize", 1), {}, download},
        {"missing package", fileKey("Package", "nothing-here.gz"), {}, download},
        {"redirected package",
         [](json&, json& file) { file["Package"] = "redirect/" + file["Package"].get<std::string>(); },
         {},
         download},
        {"manifest hash in lower case",
         {},
         [&](json& info) { info["ListSHA256"] = lower(info["ListSHA256"]); },
         verify},
        {"manifest size off by one",
         {},
         [](json& info) { info["ListSize"] = info["ListSize"].get<int>() + 1; },
         verify},
        {"redirected manifest", {}, [](json& info) { info["List"] = "redirect/List.json"; }, verify},
        {"unsafe manifest path", {}, [](json& info) { info["List"] = "../ParlonApp/List.json"; }, verify},
        {"no compression", [](json&, json& file) { file.erase("Compression"); }, {}, verify},
        {"zip compression", fileKey("Compression", "zip"), {}, verify},
        {"parent path", fileKey("Path", "..\\x.dll"), {}, verify},
        {"drive path", fileKey("Path", "C:\\x.dll"), {}, verify},
        {"rooted path", fileKey("Path", "\\x.dll"), {}, verify},
        {"line break in path", fileKey("Path", "b.bin\nD\ta.txt"), {}, verify},
        {"unsafe package", fileKey("Package", "../../Version.json"), {}, verify},
        {"negative size", fileKey("Size", -5), {}, verify},
        {"size as text", fileKey("Size", "5"), {}, verify},
        {"missing hash", [](json&, json& file) { file.erase("SHA256"); }, {}, verify},
        {"schema", manifestKey("Schema", 2), {}, verify},
        {"version", manifestKey("Version", "1.0.0.3"), {}, verify},
        {"file not an object", [](json& manifest, json&) { manifest["Files"].push_back(7); }, {}, verify},
        {"manifest not an object", [](json& manifest, json&) { manifest = "text"; }, {}, verify},
        {"deleting the launcher", manifestKey("Delete", {"Launcher"}), {}, verify},
        {"deleting the launcher as a folder", manifestKey("Delete", {"Launcher/"}), {}, verify},
        {"deleting the previous launcher", manifestKey("Delete", {"Launcher.old"}), {}, verify},
        {"deleting the staging folder", manifestKey("Delete", {".update\\staging"}), {}, verify},
        {"a file for the launcher's copy", fileKey("Path", "Launcher.new"), {}, verify},
        {"a file in the staging folder",
         fileKey("Path", ".update/staging/1.0.0.2/UpdatePlan.txt"),
         {},
         verify},
        {"deleting a number", manifestKey("Delete", {"a.txt", 3}), {}, verify},
        {"deleting outside", manifestKey("Delete", {"x/../../a"}), {}, verify},
    };
    // Every case starts from the same packaged files; a.txt is changed here, so both files would
    // be staged if the manifest were accepted.
    const json files = mRelease.Package({{"a.txt", "changed a"}, {"b.bin", "new b"}}, "");
    const auto before = TreeDigests(mRoot);
    for (const Case& test : cases) {
        json manifest = Manifest(files);
        if (test.manifest)
            test.manifest(manifest, manifest["Files"][1]);
        mRelease.Publish("1.0.0.2", manifest);
        // Version.json is read back after publishing, edited and rewritten, so it no longer
        // matches the manifest it describes.
        if (test.info) {
            const std::string infoPath = mRelease.AppFolder() + "/Version.json";
            json info = json::parse(ReleaseServer::ReadText(infoPath));
            test.info(info);
            ReleaseServer::WriteText(infoPath, info.dump());
        }
        // A fresh check is needed in each case so the manager sees the newly published release.
        ASSERT_TRUE(mWaiter.Check());
        ASSERT_TRUE(mManager.HasUpdate());
        EXPECT_FALSE(mManager.PrepareUpdate()) << test.name;
        EXPECT_EQ(mManager.LastErrorWord(), test.word.c_str()) << test.name;
        EXPECT_TRUE(mManager.PlanPath().IsEmpty()) << test.name;
        EXPECT_FALSE(std::filesystem::exists(Staging() + "/UpdatePlan.txt")) << test.name;
        EXPECT_EQ(TreeDigests(mRoot), before) << test.name;
    }
}

} // namespace
