/*
 * Runs ParlonApp under a private X server and gives tests the means to drive it and read back what
 * it did. SetUp runs the atlas program once, parses its "at" and "grid" lines into mAtlas and
 * mGrids, starts the test recorder with discovery and writes a stub zenity. StartProgram then
 * launches the program and stores its main window's top-left corner in mLeft and mTop, which turns
 * the window-relative atlas boxes into screen points. Input helpers send xdotool commands, and the
 * waits poll shown windows, screenshots or recorder requests, calling Taken when they succeed.
 * Geometry helpers that add mLeft or mTop, and any wait on mProgram, need StartProgram to have run
 * first.
 */
#include "WalkSession.h"

#include "DemoProgram.h"

#include <tests/recorder/RecorderDemo.h>

#include "support/ProgramEnvironment.h"
#include "support/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// The exact pixel value StartProgram waits for in the main window, compared as 0xRRGGBB, the
// layout InkOf also reads from ScreenPixel.
constexpr uint32_t Accent = 0x52B2FA;
const std::string Program = PARLON_APP;
// The program's folder is everything before the last slash; with no slash, rfind gives npos and
// substr keeps the whole string.
const std::string ProgramFolder = Program.substr(0, Program.rfind('/'));

// An unset variable gives an empty string, so the concatenations below still build; an unset
// XDG_DATA_HOME yields "/ParlonApp/Devices/".
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Reads the whole file as bytes; a file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

void WalkSession::SetUp()
{
    // Skips the whole test, naming the missing tools, rather than failing it.
    if (std::string missing = XvfbSession::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    // A 1280x800 screen; Park's point (5, 795) lies just inside its bottom-left corner.
    ASSERT_TRUE(mX.Start(1280, 800)) << "Xvfb did not start";

    // The atlas lays the windows out offscreen, in a home of its own.
    std::vector<std::string> command = {"env", "-C", ProgramFolder};
    // env -C runs the atlas in the program's folder, where it finds Resources/, with home
    // variables pointing at a fresh test folder.
    for (const std::string& word : EnvironmentWords(HomeVariables(MakeTestFolder("atlas"))))
        command.push_back(word);
    // LeakSanitizer is off for the atlas run; WALK_ATLAS, the atlas executable, is the last word
    // env runs.
    command.insert(command.end(), {"ASAN_OPTIONS=detect_leaks=0", WALK_ATLAS});
    std::string atlas;
    // The atlas's standard output is captured into atlas; it must exit with status 0 within
    // Watchdog milliseconds.
    ASSERT_EQ(XvfbSession::Run(command, &atlas, {}, Watchdog), 0);
    std::istringstream lines(atlas);
    // Each line gives a kind word, then a path. "at" lines fill x, y, width and height in that
    // order, and "grid" lines give the header and row heights, then every remaining number as a
    // column width. Other lines, such as "done", are ignored, and a later line for the same path
    // replaces an earlier one.
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string word, path;
        fields >> word >> path;
        if (word == "at") {
            Box box;
            fields >> box.x >> box.y >> box.width >> box.height;
            mAtlas[path] = box;
        } else if (word == "grid") {
            Grid grid;
            fields >> grid.header >> grid.row;
            for (int width; fields >> width;)
                grid.columns.push_back(width);
            mGrids[path] = grid;
        }
    }
    // Checks that the atlas laid out the main tab control, printing its whole output on failure.
    ASSERT_TRUE(mAtlas.contains("MainWindow/TabControl")) << atlas;

    mIdentity = DemoIdentity();
    mIdentity.Password = "walk-through-secret";
    mFixture = MakeTestFolder("recorder");
    ASSERT_TRUE(WriteDemoFixture(mFixture, mIdentity));
    ASSERT_TRUE(mRecorder.Start(mFixture));
    // mScanPort takes the port discovery reports and is handed to the program in StartProgram.
    ASSERT_TRUE(mRecorder.StartDiscovery(0));
    mScanPort = mRecorder.Discovery().Port();

    // Built from this process's XDG variables; UserFiles scans these two folders.
    mDevicesFolder = Environment("XDG_DATA_HOME") + "/ParlonApp/Devices/";
    mConfigFolder = Environment("XDG_CONFIG_HOME") + "/ParlonApp";
    // zenity stands in for the file dialogs: it logs what it was asked and
    // answers with the path the walk chose; every question gets a yes.
    mStubFolder = MakeTestFolder("stub");
    {
        // The script appends its arguments as one line to asked. A call with --question among its
        // words exits 0 without reading answer; any other call prints the answer file. The spaces
        // around $* let --question match as a whole word even when it comes first or last.
        std::ofstream stub(mStubFolder + "/zenity");
        stub << "#!/bin/sh\nprintf '%s\\n' \"$*\" >>\"" << mStubFolder << "/asked\"\n"
             << "case \" $* \" in *\" --question \"*) exit 0 ;; esac\n"
             << "cat \"" << mStubFolder << "/answer\"\n";
    }
    // owner_all makes the stub executable; StartProgram puts its folder first on PATH, so the
    // program finds it before any other zenity.
    std::filesystem::permissions(mStubFolder + "/zenity", std::filesystem::perms::owner_all);
}

