#pragma once

#include "DemoProgram.h"
#include "ParlonAppProcess.h"
#include "support/WaitFor.h"

#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/TestRecorder.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// ParlonApp driven from outside as an operator drives it: real input with
// xdotool on a private X server, against the demonstration recorder on
// loopback, in a home of its own. Where the controls lie comes from
// WalkAtlas, which lays the same windows out offscreen; what happened is read
// from the recorder, the program's files and the screen.
class WalkSession : public testing::Test
{
protected:
    struct Box
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    struct Grid
    {
        int header = 0;
        int row = 0;
        std::vector<int> columns;
    };

    static constexpr int Watchdog = 60000;

    void SetUp() override;
    void TearDown() override;

    // Starts the program and waits until its main window is painted; the
    // time that took.
    std::chrono::milliseconds StartProgram();
    // The widget's box, from the window's top-left corner; a failure when
    // the atlas does not name it.
    Box At(const std::string& path) const;
    const Grid& GridOf(const std::string& path) const;
    // The screen point of the centre of the widget in the main window, or of
    // a cell of a grid list there (the row 0-based, under the header).
    std::pair<int, int> Centre(const std::string& path) const;
    std::pair<int, int> Cell(const std::string& grid, int row, int column) const;
    // The top-left corner of the program's shown window of that atlas name
    // (found by its size), waiting for it; false after the watchdog.
    testing::AssertionResult WaitForWindow(const std::string& name, std::pair<int, int>& corner);
    // The program's windows shown now, by X window id: a menu or list opened
    // by a click is one not among those shown before it.
    std::set<int> ShownIds() const;
    // A window's "X", "Y", "WIDTH", "HEIGHT" and "WINDOW" (its id).
    using Geometry = std::map<std::string, int>;
    // The top-left corner of a window of the program shown since `before`
    // that is the one wanted, waiting for it; false after the watchdog, with
    // the windows that were shown since.
    testing::AssertionResult WaitForNewWindow(const std::set<int>& before,
                                              const std::function<bool(Geometry&)>& wanted,
                                              std::pair<int, int>& corner);
    // A window of the program shown since `before` whose top-left corner is
    // the point (a menu opened at the pointer), waiting for it to stand
    // there; false after the watchdog.
    testing::AssertionResult WaitForMenuAt(const std::set<int>& before, int x, int y, std::pair<int, int>& corner);
    // Clicks the combo box (its box on the screen) and waits for its list: a
    // window shown since the click, as wide as the box, its top edge on the
    // box's bottom border or its bottom edge on the box's top border; false
    // after the watchdog.
    testing::AssertionResult OpenDropDown(const Box& combo, std::pair<int, int>& corner);
    // Right-presses the point and waits for the menu there; then clicks its
    // item (0-based: 5 pixels of margin, then rows of 20).
    void ChooseFromMenu(const std::pair<int, int>& point, int item);
    // A shown window of the program of that size; false after the watchdog.
    testing::AssertionResult WaitForWindowSized(int width, int height, std::pair<int, int>& corner);
    // A shown window of the program (its box on the screen) that satisfies
    // the condition; false after the watchdog.
    testing::AssertionResult WaitForWindowWhere(const std::function<bool(const Box&)>& wanted, Box& found);
    // True once no shown window of the program has that atlas name's size.
    testing::AssertionResult WaitForWindowGone(const std::string& name);
    testing::AssertionResult WaitForWindowSizedGone(int width, int height);

    // Moves the pointer there; xdotool's --sync would wait for a move that
    // never comes when the pointer is there already.
    int MoveTo(int x, int y);
    // A click within the double-click radius of the one before waits the
    // double-click time out after the last wait for what the program did
    // (XvfbSession::PressTaken); without such a wait between, it fails.
    int Click(int x, int y, int button = 1);
    int Click(const std::pair<int, int>& point, int button = 1) { return Click(point.first, point.second, button); }
    int DoubleClick(const std::pair<int, int>& point);
    // The centre of a widget of a window whose top-left corner is there.
    std::pair<int, int> CentreIn(const std::pair<int, int>& corner, const std::string& path) const;
    int Type(const std::string& text);
    int Key(const std::string& key);
    // Moves the pointer out of the way of what a screenshot shows.
    void Park();

    // Takes screenshots until one satisfies the condition; false after the
    // watchdog.
    testing::AssertionResult WaitForScreen(const std::function<bool(const JImage&)>& condition);
    JImage Screen();
    // Saves the screen as screenshots/Walk<NN><name>.png and names it on the
    // standard output.
    void Shot(const std::string& name);
    // Pixels within the box (screen coordinates) that differ between two
    // screens, or from the box's background (its top-left pixel but one).
    static int Changed(const JImage& before, const JImage& after, const Box& box);
    static int Ink(const JImage& screen, const Box& box);
    // Pixels that differ between two boxes of the same size.
    static int Changed(const JImage& first, const Box& inFirst, const JImage& second, const Box& inSecond);
    enum class Hue
    {
        Red,
        Green
    };
    // Pixels within the box plainly of that hue: the colour of a state word.
    static int InkOf(const JImage& screen, const Box& box, Hue hue);
    // A widget of the main window on the screen.
    Box OnScreen(const std::string& path) const;
    static long MillisecondsSince(std::chrono::steady_clock::time_point start);
    // A cell's box on the screen.
    Box CellBox(const std::string& grid, int row, int column) const;

    // The stub zenity answers the next file dialog with this path.
    void AnswerFileDialogs(const std::string& path);
    std::vector<std::string> FileDialogsAsked() const;

    // What the program keeps on disk: the settings and device files.
    std::map<std::string, std::string> UserFiles() const;
    // Requests the recorder received for that operation, since the last clear.
    std::vector<RecorderRequest> RequestsOf(const std::string& operation) const;
    testing::AssertionResult WaitForRequest(const std::string& operation, size_t count = 1);
    // Each wait above that saw what it waited for tells the X session so:
    // the program has taken the presses sent before it.
    static testing::AssertionResult Taken(testing::AssertionResult seen);

    RecorderIdentity mIdentity;
    std::string mFixture;
    TestRecorder mRecorder;
    XvfbSession mX;
    std::unique_ptr<ParlonAppProcess> mProgram;
    std::map<std::string, Box> mAtlas;
    std::map<std::string, Grid> mGrids;
    int mLeft = 0;
    int mTop = 0;
    int mShots = 0;
    std::pair<int, int> mPointer{-1, -1};
    std::vector<std::string> mShotNames;
    std::string mDevicesFolder;
    std::string mConfigFolder;
    std::string mStubFolder;
    uint16_t mScanPort = 0;
};
