/*
 * Drives DeviceScanner against the test recorder's discovery responder on loopback. ScanLog
 * subscribes to ProgressChanged and DeviceFound with DirectConnection, so its handlers run on the
 * scanner's threads and append under one mutex, waking waiters through a condition variable. Tests
 * block on WaitForEnd, which waits for progress 100, or on WaitForFound, both bounded by Watchdog.
 * The cases check progress steps, request texts, which answers are dropped or mended, and
 * behaviour under floods, a repeated Scan and Stop.
 */
#include <app/device/DeviceScanner.h>

#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/TestRecorder.h>

#include "support/TestEnvironment.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Collects what a scanner reports, from its threads.
class ScanLog
{
public:
    explicit ScanLog(DeviceScanner& scanner)
    {
        // DirectConnection runs this lambda on whichever scanner thread emits, hence the lock;
        // both handlers capture this.
        scanner.ProgressChanged.Connect(
            [this](int progress) {
                std::lock_guard lock(mMutex);
                mProgress.push_back(progress);
                // notify_all wakes both kinds of waiter, and each rechecks its own predicate.
                mChanged.notify_all();
            },
            DirectConnection);
        scanner.DeviceFound.Connect(
            [this](const FoundDeviceInfo& info) {
                std::lock_guard lock(mMutex);
                mFound.push_back(info);
                mChanged.notify_all();
            },
            DirectConnection);
    }

    [[nodiscard]] bool WaitForEnd()
    {
        std::unique_lock lock(mMutex);
        // The predicate also covers a 100 recorded before the wait began; the result is false only
        // when Watchdog expires first.
        return mChanged.wait_for(lock, Watchdog,
                                 [&] { return !mProgress.empty() && mProgress.back() == 100; });
    }
    [[nodiscard]] bool WaitForFound(size_t count)
    {
        std::unique_lock lock(mMutex);
        // Uses >= so the wait still succeeds if more devices arrived meanwhile.
        return mChanged.wait_for(lock, Watchdog, [&] { return mFound.size() >= count; });
    }
    std::vector<int> Progress()
    {
        std::lock_guard lock(mMutex);
        // Returns a copy taken under the lock, so callers can read while scanner threads still
        // append.
        return mProgress;
    }
    std::vector<FoundDeviceInfo> Found()
    {
        std::lock_guard lock(mMutex);
        return mFound;
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<int> mProgress;
    std::vector<FoundDeviceInfo> mFound;
};

class DeviceScannerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets its own fixture folder, named after the test.
        mFolder = MakeTestFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(WriteDefaultFixture(mFolder, mIdentity));
        ASSERT_TRUE(mRecorder.Start(mFolder));
        // The scanner is pointed at this responder's port in each test.
        ASSERT_TRUE(mRecorder.StartDiscovery());
    }

    FoundDeviceInfo Recorder() const
    {
        // The expected report for the recorder; the address is loopback because answers arrive
        // over loopback, and the last field matches the SupportPlayBack value (true here, false at
        // the checks below).
        return {mIdentity.ID, mIdentity.Model,  mIdentity.DisplayModel, mIdentity.Version,
                "127.0.0.1",  mRecorder.Port(), mIdentity.Channels,     true};
    }

    RecorderIdentity mIdentity;
    std::string mFolder;
    TestRecorder mRecorder;
};

TEST_F(DeviceScannerTest, LoopbackScanFindsTheRecorderOnce)
{
    DeviceScanner scanner({}, mRecorder.Discovery().Port());
    ScanLog log(scanner);
    scanner.Scan();
    ASSERT_TRUE(log.WaitForEnd());
    // Three passes, each a third: 100/3 = 33, 200/3 = 66, 300/3 = 100.
    EXPECT_EQ(log.Progress(), (std::vector<int>{33, 66, 100}));
    EXPECT_FALSE(scanner.Running());
    ASSERT_EQ(log.Found().size(), 1u);
    EXPECT_EQ(log.Found()[0], Recorder());

    // Later passes list the ID heard in the first, and the recorder keeps quiet.
    auto requests = mRecorder.Discovery().Requests();
    // One request per pass; the device is still reported only once.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0], "Scan");
    EXPECT_EQ(requests[1], "Scan" + mIdentity.ID);
    EXPECT_EQ(requests[2], "Scan" + mIdentity.ID);
}