void WalkSession::TearDown()
{
    // Lists every screenshot Shot saved during the test, on one line.
    std::cout << "screenshots:";
    for (const std::string& name : mShotNames)
        std::cout << " " << name;
    std::cout << "\n";
}

std::chrono::milliseconds WalkSession::StartProgram()
{
    const auto start = std::chrono::steady_clock::now();
    // The program variables for the scan port, plus PATH with the stub folder first and the LSan
    // suppressions file, joined by literal concatenation.
    ParlonAppProcess::Environment environment = ProgramVariables(mScanPort);
    environment.insert(environment.end(), {{"PATH", mStubFolder + ":" + Environment("PATH")},
                                           {"LSAN_OPTIONS", "suppressions=" LSAN_SUPPRESSIONS}});
    // The program's standard error goes to a file in a fresh test folder.
    mProgram = std::make_unique<ParlonAppProcess>(Program, environment, MakeTestFolder("program") + "/stderr.txt");
    EXPECT_TRUE(mProgram->IsRunning());
    std::string window;
    // Polls for a window whose title is exactly ParlonApp, and stops early if the program exits,
    // so a crash fails at once and does not wait out the watchdog.
    EXPECT_TRUE(PollUntil([&] {
        window = WindowNamed(mX, "^ParlonApp$");
        return !window.empty() || !mProgram->IsRunning();
    })) << "no main window: "
        << mProgram->Diagnosis();
    // Every main-window atlas box is offset by this corner from here on.
    EXPECT_TRUE(WindowTopLeft(mX, window, mLeft, mTop));
    // The first frame is on screen once the caption shows.
    EXPECT_TRUE(WaitForScreen([&](const JImage& screen) { return ScreenPixel(screen, mLeft + 700, mTop + 40) == Accent; }))
        << mProgram->ErrorOutput();
    // The time measured includes launching the process.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

WalkSession::Box WalkSession::At(const std::string& path) const
{
    auto found = mAtlas.find(path);
    if (found == mAtlas.end()) {
        ADD_FAILURE() << "the atlas names no " << path;
        return {};
    }
    return found->second;
}

const WalkSession::Grid& WalkSession::GridOf(const std::string& path) const
{
    // A static empty grid keeps the returned reference valid after a failure; with no columns,
    // CellBox gives width 0.
    static const Grid none;
    auto found = mGrids.find(path);
    if (found == mGrids.end()) {
        ADD_FAILURE() << "the atlas names no grid " << path;
        return none;
    }
    return found->second;
}

std::pair<int, int> WalkSession::Centre(const std::string& path) const
{
    const Box box = At(path);
    // Integer halves: a box at x 10 with width 101 has its centre at mLeft + 60.
    return {mLeft + box.x + box.width / 2, mTop + box.y + box.height / 2};
}

std::pair<int, int> WalkSession::CentreIn(const std::pair<int, int>& corner, const std::string& path) const
{
    const Box box = At(path);
    return {corner.first + box.x + box.width / 2, corner.second + box.y + box.height / 2};
}

// Columns are summed up to the one asked for. With columns {120, 80}, header 24, row 20 and the
// grid at (8, 50), row 2 column 1 is at x 8+120=128 and y 50+24+40=114, plus mLeft and mTop, sized
// 80x20. A column past the list sums every width and gets width 0.
WalkSession::Box WalkSession::CellBox(const std::string& grid, int row, int column) const
{
    const Box box = At(grid);
    const Grid& layout = GridOf(grid);
    int x = box.x;
    for (int c = 0; c < column && c < int(layout.columns.size()); ++c)
        x += layout.columns[size_t(c)];
    const int width = column < int(layout.columns.size()) ? layout.columns[size_t(column)] : 0;
    return {mLeft + x, mTop + box.y + layout.header + row * layout.row, width, layout.row};
}

std::pair<int, int> WalkSession::Cell(const std::string& grid, int row, int column) const
{
    const Box cell = CellBox(grid, row, column);
    return {cell.x + cell.width / 2, cell.y + cell.height / 2};
}

testing::AssertionResult WalkSession::WaitForWindow(const std::string& name, std::pair<int, int>& corner)
{
    // A window is known only by the atlas width and height, so among windows of equal size the
    // first that ShownWindows lists wins.
    const Box box = At(name);
    return WaitForWindowSized(box.width, box.height, corner);
}

testing::AssertionResult WalkSession::WaitForWindowSized(int width, int height, std::pair<int, int>& corner)
{
    return Taken(PollUntil([&] {
        for (auto& window : ShownWindows(mProgram->Pid()))
            if (window["WIDTH"] == width && window["HEIGHT"] == height) {
                corner = {window["X"], window["Y"]};
                return true;
            }
        return false;
    }));
}

testing::AssertionResult WalkSession::WaitForWindowWhere(const std::function<bool(const Box&)>& wanted,
                                                         Box& found)
{
    return Taken(PollUntil([&] {
        for (auto& window : ShownWindows(mProgram->Pid())) {
            const Box box{window["X"], window["Y"], window["WIDTH"], window["HEIGHT"]};
            if (wanted(box)) {
                found = box;
                return true;
            }
        }
        return false;
    }));
}

// A snapshot taken before an action, so the window that action opens can be told apart.
std::set<int> WalkSession::ShownIds() const
{
    std::set<int> ids;
    for (auto& window : ShownWindows(mProgram->Pid()))
        ids.insert(window["WINDOW"]);
    return ids;
}

testing::AssertionResult WalkSession::WaitForNewWindow(const std::set<int>& before,
                                                       const std::function<bool(Geometry&)>& wanted,
                                                       std::pair<int, int>& corner)
{
    std::string seen;
    auto result = PollUntil([&] {
        // Cleared on each poll, so a failure lists only the last poll's new windows, as
        // WIDTHxHEIGHT+X+Y.
        seen.clear();
        for (auto& window : ShownWindows(mProgram->Pid())) {
            if (before.contains(window["WINDOW"]))
                continue;
            seen += " " + std::to_string(window["WIDTH"]) + "x" + std::to_string(window["HEIGHT"]) + "+" +
                    std::to_string(window["X"]) + "+" + std::to_string(window["Y"]);
            if (wanted(window)) {
                corner = {window["X"], window["Y"]};
                return true;
            }
        }
        return false;
    });
    // Success passes through Taken; failure appends what was seen, or " none".
    return result ? Taken(result) : result << "; windows shown since:" << (seen.empty() ? " none" : seen);
}

testing::AssertionResult WalkSession::WaitForMenuAt(const std::set<int>& before, int x, int y,
                                                    std::pair<int, int>& corner)
{
    // The corner must lie within one pixel of the point on each axis.
    return WaitForNewWindow(
        before, [&](Geometry& window) { return std::abs(window["X"] - x) <= 1 && std::abs(window["Y"] - y) <= 1; },
        corner);
}

testing::AssertionResult WalkSession::OpenDropDown(const Box& combo, std::pair<int, int>& corner)
{
    const std::set<int> before = ShownIds();
    // A nonzero xdotool status is reported as a failure before any waiting.
    if (const int clicked = Click(combo.x + combo.width / 2, combo.y + combo.height / 2); clicked != 0)
        return testing::AssertionFailure() << "xdotool failed: " << clicked;
    // The list lies on one of the box's borders, a pixel or two wide.
    auto onBorder = [](int offset) { return offset >= 0 && offset <= 3; };
    return WaitForNewWindow(
        before,
        [&](Geometry& window) {
            // With the combo at y 100 and height 24, a list at Y 122 is 2 pixels off the bottom
            // edge, so it counts as below. X and width must match the box exactly.
            const bool below = onBorder(combo.y + combo.height - window["Y"]);
            const bool above = onBorder(window["Y"] + window["HEIGHT"] - combo.y);
            return window["X"] == combo.x && window["WIDTH"] == combo.width && (below || above);
        },
        corner);
}

void WalkSession::ChooseFromMenu(const std::pair<int, int>& point, int item)
{
    const std::set<int> before = ShownIds();
    // Button 3 is the right button.
    ASSERT_EQ(Click(point, 3), 0);
    std::pair<int, int> menu;
    ASSERT_TRUE(WaitForMenuAt(before, point.first, point.second, menu)) << "no menu";
    // Aims 40 pixels in and at the middle of the item's row: item 2 is at 5 + 40 + 10 = 55 pixels
    // down.
    ASSERT_EQ(Click(menu.first + 40, menu.second + 5 + 20 * item + 10), 0);
}

testing::AssertionResult WalkSession::WaitForWindowGone(const std::string& name)
{
    const Box box = At(name);
    return WaitForWindowSizedGone(box.width, box.height);
}

testing::AssertionResult WalkSession::WaitForWindowSizedGone(int width, int height)
{
    // Succeeds at once when no window of that size is shown.
    return Taken(PollUntil([&] {
        for (auto& window : ShownWindows(mProgram->Pid()))
            if (window["WIDTH"] == width && window["HEIGHT"] == height)
                return false;
        return true;
    }));
}

testing::AssertionResult WalkSession::Taken(testing::AssertionResult seen)
{
    // Only a wait that saw what it wanted tells the X session its presses were taken.
    if (seen)
        XvfbSession::PressTaken();
    return seen;
}

int WalkSession::MoveTo(int x, int y)
{
    // Skips a move to where the pointer already is; mPointer starts at (-1, -1), so the first move
    // is always sent.
    if (mPointer == std::pair{x, y})
        return 0;
    mPointer = {x, y};
    return mX.XDoTool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
}

int WalkSession::Click(int x, int y, int button)
{
    if (const int moved = MoveTo(x, y); moved != 0)
        return moved;
    const int clicked = mX.XDoTool({"click", std::to_string(button)});
    return clicked;
}

int WalkSession::DoubleClick(const std::pair<int, int>& point)
{
    const auto [x, y] = point;
    if (const int moved = MoveTo(x, y); moved != 0)
        return moved;
    // Two presses of button 1, 80 milliseconds apart.
    const int clicked = mX.XDoTool({"click", "--repeat", "2", "--delay", "80", "1"});
    return clicked;
}

int WalkSession::Type(const std::string& text)
{
    // Sends the text as key presses 30 milliseconds apart.
    return mX.XDoTool({"type", "--delay", "30", text});
}

int WalkSession::Key(const std::string& key)
{
    return mX.XDoTool({"key", key});
}

void WalkSession::Park()
{
    EXPECT_EQ(MoveTo(5, 795), 0);
}

testing::AssertionResult WalkSession::WaitForScreen(const std::function<bool(const JImage&)>& condition)
{
    // Each poll overwrites the same probe file.
    const std::string path = MakeTestFolder("probe") + "/screen.png";
    JImage screen;
    return Taken(PollUntil([&] { return SaveScreenshot(mX, path, screen) && condition(screen); }));
}

JImage WalkSession::Screen()
{
    const std::string path = MakeTestFolder("probe") + "/screen.png";
    JImage screen;
    EXPECT_TRUE(SaveScreenshot(mX, path, screen));
    return screen;
}

void WalkSession::Shot(const std::string& name)
{
    std::string number = std::to_string(++mShots);
    // Pads to two digits: 3 becomes "03", while 12 and 100 stay as they are.
    number.insert(0, number.size() < 2 ? 1 : 0, '0');
    const std::string file = "Walk" + number + name;
    JImage screen;
    EXPECT_TRUE(SaveScreenshot(mX, ScreenshotPath(file), screen));
    mShotNames.push_back(file + ".png");
    std::cout << "screenshot: " << ScreenshotPath(file) << "\n";
}

int WalkSession::Changed(const JImage& before, const JImage& after, const Box& box)
{
    return Changed(before, box, after, box);
}

int WalkSession::Changed(const JImage& first, const Box& inFirst, const JImage& second, const Box& inSecond)
{
    int changed = 0;
    // The loop covers inFirst's width and height; inSecond only supplies where to read in the
    // second image.
    for (int y = 0; y < inFirst.height; ++y)
        for (int x = 0; x < inFirst.width; ++x)
            changed += ScreenPixel(first, inFirst.x + x, inFirst.y + y) !=
                       ScreenPixel(second, inSecond.x + x, inSecond.y + y);
    return changed;
}

int WalkSession::InkOf(const JImage& screen, const Box& box, Hue hue)
{
    int ink = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) {
            const uint32_t pixel = ScreenPixel(screen, x, y);
            const int red = int(pixel >> 16 & 0xFF), green = int(pixel >> 8 & 0xFF), blue = int(pixel & 0xFF);
            const int own = hue == Hue::Red ? red : green;
            const int other = hue == Hue::Red ? green : red;
            // A pixel counts when its own channel exceeds both others by more than 80: red 200,
            // green 100, blue 90 counts as red; red 200, green 130 does not.
            ink += own > other + 80 && own > blue + 80;
        }
    return ink;
}

