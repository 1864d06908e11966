/*
 * Tests the per-kind setting objects and the Setting set that holds them, all through files in a
 * test folder. Each object loads its JSON file when built. A missing file gets the defaults
 * written, and an unusable one is first moved to a .bad copy. Save checks a caller's JSON or
 * record before writing it, and only after a good write does it update the in-memory record and
 * emit Changed. Restore goes back to the defaults and emits nothing. The file keeps the caller's
 * JSON exactly as dumped, extra keys included, so tests compare ReadBytes with dump().
 */
#include "SettingFiles.h"

#include <app/VirtualDevice/Setting.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace VirtualDevice;
using json = nlohmann::json;

namespace {

// The defaults as JSON, which is the exact content a freshly written BaseSetting file is expected
// to hold.
json BaseDefaultsJson()
{
    json value;
    BaseSettingData::Defaults().ToJson(value);
    return value;
}

json Parsed(const std::string& text)
{
    // With no callback and exceptions off, bad text gives a discarded value instead of throwing,
    // so a corrupt file fails the comparison rather than the whole test run.
    return json::parse(text, nullptr, false);
}

} // namespace

TEST(Setting, MissingFileGetsTheDefaults)
{
    const std::string folder = TestFolder();
    BaseSetting setting(folder.c_str());
    EXPECT_EQ(ReadBytes(folder + "/BaseSetting"), BaseDefaultsJson().dump());
    EXPECT_EQ(setting.Record().KeyRecordStart, "###");
    // A missing file does not count as unusable, so nothing is set aside.
    EXPECT_FALSE(std::filesystem::exists(folder + "/BaseSetting.bad"));
}

TEST(Setting, UnusableFileIsKeptAsideBeforeTheDefaults)
{
    // Each of these counts as unusable: an empty file, an object lacking every key, a cut-off
    // object and a value that is not an object.
    const char* contents[] = {"", "{}", "{\"MinimumRecordTime\":", "[1,2,3]"};
    for (const char* content : contents) {
        const std::string folder = TestFolder();
        // When a .bad file already exists, the copy gets a numbered name, so the old one is
        // removed to keep each case's copy at the plain .bad name.
        std::filesystem::remove(folder + "/BaseSetting.bad");
        WriteBytes(folder + "/BaseSetting", content);
        BaseSetting setting(folder.c_str());
        EXPECT_EQ(ReadBytes(folder + "/BaseSetting.bad"), content);
        EXPECT_EQ(ReadBytes(folder + "/BaseSetting"), BaseDefaultsJson().dump());
        // 60 is the default MaximumRecordTime, which shows the record fell back to the defaults.
        EXPECT_EQ(setting.Record().MaximumRecordTime, 60);
    }
}

TEST(Setting, FurtherKeysLoadAndStayInTheFile)
{
    const std::string folder = TestFolder();
    json value = BaseDefaultsJson();
    // One known key is changed and one unknown key is added: the known one must reach the record
    // and the unknown one must survive loading.
    value["MaximumRecordTime"] = 90;
    value["Unknown"] = "kept";
    WriteBytes(folder + "/BaseSetting", value.dump());
    BaseSetting setting(folder.c_str());
    EXPECT_EQ(setting.Record().MaximumRecordTime, 90);
    // The file is compared as a parsed value, so key order and spacing do not matter; loading did
    // not rewrite away the unknown key.
    EXPECT_EQ(Parsed(ReadBytes(folder + "/BaseSetting")), value);
}

TEST(Setting, SaveKeepsTheCallersJson)
{
    const std::string folder = TestFolder();
    BaseSetting setting(folder.c_str());
    json value = BaseDefaultsJson();
    value["RecyclingSpace"] = false;
    value["SaveMissedCall"] = true;
    // A fractional number where the record holds an integer is accepted and cut toward zero, so
    // -2.9 becomes -2 in the record while the file keeps -2.9.
    value["ReserveSpace"] = -2.9;
    value["Extra"] = {1, 2};
    // It starts true, so the check below proves Save cleared it.
    bool rejected = true;
    ASSERT_TRUE(setting.Save(value, rejected));
    EXPECT_FALSE(rejected);
    const BaseSettingData record = setting.Record();
    EXPECT_EQ(record.RecyclingSpace, 0);
    EXPECT_EQ(record.SaveMissedCall, 1);
    EXPECT_EQ(record.ReserveSpace, -2);
    // The file holds the caller's JSON, with Extra and -2.9 included, not a record written back
    // out.
    EXPECT_EQ(ReadBytes(folder + "/BaseSetting"), value.dump());
}