TEST_F(DeviceScannerTest, AThreadWithoutSocketStillCountsItsPasses)
{
    // 192.0.2.1 (a documentation address) is no local address: binding fails
    // and that thread sends nothing.
    DeviceScanner scanner({"192.0.2.1"}, mRecorder.Discovery().Port());
    ScanLog log(scanner);
    scanner.Scan();
    ASSERT_TRUE(log.WaitForEnd());
    EXPECT_EQ(log.Progress(), (std::vector<int>{16, 33, 50, 66, 83, 100}));
    EXPECT_EQ(log.Found().size(), 1u);
    EXPECT_FALSE(scanner.Running());
}

TEST_F(DeviceScannerTest, AnswersThatAreNotCompleteDevicesAreIgnored)
{
    // Every reply below starts from this complete one and breaks exactly one rule.
    auto complete = [](const std::string& id) {
        return nlohmann::json{{"ID", id},   {"Model", "M"},  {"DisplayModel", "D"},     {"Version", "V"},
                              {"Port", 80}, {"Channels", 8}, {"SupportPlayBack", false}};
    };
    // IDs of 20 characters named after the case.
    auto id = [](std::string text) {
        // resize pads with '_' or cuts to 20: "NO_Model" (8 characters) gains 12 underscores.
        text.resize(20, '_');
        return text;
    };
    // Not JSON, JSON that is not an object, cut-off JSON, IDs of 19 and 21 characters, an ID with
    // slashes and an ID ending in a tab.
    std::vector<std::string> ignored = {"not json",
                                        "[1,2]",
                                        "{\"ID\":",
                                        complete(std::string(19, 'A')).dump(),
                                        complete(std::string(21, 'B')).dump(),
                                        complete("ID/WITH/A/SLASH/20CH").dump(),
                                        complete(std::string(19, 'C') + "\t").dump()};
    // Each reply lacks one required key.
    for (const char* key :
         {"ID", "Model", "DisplayModel", "Version", "Port", "Channels", "SupportPlayBack"}) {
        auto reply = complete(id(std::string("NO_") + key));
        reply.erase(key);
        ignored.push_back(reply.dump());
    }
    // Each reply gives one key a value of the wrong type or range, such as a string port, a port
    // of 2^32 or a fractional channel count.
    for (auto [key, value] :
         std::initializer_list<std::pair<const char*, nlohmann::json>>{{"ID", 12345678901234567890u},
                                                                       {"Port", "80"},
                                                                       {"Port", 4294967296},
                                                                       {"Channels", 1.5},
                                                                       {"SupportPlayBack", "yes"},
                                                                       {"Version", 1}}) {
        auto reply = complete(id(std::string("BAD_") + key));
        reply[key] = value;
        ignored.push_back(reply.dump());
    }
    // An answer is read up to 1023 bytes: one byte more cuts it short.
    auto padded = [&](const std::string& name, size_t size) {
        auto reply = complete(id(name));
        reply["Padding"] = "";
        const size_t bare = reply.dump().size();
        reply["Padding"] = std::string(size - bare, 'p');
        return reply.dump();
    };
    // 1024 bytes is one past the read limit, so the JSON arrives cut off and is dropped.
    ignored.push_back(padded("PADDED_TO_1024", 1024));
    for (auto& reply : ignored)
        mRecorder.Discovery().AddReply(reply);
    // A complete answer whose "Address" names another host, twice.
    auto other = complete(id("ANOTHER_DEVICE"));
    other["Address"] = "10.1.2.3";
    mRecorder.Discovery().AddReply(other.dump());
    // Sent twice but reported once, as the count of three below shows.
    mRecorder.Discovery().AddReply(other.dump());
    // 1023 bytes fits exactly and is accepted.
    mRecorder.Discovery().AddReply(padded("PADDED_TO_1023", 1023));

    DeviceScanner scanner({}, mRecorder.Discovery().Port());
    ScanLog log(scanner);
    scanner.Scan();
    ASSERT_TRUE(log.WaitForEnd());
    auto found = log.Found();
    // Reports come in the order the replies were queued, after the recorder's own.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], Recorder());
    EXPECT_EQ(found[1], (FoundDeviceInfo{id("ANOTHER_DEVICE"), "M", "D", "V", "127.0.0.1", 80, 8, false}));
    EXPECT_EQ(found[2], (FoundDeviceInfo{id("PADDED_TO_1023"), "M", "D", "V", "127.0.0.1", 80, 8, false}));
}

