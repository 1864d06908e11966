/*
 * Exercises a device's maintenance calls against the recorder session fixture: firmware upload in
 * pieces, reading, saving and clearing the running log, reboot, online upgrade and the playback
 * file list. Each test writes the recorder's content as files under mFolder and calls an Impl
 * method of mDevice. It then checks the return value, the requests logged through Requests() and
 * the texts held by Messages(*mDevice).
 */
#include "RecorderSession.h"

#include "support/TestEnvironment.h"

#include <app/common/Language.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

using Texts = std::vector<std::string>;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, because
// the stream iterator then starts at its end.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

std::string RandomBytes(size_t size)
{
    // The fixed seed of 7 makes every call of the same size give the same bytes, so a failure
    // repeats from run to run.
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (auto& byte : bytes)
        byte = char(random());
    return bytes;
}

using WebDeviceMaintenance = RecorderSession;

TEST_F(WebDeviceMaintenance, FirmwareGoesInPiecesThatTheRecorderReassembles)
{
    // 65537 bytes is one full piece of 65536 plus one byte. That makes three requests: uploads at
    // offsets 0 and 65536, then the upgrade GET.
    std::string firmware = RandomBytes(65537);
    std::string path = mFolder + "/upgrade-1.2.img";
    WriteFile(path, firmware);
    ASSERT_TRUE(mDevice->ManualUpgradeImpl(JString(path)));

    auto requests = Requests();
    ASSERT_EQ(requests.size(), 3u);
    std::string token = mDevice->Token.StdString();
    EXPECT_EQ(requests[0].Target, "/Device/UploadFile?Type=0&Offset=0&FileName=firmware.bin&Token=" + token);
    EXPECT_EQ(requests[0].Body.size(), 65536u);
    EXPECT_EQ(requests[1].Target,
              "/Device/UploadFile?Type=0&Offset=65536&FileName=firmware.bin&Token=" + token);
    EXPECT_EQ(requests[1].Body.size(), 1u);
    EXPECT_EQ(requests[2].Method, "GET");
    EXPECT_EQ(requests[2].Target, "/Device/Upgrade?Online=0&Token=" + token);
    // The recorder stores the pieces in Upload/firmware.bin, so matching the original bytes shows
    // that each piece landed at its offset.
    EXPECT_EQ(ReadFile(mFolder + "/Upload/firmware.bin"), firmware);
}

TEST_F(WebDeviceMaintenance, AFileOfExactlyOnePieceGoesInOne)
{
    // Both sizes fit in one piece. After 65536 bytes no empty second upload may follow, so each
    // run expects one upload plus the upgrade.
    for (size_t size : {65535u, 65536u}) {
        SCOPED_TRACE(size);
        mRecorder.ClearRequests();
        std::string firmware = RandomBytes(size);
        std::string path = mFolder + "/piece.img";
        WriteFile(path, firmware);
        ASSERT_TRUE(mDevice->ManualUpgradeImpl(JString(path)));
        auto requests = Requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_NE(requests[0].Target.find("Offset=0&"), std::string::npos);
        EXPECT_EQ(requests[0].Body, firmware);
        EXPECT_EQ(requests[1].Target, "/Device/Upgrade?Online=0&Token=" + mDevice->Token.StdString());
    }
}

TEST_F(WebDeviceMaintenance, RefusedPieceSendsNoUpgrade)
{
    std::string path = mFolder + "/firmware";
    // 3 × 65536 + 10 bytes makes four pieces. The log should end with the refused third piece at
    // offset 2 × 65536 = 131072, and neither the fourth piece nor the upgrade is sent.
    WriteFile(path, RandomBytes(3 * 65536 + 10));
    mRecorder.Delay("UploadFile", std::chrono::milliseconds(0), 2);
    mRecorder.Refuse("UploadFile", {"Disk full", "磁盘满", "磁碟滿"}, 1);
    EXPECT_FALSE(mDevice->ManualUpgradeImpl(JString(path)));
    auto requests = Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[2].Target.find("Offset=131072&"), std::string::npos);
    EXPECT_EQ(Messages(*mDevice), (Texts{"Disk full", "磁盘满", "磁碟滿"}));
}