WalkSession::Box WalkSession::OnScreen(const std::string& path) const
{
    const Box box = At(path);
    return {mLeft + box.x, mTop + box.y, box.width, box.height};
}

long WalkSession::MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return long(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

int WalkSession::Ink(const JImage& screen, const Box& box)
{
    // The background is sampled two pixels in from the top-left, and any pixel not exactly equal
    // to it counts.
    const uint32_t background = ScreenPixel(screen, box.x + 2, box.y + 2);
    int ink = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            ink += ScreenPixel(screen, x, y) != background;
    return ink;
}

void WalkSession::AnswerFileDialogs(const std::string& path)
{
    // Overwrites the answer with each call; the stub prints it, newline included, for every later
    // dialog.
    std::ofstream(mStubFolder + "/answer") << path << "\n";
}

std::vector<std::string> WalkSession::FileDialogsAsked() const
{
    std::vector<std::string> asked;
    // One line per zenity call; no calls yet gives an empty list.
    std::istringstream lines(ReadFile(mStubFolder + "/asked"));
    for (std::string line; std::getline(lines, line);)
        asked.push_back(line);
    return asked;
}

std::map<std::string, std::string> WalkSession::UserFiles() const
{
    std::map<std::string, std::string> files;
    // Either folder is skipped when absent; keys are full paths, values the file contents.
    for (const std::string& folder : {mConfigFolder, mDevicesFolder})
        if (std::filesystem::exists(folder))
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
                if (entry.is_regular_file())
                    files[entry.path().string()] = ReadFile(entry.path().string());
    return files;
}

std::vector<RecorderRequest> WalkSession::RequestsOf(const std::string& operation) const
{
    std::vector<RecorderRequest> found;
    for (const RecorderRequest& request : mRecorder.Requests()) {
        // The query is cut off, and the path must be "/Device/" or "/" followed by the operation.
        // RecordFiles also matches any path under "/Device/RecordFiles/".
        const std::string path = request.Target.substr(0, request.Target.find('?'));
        if (path == "/Device/" + operation || path == "/" + operation ||
            (operation == "RecordFiles" && path.starts_with("/Device/RecordFiles/")))
            found.push_back(request);
    }
    return found;
}

testing::AssertionResult WalkSession::WaitForRequest(const std::string& operation, size_t count)
{
    // Succeeds once at least count matching requests have arrived.
    return Taken(PollUntil([&] { return RequestsOf(operation).size() >= count; }));
}