// Ports outside 1 to 65535 and channel counts outside 1 to 64 are not
// listed; texts that are not UTF-8 are mended and long ones cut.
TEST_F(DeviceScannerTest, AnswersWithAbsurdNumbersAreIgnoredAndTextsKeptSane)
{
    // SupportPlayBack is given as the number 1; the EDGES replies below are still listed, while
    // the string "yes" above was rejected.
    auto reply = [](const std::string& id, long long port, long long channels) {
        std::string text = id;
        text.resize(20, '_');
        return nlohmann::json{{"ID", text},   {"Model", "M"},         {"DisplayModel", "D"}, {"Version", "V"},
                              {"Port", port}, {"Channels", channels}, {"SupportPlayBack", 1}};
    };
    // Each value is just outside its range or far beyond it.
    const std::tuple<const char*, long long, long long> absurd[] = {
        {"PORT_NEGATIVE", -1, 8},   {"PORT_ZERO", 0, 8},           {"PORT_65536", 65536, 8},
        {"PORT_HUGE", 65536000, 8}, {"CHANNELS_NEGATIVE", 80, -1}, {"CHANNELS_ZERO", 80, 0},
        {"CHANNELS_65", 80, 65},    {"CHANNELS_HUGE", 80, 65535},
    };
    for (auto [id, port, channels] : absurd)
        mRecorder.Discovery().AddReply(reply(id, port, channels).dump());
    // The range ends themselves, 1 and 65535 for ports and 1 and 64 for channels, are accepted.
    mRecorder.Discovery().AddReply(reply("EDGES_LOW", 1, 1).dump());
    mRecorder.Discovery().AddReply(reply("EDGES_HIGH", 65535, 64).dump());
    // Raw bytes: "M" and a byte that is not UTF-8; a version of 300 characters.
    auto odd = reply("ODD_TEXTS", 80, 8);
    odd["Version"] = std::string(300, '9');
    std::string text = odd.dump();
    // The raw 0xFF byte goes in after dump(), since nlohmann::json throws when dumping a string
    // that is not UTF-8; the pattern with quotes on both sides matches only the Model value, not a
    // key.
    text.replace(text.find("\"M\""), 3, "\"M\xFF\"");
    mRecorder.Discovery().AddReply(text);

    DeviceScanner scanner({}, mRecorder.Discovery().Port());
    ScanLog log(scanner);
    scanner.Scan();
    ASSERT_TRUE(log.WaitForEnd());
    std::vector<std::string> ids;
    for (const FoundDeviceInfo& info : log.Found()) {
        ids.push_back(info.ID.StdString());
        if (info.ID.StdString().starts_with("ODD_TEXTS")) {
            EXPECT_EQ(info.Model.StdString(), "M\uFFFD");
            // The 300-character version is cut to 64.
            EXPECT_EQ(info.Version.StdString(), std::string(64, '9'));
        }
    }
    // Only the recorder and the three valid replies remain, in the order they were queued.
    EXPECT_EQ(ids, (std::vector<std::string>{mIdentity.ID, "EDGES_LOW___________", "EDGES_HIGH__________",
                                             "ODD_TEXTS___________"}));
}