TEST_F(WebDeviceMaintenance, UnreadableFirmwareSendsNothing)
{
    std::string empty = mFolder + "/empty";
    WriteFile(empty, "");
    // With one language set, one text is expected per failure. An empty file and a missing one
    // give different messages, and neither sends a request.
    Language::Instance()->SetLanguage(Language::SimplifiedChinese);
    EXPECT_FALSE(mDevice->ManualUpgradeImpl(JString(empty)));
    EXPECT_EQ(Messages(*mDevice), Texts{"无法读取固件文件"});
    EXPECT_FALSE(mDevice->ManualUpgradeImpl(JString(mFolder + "/missing")));
    EXPECT_EQ(Messages(*mDevice), Texts{"无法打开固件文件"});
    EXPECT_TRUE(Requests().empty());
}

TEST_F(WebDeviceMaintenance, LogIsReadSavedAndClearedAndTheDeviceRestarted)
{
    std::string log = "boot\nline 2 唐\n";
    WriteFile(mFolder + "/Log.txt", log);
    JString text;
    ASSERT_TRUE(mDevice->GetRunningLogImpl(text));
    EXPECT_EQ(text, JString(log));

    std::string saved = mFolder + "/saved.log";
    ASSERT_TRUE(mDevice->DownloadRunningLogImpl(JString(saved)));
    EXPECT_EQ(ReadFile(saved), log);
    EXPECT_FALSE(std::filesystem::exists(saved + ".tmp"));

    mRecorder.Refuse("Log.txt", {"No", "否", "否"}, 1);
    // A refused download must leave the file already at that path untouched.
    WriteFile(saved, "mine");
    EXPECT_FALSE(mDevice->DownloadRunningLogImpl(JString(saved)));
    EXPECT_EQ(ReadFile(saved), "mine");
    EXPECT_EQ(Messages(*mDevice), (Texts{"No", "否", "否"}));
    Language::Instance()->SetLanguage(Language::SimplifiedChinese);
    EXPECT_FALSE(mDevice->DownloadRunningLogImpl(JString(mFolder + "/no/such/folder/log.txt")));
    EXPECT_EQ(Messages(*mDevice), Texts{"无法保存日志文件"});

    ASSERT_TRUE(mDevice->ClearRunningLogImpl());
    ASSERT_TRUE(mDevice->GetRunningLogImpl(text));
    EXPECT_TRUE(text.IsEmpty());
    ASSERT_TRUE(mDevice->RebootImpl());
    ASSERT_TRUE(mDevice->OnlineUpgradeImpl());

    std::string token = mDevice->Token.StdString();
    Texts targets;
    for (auto& request : Requests())
        targets.push_back(request.Target);
    // Trace: the read, the saved download, the refused download and the download into a missing
    // folder each fetch the log, four fetches in all. The last one shows the log is fetched before
    // the save fails. Then come ClearLog, the read of the now empty log, Reboot and the online
    // upgrade.
    EXPECT_EQ(targets, (Texts{"/Log.txt?Token=" + token, "/Log.txt?Token=" + token, "/Log.txt?Token=" + token,
                              "/Log.txt?Token=" + token, Target("ClearLog"), "/Log.txt?Token=" + token,
                              Target("Reboot"), "/Device/Upgrade?Online=1&Token=" + token}));
}

TEST_F(WebDeviceMaintenance, PlayBackFilesAreListed)
{
    std::filesystem::create_directories(mFolder + "/PlayBack");
    WriteFile(mFolder + "/PlayBack/welcome.wav", "x");
    WriteFile(mFolder + "/PlayBack/busy.wav", "x");
    // The files are expected in name order, not in the order they were written.
    ASSERT_TRUE(mDevice->GetPlayBackFilesImpl());
    ASSERT_EQ(mDevice->PlayBackFiles.Size(), 2);
    EXPECT_EQ(mDevice->PlayBackFiles[0], "busy.wav");
    EXPECT_EQ(mDevice->PlayBackFiles[1], "welcome.wav");

    // One non-string element fails the call and leaves a single entry in the list.
    mRecorder.Answer("GetPlayBackFileList", 200, R"({"List":["a",1,"b"]})", 1);
    EXPECT_FALSE(mDevice->GetPlayBackFilesImpl());
    ASSERT_EQ(mDevice->PlayBackFiles.Size(), 1);
    // A JSON null counts as an empty list and succeeds.
    mRecorder.Answer("GetPlayBackFileList", 200, "null", 1);
    EXPECT_TRUE(mDevice->GetPlayBackFilesImpl());
    EXPECT_TRUE(mDevice->PlayBackFiles.IsEmpty());
}

} // namespace
