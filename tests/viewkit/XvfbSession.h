#pragma once

#include <string>
#include <vector>

// A private X server for tests that drive real windows, and the X tools that
// act on it from outside the program under test.
//
//     if (std::string missing = XvfbSession::MissingTools(); !missing.empty())
//         GTEST_SKIP() << missing;
//     XvfbSession x;
//     ASSERT_TRUE(x.Start());
//     ChildProcess program({path});   // inherits DISPLAY; reports on stdout
//     ... program.ReadLine() until it says where its controls are and that it
//         has painted (JWidget::MapToGlobal gives screen pixels) ...
//     ASSERT_EQ(x.XDoTool({"mousemove", "--sync", "120", "80", "click", "1"}), 0);
//     ASSERT_TRUE(x.SaveScreenshot(std::string(PARLON_BUILD_DIR) + "/screenshots/Name.png"));
//
// Our native windows carry no title, so find them by position rather than
// with "xdotool search --name". By default no window manager runs: windows
// sit where the program puts them; StartWithWindowManager adds openbox, which
// then places, maximizes and focuses them as on a desktop. Two presses within
// the toolkit's double-click time and radius (500 ms, 4 pixels) are a double
// click, which makes no second press or click; since the program stamps a
// press when it reads it, XDoTool fails a press within the radius of the one
// before unless the test has seen the program take that one (PressTaken),
// and then sends it once the time is out (PressSpacing.h).
//
// Start runs Xvfb (96 dpi, so the toolkit's scale is 1) on a display number
// it picks itself (-displayfd) and, once the server accepts clients, sets
// DISPLAY and SDL_VIDEODRIVER=x11 in this process's environment, so every
// program started afterwards (ChildProcess, Run) uses this server. The
// destructor stops the server, which also ends whatever still holds a
// connection to it (a background xclip, say).
class XvfbSession
{
public:
    XvfbSession() = default;
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    // Empty when every program is on the PATH, else a message naming those
    // missing and the Debian packages that bring them (the set-up command
    // installs them). The default list is what the helpers below use. With
    // PARLON_REQUIRE_TEST_TOOLS=1 a missing program is also a test failure.
    static std::string MissingTools(const std::vector<std::string>& programs = {"Xvfb", "xdotool", "xclip",
                                                                                "import"});

    // Starts the server with one screen of the given size (24-bit colour).
    [[nodiscard]] bool Start(int width = 1024, int height = 768);
    // The same, then openbox on it, returning once openbox manages windows:
    // it has named its check window on the root window.
    [[nodiscard]] bool StartWithWindowManager(int width = 1024, int height = 768);
    bool HasWindowManager() const { return mWindowManagerPid > 0; }
    // ":N" once started.
    const std::string& Display() const { return mDisplay; }
    // Stops the window manager and the server now, as when a session ends:
    // their clients lose their connection.
    void Stop();

    // Runs a program to completion with its arguments (no shell), writing
    // input to its standard input; its standard output goes to *output when
    // given, exactly as written. A program still running after timeoutMs is
    // killed. Returns the exit status, or -1 when it could not run, was killed
    // or timed out; on failure its error output is copied to this process's.
    static int Run(const std::vector<std::string>& arguments, std::string* output = nullptr,
                   const std::string& input = {}, int timeoutMs = 30000);

    // xdotool with the given arguments, its output without the last line
    // break; see Run. A leading "mousemove --sync X Y" to where the pointer
    // is already moves without xdotool's wait for a motion.
    static int XDoTool(const std::vector<std::string>& arguments, std::string* output = nullptr);
    // The program under test has taken the last press sent: it reported it,
    // or shows or did what the press asked for.
    static void PressTaken();
    // The CLIPBOARD selection as xclip reads it; empty when nobody owns it.
    std::string ClipBoardText();
    // Makes xclip own the CLIPBOARD selection with the text. xclip keeps
    // serving it in the background until another client takes the selection
    // or the server stops.
    [[nodiscard]] bool SetClipBoardText(const std::string& text);
    // A PNG of the whole screen ("root") or of one window (an X window id, as
    // xdotool prints it).
    [[nodiscard]] bool SaveScreenshot(const std::string& path, const std::string& window = "root");

    // The value of a property of the root window or of an X window, as xprop
    // prints it after "NAME(TYPE) = " or ": "; empty when it has none. With a
    // count, only that many first values of a list of 32-bit numbers (xprop
    // draws an icon as a picture otherwise).
    static std::string Property(const std::string& name, const std::string& window = "root", int count = 0);

private:
    int mPid = -1;
    int mWindowManagerPid = -1;
    std::string mDisplay;
};