TEST_F(DeviceScannerTest, APeerThatKeepsSendingCannotHoldTheScanOpen)
{
    // In flood mode the recorder keeps sending, yet each pass still ends, so the progress is the
    // usual three steps.
    mRecorder.Discovery().SetFlood(true);
    DeviceScanner scanner({}, mRecorder.Discovery().Port());
    ScanLog log(scanner);
    scanner.Scan();
    ASSERT_TRUE(log.WaitForEnd());
    EXPECT_EQ(log.Progress(), (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(log.Found().size(), 1u);
}

TEST_F(DeviceScannerTest, ScanWhileScanningChangesNothing)
{
    DeviceScanner scanner({}, mRecorder.Discovery().Port());
    ScanLog log(scanner);
    scanner.Scan();
    // The first pass has heard the recorder and listens on.
    ASSERT_TRUE(log.WaitForFound(1));
    EXPECT_TRUE(scanner.Running());
    // This call is ignored: progress, reports and requests below all show a single scan.
    scanner.Scan();
    ASSERT_TRUE(log.WaitForEnd());

    // One scan: its passes counted once, its device reported once, and the
    // later requests still list the device heard in the first.
    EXPECT_EQ(log.Progress(), (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(log.Found().size(), 1u);
    EXPECT_EQ(mRecorder.Discovery().Requests(),
              (std::vector<std::string>{"Scan", "Scan" + mIdentity.ID, "Scan" + mIdentity.ID}));
}

TEST_F(DeviceScannerTest, StopEndsTheScanAndANewOneStartsAfresh)
{
    mRecorder.Discovery().SetFlood(true);
    DeviceScanner scanner({}, mRecorder.Discovery().Port());
    ScanLog log(scanner);
    scanner.Scan();
    EXPECT_TRUE(scanner.Running());
    // Stopped once it has heard the device: the flood holds its first pass
    // open for the pass's time limit.
    ASSERT_TRUE(log.WaitForFound(1));
    scanner.Stop();
    EXPECT_FALSE(scanner.Running());
    // Stop came before any pass ended, so no progress was reported.
    EXPECT_TRUE(log.Progress().empty());
    // Recorded so that the later count shows exactly one new report.
    const size_t heardBeforeStop = log.Found().size();

    mRecorder.Discovery().SetFlood(false);
    scanner.Scan();
    ASSERT_TRUE(log.WaitForEnd());
    EXPECT_EQ(log.Progress(), (std::vector<int>{33, 66, 100}));
    // Afresh: the device is reported again, once, and the stopped scan
    // reported nothing after Stop.
    const std::vector<FoundDeviceInfo> found = log.Found();
    ASSERT_EQ(found.size(), heardBeforeStop + 1);
    EXPECT_EQ(found.back().ID.StdString(), mIdentity.ID);
}

// A pass cut short by its time limit leaves the next one its full window of
// silence: a device that shows up from the second request on, and answers
// 300 ms late, is found.
TEST_F(DeviceScannerTest, EveryPassListensItsFullWindow)
{
    // The flood holds the first pass open until its time limit; if that overrun shortened the next
    // pass, the 300 ms late answer would be missed.
    mRecorder.Discovery().SetFlood(true);
    auto late = nlohmann::json{{"ID", "LATE_DEVICE_________"},
                               {"Model", "M"},
                               {"DisplayModel", "D"},
                               {"Version", "V"},
                               {"Port", 80},
                               {"Channels", 8},
                               {"SupportPlayBack", false}};
    mRecorder.Discovery().AddLateReply(late.dump(), 1, std::chrono::milliseconds(300));
    DeviceScanner scanner({}, mRecorder.Discovery().Port());
    ScanLog log(scanner);
    scanner.Scan();
    ASSERT_TRUE(log.WaitForEnd());
    auto found = log.Found();
    // The recorder and the late device, each once.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].ID, "LATE_DEVICE_________");
}

} // namespace