TEST(Setting, RejectedSaveChangesNeitherFileNorRecord)
{
    const std::string folder = TestFolder();
    BaseSetting setting(folder.c_str());
    const std::string before = ReadBytes(folder + "/BaseSetting");
    json missingKey = BaseDefaultsJson();
    missingKey.erase("KeyRecordStop");
    json wrongType = BaseDefaultsJson();
    wrongType["MinimumRecordTime"] = "5";
    json invalidText = BaseDefaultsJson();
    invalidText["LeadingDigits"] = "9\xff";
    // Each of these is rejected: a missing key, a string where a number belongs, text ending in a
    // byte that is not valid UTF-8, an array and a null value.
    const json cases[] = {missingKey, wrongType, invalidText, json::array(), json()};
    for (const json& value : cases) {
        bool rejected = false;
        EXPECT_FALSE(setting.Save(value, rejected));
        EXPECT_TRUE(rejected);
        EXPECT_EQ(ReadBytes(folder + "/BaseSetting"), before);
        // 1 and the empty string are the defaults, so the record stayed as loaded.
        EXPECT_EQ(setting.Record().MinimumRecordTime, 1);
        EXPECT_EQ(setting.Record().LeadingDigits, "");
    }
}

TEST(Setting, SaveThatCannotWriteIsRejected)
{
    const std::string folder = TestFolder();
    BaseSetting setting(folder.c_str());
    // With the folder removed after loading, every write fails while the record in memory remains.
    std::filesystem::remove_all(folder);
    json value = BaseDefaultsJson();
    value["MinimumRecordTime"] = 5;
    bool rejected = false;
    EXPECT_FALSE(setting.Save(value, rejected));
    EXPECT_TRUE(rejected);
    EXPECT_EQ(setting.Record().MinimumRecordTime, 1);
    // Restore writes the defaults to the file, so it also fails without a folder.
    EXPECT_FALSE(setting.Restore());
}

namespace {

// Saves a changed record, then finds the file's temporary copy blocked by a
// folder (which stops root as well): every later save and restore fails and
// leaves the saved record in memory and in the file.
template <typename Object>
void ExpectUnwritableFileKeepsTheRecord(Object& object, const std::function<void(json&)>& change)
{
    json value;
    // The record type is taken from Record(), so this one helper serves all four setting kinds.
    decltype(object.Record())::Defaults().ToJson(value);
    change(value);
    bool rejected = true;
    ASSERT_TRUE(object.Save(value, rejected));
    const std::string path = object.Path().StdString();
    const std::string file = ReadBytes(path);
    std::filesystem::create_directories(path + ".tmp/inside");

    // Applying the change twice makes the value differ from the saved one, so a write is really
    // needed; MinimumRecordTime goes from 1 to 5 to 9, for example.
    json again = value;
    change(again);
    EXPECT_FALSE(object.Save(again, rejected));
    EXPECT_TRUE(rejected);
    EXPECT_FALSE(object.Restore());
    json kept;
    object.Record().ToJson(kept);
    EXPECT_EQ(kept, value);
    EXPECT_EQ(ReadBytes(path), file);
}

} // namespace

TEST(Setting, EverySaveThatCannotWriteKeepsTheRecord)
{
    const std::string folder = TestFolder();
    BaseSetting base(folder.c_str());
    KeyControlSetting keys(folder.c_str());
    RecordTimingSetting timing(folder.c_str());
    ChannelSetting channel(folder.c_str(), 9);
    int emitted = 0;
    // The count is read right after each call, which relies on DirectConnection running the slot
    // during Save.
    channel.Changed.Connect([&](int) { ++emitted; }, DirectConnection);
    ExpectUnwritableFileKeepsTheRecord(
        base, [](json& value) { value["MinimumRecordTime"] = value["MinimumRecordTime"].get<int>() + 4; });
    ExpectUnwritableFileKeepsTheRecord(
        keys, [](json& value) { value["StopKey"] = value["StopKey"].get<std::string>() + "9"; });
    ExpectUnwritableFileKeepsTheRecord(timing,
                                       [](json& value) { value["Mode"] = value["Mode"].get<int>() + 1; });
    ExpectUnwritableFileKeepsTheRecord(
        channel, [](json& value) { value["RingVoltage"] = value["RingVoltage"].get<int>() - 13; });
    // Only the channel's first save succeeded, so the failed one emitted nothing.
    EXPECT_EQ(emitted, 1);

    // A record given in memory fails the same way.
    ChannelSettingData data = channel.Record();
    data.ChannelName = "Not stored";
    // The overload that takes a record instead of JSON meets the same blocked file.
    EXPECT_FALSE(channel.Save(data));
    EXPECT_EQ(channel.Record().ChannelName, "");
    // RingVoltage still holds the first save: the default 90 minus 13 gives 77.
    EXPECT_EQ(channel.Record().RingVoltage, 90 - 13);
    EXPECT_EQ(emitted, 1);
}

