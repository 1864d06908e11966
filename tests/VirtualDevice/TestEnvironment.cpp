/*
 * Checks where Environment puts its folders: the work folder is derived from the application data
 * path, the single instance uses the real data location, and creating the work directory leaves
 * the VirtualDevice subfolder absent.
 */
#include <app/VirtualDevice/Environment.h>

#include "support/TestEnvironment.h"

#include <corekit/JDirectory.h>
#include <corekit/JFilePath.h>

#include <gtest/gtest.h>

using namespace VirtualDevice;

TEST(Environment, WorkFolderIsBesideTheDataFolder)
{
    struct Case
    {
        const char* appData;
        const char* workFolder;
    } cases[] = {
        {"/home/user/.local/share/ParlonApp", "/home/user/.local/share/ParlonSDK"},
        {"C:/Users/user/AppData/Roaming\\ParlonApp.exe", "C:/Users/user/AppData/Roaming\\ParlonSDK"},
        {"ParlonApp", "ParlonSDK"},
        {"", "ParlonSDK"},
    };
    // WorkFolderFor replaces the last path component after either separator with ParlonSDK and
    // keeps the separator used; with no separator, as in ParlonApp or the empty string, the result
    // is ParlonSDK alone.
    for (const Case& c : cases)
        EXPECT_EQ(Environment::WorkFolderFor(c.appData), c.workFolder) << c.appData;
}

TEST(Environment, FoldersFollowTheApplicationDataLocation)
{
    Environment* environment = Environment::Instance();
    EXPECT_EQ(environment, Environment::Instance());
    JString expected = Environment::WorkFolderFor(JFilePath::AppDataLocation());
    EXPECT_EQ(environment->WorkFolder(), expected);
    EXPECT_EQ(environment->VirtualDeviceFolder(), expected + "/VirtualDevice");
    // The work folder has to start with TestHome(), so every folder created by these tests stays
    // inside the test home.
    EXPECT_EQ(environment->WorkFolder().StdString().rfind(TestHome(), 0), 0u);
}

TEST(Environment, CreatesTheWorkFolderOnce)
{
    Environment* environment = Environment::Instance();
    EXPECT_FALSE(JDirectory::Exists(environment->VirtualDeviceFolder()));
    EXPECT_TRUE(environment->CreateWorkDirectory());
    EXPECT_TRUE(JDirectory::Exists(environment->WorkFolder()));
    // A second call still succeeds when the folder already exists, and neither call creates the
    // VirtualDevice subfolder.
    EXPECT_TRUE(environment->CreateWorkDirectory());
    EXPECT_FALSE(JDirectory::Exists(environment->VirtualDeviceFolder()));
}
