#include "DemoProgram.h"
#include "pages/HostLines.h"
#include "recorder/RecorderFaults.h"
#include "recorder/RecorderIndexFile.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The record page on a private X server, driven with real input against the
// page host's test recorder: "One week", Query, every record checked from
// the check column's header, then Download from a row's menu, after which
// the download page comes forward and fills. The folder chooser is the
// dialog layer's scripted stand-in in the host. Screenshots of each step.
namespace {

namespace fs = std::filesystem;

struct Recording
{
    std::string audio;
    std::string phoneNumber;
    int type = 0;
};

// The fixture's recordings from the day on (yyyymmdd), keyed by the start of
// the file name a download gets: yyyymmddhhmmss-CHnn.
std::map<std::string, Recording> RecordingsSince(const std::string& fixture, int firstDay)
{
    std::map<std::string, Recording> recordings;
    for (const auto& month : fs::directory_iterator(fixture + "/RecordFiles")) {
        for (const auto& day : fs::directory_iterator(month.path())) {
            const int yymm = std::stoi(month.path().filename().string());
            const int dd = std::stoi(day.path().filename().string());
            const int date = (2000 + yymm / 100) * 10000 + yymm % 100 * 100 + dd;
            for (int channel = 1; date >= firstDay && channel <= 64; ++channel) {
                auto slots = RecorderIndexFile::ReadDay(fixture, 2000 + yymm / 100, yymm % 100, dd, channel);
                for (const auto& [number, slot] : slots.value_or(RecorderIndexFile::Slots{})) {
                    char key[32];
                    std::snprintf(key, sizeof key, "%04d%02d%02d%02d%02d%02d-CH%02d", slot.Year, slot.Month,
                                  slot.Day, slot.Hour, slot.Minute, slot.Second, channel);
                    recordings[key] = {fixture + "/" + RecorderIndexFile::AudioPath(slot, channel),
                                       slot.PhoneNumber, slot.Type};
                }
            }
        }
    }
    return recordings;
}

// yyyymmdd of the local date a week (604800 s) before now, as date(1) says.
int WeekBegin()
{
    std::string text;
    const time_t weekAgo = time(nullptr) - 604800;
    if (XvfbSession::Run({"date", "-d", "@" + std::to_string(weekAgo), "+%Y%m%d"}, &text) != 0)
        return 0;
    return std::stoi(text);
}

std::string Shifted(const std::string& value, int by)
{
    return std::to_string(std::stoi(value) + by);
}

class RecordPageXvfb : public testing::Test
{
protected:
    // A click, once the host has handled it.
    void Click(const std::pair<std::string, std::string>& at)
    {
        const std::string spot = at.first + "," + at.second;
        ASSERT_EQ(x.XDoTool({"mousemove", "--sync", at.first, at.second, "click", "1"}), 0);
        ASSERT_TRUE(lines->Handled(1)) << "the click at " << spot << " was not handled";
    }

    // Download from the menu of the first row. A left press first selects
    // the row (the start-time column, not the check column) and gives the
    // window the pointer; then the menu, pictured with Download lit, and with
    // an edge of the skin's border colour over the white grid, where no
    // shadow is drawn.
    void ClickDownload(ChildProcess& host, const DemoPositions& positions, const std::string& picture)
    {
        const auto [rowX, rowY] = positions.at("Row0");
        Click({rowX, rowY});
        ASSERT_EQ(x.XDoTool({"mousedown", "3"}), 0);
        ASSERT_EQ(x.XDoTool({"mouseup", "3"}), 0);
        // The menu opens at the cursor: 5 pixels of margin, then rows of 20;
        // Download is the third.
        const std::pair<std::string, std::string> download{Shifted(rowX, 30), Shifted(rowY, 55)};
        ASSERT_TRUE(lines->Handled(1));
        ASSERT_TRUE(WaitForWindowCornerAt(host, rowX, rowY)) << "no menu at the pointer";
        ASSERT_EQ(x.XDoTool({"mousemove", "--sync", download.first, download.second}), 0);
        Screenshot(picture, false);
        JImage screen;
        ASSERT_TRUE(screen.Load(JString(ScreenshotPath(picture).c_str())));
        const int left = std::stoi(rowX), top = std::stoi(rowY);
        for (auto [edgeX, edgeY] :
             {std::pair{left, top + 10}, std::pair{left, top + 40}, std::pair{left + 60, top}})
            EXPECT_EQ(ScreenPixel(screen, edgeX, edgeY), 0xE6E6E6u) << edgeX << ", " << edgeY;
        EXPECT_EQ(ScreenPixel(screen, left + 1, top + 10), 0xFFFFFFu);
        Click(download);
    }

