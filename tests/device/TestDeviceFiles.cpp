#include "RecorderSession.h"

#include <app/common/Language.h>
#include <app/device/PasswordProtection.h>

#include "support/ChildLimits.h"
#include "support/ChildTest.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using DeviceFiles = RecorderSession;

// Every file the device client rewrites, on a disk that loses the write of
// it: the write fails and says so, and the old file stays as it was. A
// password is not sealed with a key that could not be kept, and the key is
// not kept in part either.
TEST_F(DeviceFiles, AFailedSyncLeavesEachAsItWas)
{
    if (RanInChild(FailingSyncs()))
        return;
    // The old files, written while the disk still keeps what it is given.
    mDevice->SetName("Old name");
    ASSERT_TRUE(mDevice->Save());
    const std::string info = mFolder + "/Client/info.json";
    const std::string log = mFolder + "/saved log.txt";
    WriteText(log, "an older log");

    const std::string key = PasswordProtection::KeyFilePath().StdString();
    struct Case
    {
        const char* Name;
        std::string Path;
        // The file whose syncs fail.
        std::string Failing;
        std::function<bool()> Write;
        // Told beside the result.
        std::vector<std::string> Messages;
    };
    const Case cases[] = {
        {"the device file",
         info,
         info,
         [&] {
             mDevice->SetName("New name");
             return mDevice->Save();
         },
         {}},
        {"the key to seal a password with",
         info,
         key,
         [&] {
             mDevice->SavePassword = true;
             return mDevice->Save();
         },
         {}},
        {"a running log saved",
         log,
         log,
         [&] { return mDevice->DownloadRunningLogImpl(JString(log)); },
         {Language::Instance()->TranslateWord("UnableToSaveLogFile").StdString()}},
    };
    std::vector<std::string> before;
    for (const Case& c : cases)
        before.push_back(ReadText(c.Path));
    ASSERT_FALSE(std::filesystem::exists(key));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(before[i].empty());
        ASSERT_TRUE(FailSyncsOf(c.Failing));
        mDevice->ClearOperationMessages();
        EXPECT_FALSE(c.Write());
        EXPECT_EQ(Messages(*mDevice), c.Messages);
        EXPECT_EQ(ReadText(c.Path), before[i]);
        EXPECT_FALSE(std::filesystem::exists(c.Path + ".tmp"));
    }
    EXPECT_FALSE(std::filesystem::exists(key));
    EXPECT_FALSE(std::filesystem::exists(key + ".tmp"));
}

} // namespace