TEST(Setting, ChangedFollowsSavesNotRestores)
{
    const std::string folder = TestFolder();
    BaseSetting base(folder.c_str());
    ChannelSetting channel(folder.c_str(), 7);
    // The channel index is written with two digits, so 7 gives ChannelSetting07.
    EXPECT_EQ(channel.Path(), (folder + "/ChannelSetting07").c_str());
    int baseCount = 0;
    std::vector<int> channels;
    base.Changed.Connect([&] { ++baseCount; }, DirectConnection);
    channel.Changed.Connect([&](int index) { channels.push_back(index); }, DirectConnection);

    // Restore emits nothing, even though it rewrites both files.
    ASSERT_TRUE(base.Restore());
    ASSERT_TRUE(channel.Restore());
    EXPECT_EQ(baseCount, 0);
    EXPECT_TRUE(channels.empty());

    bool rejected = true;
    ASSERT_TRUE(base.Save(BaseDefaultsJson(), rejected));
    json channelJson;
    ChannelSettingData::Defaults().ToJson(channelJson);
    ASSERT_TRUE(channel.Save(channelJson, rejected));
    ChannelSettingData data = ChannelSettingData::Defaults();
    data.ChannelName = "Front desk";
    ASSERT_TRUE(channel.Save(data));
    EXPECT_EQ(baseCount, 1);
    // The JSON save and the record save each emitted the channel index 7, while the base signal
    // carries no argument.
    EXPECT_EQ(channels, (std::vector<int>{7, 7}));
    EXPECT_EQ(channel.Record().ChannelName, "Front desk");
    EXPECT_EQ(Parsed(ReadBytes(folder + "/ChannelSetting07"))["ChannelName"], "Front desk");
}

TEST(Setting, SetCreatesItsFolderAndSixtySevenFiles)
{
    // The two missing folder levels show that building the set creates every folder on the way.
    const std::string base = TestFolder() + "/a/b";
    Setting setting(base.c_str());
    EXPECT_EQ(setting.Folder(), (base + "/Setting").c_str());
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(base + "/Setting")) {
        EXPECT_TRUE(entry.is_regular_file());
        ++files;
    }
    // The set's folder holds only regular files, 67 in all, and channel file names run from 00 to
    // 63.
    EXPECT_EQ(files, 67u);
    EXPECT_TRUE(std::filesystem::exists(base + "/Setting/ChannelSetting00"));
    EXPECT_TRUE(std::filesystem::exists(base + "/Setting/ChannelSetting63"));
    EXPECT_EQ(setting.Channel(63).Channel(), 63);
}

TEST(Setting, SetRestoreWritesEveryDefault)
{
    const std::string base = TestFolder();
    Setting setting(base.c_str());
    bool rejected = true;
    json value = BaseDefaultsJson();
    value["KeyRecordStart"] = "#1";
    ASSERT_TRUE(setting.Base().Save(value, rejected));
    ChannelSettingData data = ChannelSettingData::Defaults();
    data.RingVoltage = 12;
    ASSERT_TRUE(setting.Channel(40).Save(data));

    // This resets every object to its defaults and rewrites every file; its result is not checked
    // here.
    setting.Restore();
    EXPECT_EQ(setting.Base().Record().KeyRecordStart, "###");
    EXPECT_EQ(setting.Channel(40).Record().RingVoltage, 90);
    EXPECT_EQ(ReadBytes(base + "/Setting/BaseSetting"), BaseDefaultsJson().dump());
}

TEST(Setting, SetReloadsWhatWasSaved)
{
    const std::string base = TestFolder();
    {
        Setting setting(base.c_str());
        ChannelSettingData data = ChannelSettingData::Defaults();
        data.AutoReply[3].ReplyTimeSlot[1].FileName = "noon.wav";
        // Leaving the block destroys the set, so the next one must read channel 12 back from its
        // file.
        ASSERT_TRUE(setting.Channel(12).Save(data));
    }
    Setting again(base.c_str());
    EXPECT_EQ(again.Channel(12).Record().AutoReply[3].ReplyTimeSlot[1].FileName, "noon.wav");
    // No .bad copy means the saved file was read back as usable.
    EXPECT_FALSE(std::filesystem::exists(base + "/Setting/ChannelSetting12.bad"));
}