    // A picture of the screen at rest with the pointer off the page, so that
    // it shows the page as it is.
    void Screenshot(const std::string& name, bool movePointer = true)
    {
        if (movePointer) {
            ASSERT_EQ(x.XDoTool({"mousemove", "--sync", "1010", "590"}), 0);
        }
        ASSERT_TRUE(SaveSettledScreenshot(x, name)) << name;
    }

    XvfbSession x;
    std::unique_ptr<HostLines> lines;
};

TEST_F(RecordPageXvfb, OneWeekQueryThenDownloadTheCheckedRecords)
{
    if (std::string missing = XvfbSession::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    ASSERT_TRUE(x.Start(1024, 600));
    const std::string folder = MakeTestFolder("RecordPageXvfb");
    ChildProcess host({PAGE_HOST, "RecordPage", folder});
    ASSERT_TRUE(host.IsRunning());
    DemoPositions positions;
    ASSERT_TRUE(ReadUntilReady(host, positions));
    lines = std::make_unique<HostLines>(host);
    const int firstDay = WeekBegin();
    ASSERT_NE(firstDay, 0);
    const std::string fixture = folder + "/ERECORDPAGEHOST00001";
    const std::map<std::string, Recording> week = RecordingsSince(fixture, firstDay);
    // Recordings five days ago and today, none from nine days ago.
    ASSERT_EQ(week.size(), RecordingsSince(fixture, 0).size() * 2 / 3);

    Click(positions.at("OneWeek"));
    Screenshot("RecordPageOneWeek");
    Click(positions.at("Query"));
    EXPECT_EQ(lines->Next("rows "), "rows " + std::to_string(week.size()));
    Screenshot("RecordPageQueried");
    Click(positions.at("CheckAll"));
    Screenshot("RecordPageChecked");

    ClickDownload(host, positions, "RecordPageMenu");
    EXPECT_EQ(lines->Next("chooser "), "chooser Select the download folder");

    // Every checked record but those of type 2, each equal to its recording.
    size_t expected = 0;
    for (const auto& [key, recording] : week)
        expected += recording.type != 2;
    ASSERT_GT(expected, 0u);
    // Each has ended, and the download page lists every one, in whichever
    // order the host saw the two.
    std::set<std::string> awaited{"downloaded " + std::to_string(expected) + " failed 0",
                                  "download page rows " + std::to_string(expected)};
    while (!awaited.empty()) {
        const std::string line = lines->Line();
        if (line.empty())
            break;
        if (line.starts_with("downloaded ")) {
            EXPECT_TRUE(awaited.contains(line)) << line;
        }
        awaited.erase(line);
    }
    EXPECT_TRUE(awaited.empty()) << *awaited.begin();
    size_t downloaded = 0;
    for (const auto& file : fs::directory_iterator(folder + "/Downloads")) {
        const std::string name = file.path().filename().string();
        const auto found = week.find(name.substr(0, 19));
        ASSERT_NE(found, week.end()) << name;
        EXPECT_NE(found->second.type, 2) << name;
        EXPECT_TRUE(name.ends_with("-" + found->second.phoneNumber + ".wav")) << name;
        EXPECT_EQ(XvfbSession::Run({"cmp", file.path().string(), found->second.audio}), 0) << name;
        ++downloaded;
    }
    EXPECT_EQ(downloaded, expected);
    Screenshot("RecordPageDownloaded");
}

// The next line of the host that starts so, until one reads exactly want;
// that line, or the last read when the host ends first.
std::string ReadUntilLine(HostLines& lines, const std::string& prefix, const std::string& want)
{
    std::string line;
    do
        line = lines.Next(prefix);
    while (!line.empty() && line != want);
    return line;
}

// Two quick clicks on the Select boxes of neighbouring rows, 25 pixels apart
// and well within the double-click time, tick both rows and play nothing; a
// double-click on one row still plays that row.
TEST_F(RecordPageXvfb, QuickClicksOnNeighbouringBoxesTickBothAndADoubleClickPlays)
{
    if (std::string missing = XvfbSession::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    ASSERT_TRUE(x.Start(1024, 600));
    const std::string folder = MakeTestFolder("RecordPageXvfbDoubleClick");
    ChildProcess host({PAGE_HOST, "RecordPage", folder});
    ASSERT_TRUE(host.IsRunning());
    DemoPositions positions;
    ASSERT_TRUE(ReadUntilReady(host, positions));
    lines = std::make_unique<HostLines>(host);
    Click(positions.at("OneWeek"));
    Click(positions.at("Query"));
    ASSERT_NE(lines->Next("rows "), "rows 0");

    const auto [x0, y0] = positions.at("Check0");
    const auto [x1, y1] = positions.at("Check1");
    ASSERT_EQ(
        x.XDoTool({"mousemove", "--sync", x0, y0, "click", "1", "mousemove", "--sync", x1, y1, "click", "1"}),
        0);
    EXPECT_EQ(ReadUntilLine(*lines, "ticked ", "ticked 0,1"), "ticked 0,1");
    Screenshot("RecordPageNeighbouringBoxesTicked");

    // The first row played is the one double-clicked: the two clicks above
    // played nothing.
    ASSERT_TRUE(lines->Handled(2));
    const auto [x2, y2] = positions.at("Row2");
    ASSERT_EQ(x.XDoTool({"mousemove", "--sync", x2, y2, "click", "--repeat", "2", "--delay", "80", "1"}), 0);
    EXPECT_EQ(lines->Next("playing "), "playing 2");
    Screenshot("RecordPageDoubleClickPlays");
}

std::vector<std::string> Split(const std::string& list)
{
    std::vector<std::string> items;
    std::istringstream stream(list);
    for (std::string item; std::getline(stream, item, ',');)
        items.push_back(item);
    return items;
}

// Two records ticked, then Download; while the folder chooser is open a
// second Download and a narrower query: no second chooser, and once the
// folder is chosen exactly the two ticked records are saved.
TEST_F(RecordPageXvfb, TheChooserSavesTheRecordsTickedBeforeIt)
{
    if (std::string missing = XvfbSession::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    ASSERT_TRUE(x.Start(1024, 600));
    const std::string folder = MakeTestFolder("RecordPageXvfbHeldChooser");
    ChildProcess host({PAGE_HOST, "RecordPageHeldChooser", folder});
    ASSERT_TRUE(host.IsRunning());
    DemoPositions positions;
    ASSERT_TRUE(ReadUntilReady(host, positions));
    lines = std::make_unique<HostLines>(host);
    const std::map<std::string, Recording> week = RecordingsSince(folder + "/ERECORDPAGEHOST00001", WeekBegin());
    Click(positions.at("OneWeek"));
    Click(positions.at("Query"));
    ASSERT_EQ(lines->Next("rows "), "rows " + std::to_string(week.size()));
    Click(positions.at("Check0"));
    Click(positions.at("Check1"));
    std::string files;
    while (Split(files).size() < 2) {
        files = lines->Next("ticked files ");
        ASSERT_FALSE(files.empty());
        files = files.substr(13);
    }
    std::set<std::string> expected;
    for (const std::string& name : Split(files)) {
        ASSERT_TRUE(week.contains(name.substr(0, 19))) << name;
        if (week.at(name.substr(0, 19)).type != 2)
            expected.insert(name);
    }
    ASSERT_FALSE(expected.empty());
    // A number of a record not ticked narrows the list to records never
    // ticked.
    std::string number;
    for (const auto& [key, recording] : week) {
        if (files.find(key) == std::string::npos && !recording.phoneNumber.empty())
            number = recording.phoneNumber;
    }
    ASSERT_FALSE(number.empty());

    ClickDownload(host, positions, "RecordPageHeldChooserMenu");
    ASSERT_EQ(lines->Next("chooser "), "chooser Select the download folder");
    ClickDownload(host, positions, "RecordPageHeldChooserSecondMenu");
    Click(positions.at("PhoneNumberCheck"));
    Click(positions.at("PhoneNumberBox"));
    ASSERT_EQ(x.XDoTool({"type", "--delay", "50", number}), 0);
    ASSERT_TRUE(lines->Handled(int(number.size())));
    Click(positions.at("Query"));
    int choosers = 0;
    std::string rows;
    for (std::string line = lines->Line(); !line.empty(); line = lines->Line()) {
        choosers += line.starts_with("chooser ");
        if (line.starts_with("rows ")) {
            rows = line;
            break;
        }
    }
    EXPECT_EQ(choosers, 0) << "a second chooser";
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(std::stoul(rows.substr(5)), week.size());
    Screenshot("RecordPageHeldChooserNarrowed");

    std::ofstream(folder + "/release") << "";
    EXPECT_EQ(lines->Next("downloaded "), "downloaded " + std::to_string(expected.size()) + " failed 0");
    std::set<std::string> saved;
    for (const auto& file : fs::directory_iterator(folder + "/Downloads"))
        saved.insert(file.path().filename().string());
    EXPECT_EQ(saved, expected);
    Screenshot("RecordPageHeldChooserSaved");
}

} // namespace

// A query whose index files the recorder never answers: after a moment the
// wait window offers Cancel, and Esc, pressed over it, ends the query at
// once; the page says it was cancelled, and the next query, answered again,
// lists the week's records.
TEST_F(RecordPageXvfb, EscCancelsAStalledQueryAndTheNextQueryAnswers)
{
    if (std::string missing = XvfbSession::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    ASSERT_TRUE(x.Start(1024, 600));
    const std::string folder = MakeTestFolder("RecordPageXvfbCancel");
    ChildProcess host({PAGE_HOST, "RecordPage", folder});
    ASSERT_TRUE(host.IsRunning());
    DemoPositions positions;
    ASSERT_TRUE(ReadUntilReady(host, positions));
    lines = std::make_unique<HostLines>(host);
    const std::string fixture = folder + "/ERECORDPAGEHOST00001";
    const std::string faults = fixture + "/" + RecorderFaults::FixtureFile;
    std::ofstream(faults) << R"({"RecordFiles": "stall"})";

    Click(positions.at("OneWeek"));
    Click(positions.at("Query"));
    std::istringstream cancel(lines->Next("at Cancel "));
    std::string word, name, cancelX, cancelY;
    ASSERT_TRUE(cancel >> word >> name >> cancelX >> cancelY) << "no Cancel offered";
    ASSERT_EQ(x.XDoTool({"mousemove", "--sync", cancelX, cancelY}), 0);
    // The wait window turns its wheel: the screen never rests.
    ASSERT_TRUE(x.SaveScreenshot(ScreenshotPath("RecordPageCancelOffered")));
    const auto pressed = std::chrono::steady_clock::now();
    ASSERT_EQ(x.XDoTool({"key", "Escape"}), 0);
    EXPECT_EQ(lines->Next("tip "), "tip Operation cancelled");
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
    std::printf("Esc to the cancelled tip: %.3f s\n", took);
    ASSERT_TRUE(lines->Handled(1));
    EXPECT_LT(took, 1.0);
    Screenshot("RecordPageCancelled");

    std::filesystem::remove(faults);
    const size_t week = RecordingsSince(fixture, WeekBegin()).size();
    Click(positions.at("Query"));
    EXPECT_EQ(lines->Next("rows "), "rows " + std::to_string(week));
    Screenshot("RecordPageAnsweredAfterCancel");
}
