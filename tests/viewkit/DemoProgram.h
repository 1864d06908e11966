#pragma once

#include "support/ScreenshotFolder.h"

#include "XvfbSession.h"
#include "support/ChildProcess.h"

#include <viewkit/JImage.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

// The demonstration programs report "at NAME X Y" for each control a test
// clicks, then "ready", on their standard output.
using DemoPositions = std::map<std::string, std::pair<std::string, std::string>>;

// The shown windows of the process, each its box on the screen (X, Y, WIDTH,
// HEIGHT). None when xdotool finds none, or when a window it found is gone
// before its geometry is asked for.
inline std::vector<std::map<std::string, int>> ShownWindows(pid_t pid)
{
    std::string geometry;
    std::vector<std::map<std::string, int>> windows;
    if (XvfbSession::XDoTool({"search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", "",
                              "getwindowgeometry", "--shell", "%@"},
                             &geometry) != 0)
        return windows;
    std::istringstream lines(geometry);
    std::map<std::string, int> window;
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        window[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
        if (line.starts_with("SCREEN=")) {
            windows.push_back(window);
            window.clear();
        }
    }
    return windows;
}

// True once a shown window of the program satisfies the condition, given
// its box on the screen; checked ten times a second for at most 30 s.
template <typename Wanted>
bool WaitForProgramWindow(ChildProcess& program, Wanted wanted)
{
    for (int attempt = 0; attempt < 300; ++attempt) {
        for (auto& window : ShownWindows(program.Pid())) {
            if (wanted(window["X"], window["Y"], window["WIDTH"], window["HEIGHT"]))
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// True once a window of the program lies under the point. The toolkit maps a
// program's first main window two seconds after the program shows it, fully
// painted (its popups at once), so "ready" can come before the window is on
// screen.
inline bool WaitForWindowAt(ChildProcess& program, const std::string& x, const std::string& y)
{
    const int px = std::stoi(x), py = std::stoi(y);
    return WaitForProgramWindow(program, [&](int left, int top, int width, int height) {
        return px >= left && px < left + width && py >= top && py < top + height;
    });
}

// True once a window of the program has its top-left corner at the point, as
// a menu opened at the pointer has.
inline bool WaitForWindowCornerAt(ChildProcess& program, const std::string& x, const std::string& y)
{
    const int px = std::stoi(x), py = std::stoi(y);
    return WaitForProgramWindow(program, [&](int left, int top, int, int) {
        return std::abs(left - px) <= 1 && std::abs(top - py) <= 1;
    });
}

// Reads the program's report up to "ready", then waits until its window is
// on screen under the first control reported; false when it ends first.
inline bool ReadUntilReady(ChildProcess& program, DemoPositions& positions)
{
    for (std::string line = program.ReadLine(); !line.empty(); line = program.ReadLine()) {
        if (line == "ready")
            return positions.empty() || WaitForWindowAt(program, positions.begin()->second.first,
                                                        positions.begin()->second.second);
        std::istringstream fields(line);
        std::string word, name, x, y;
        if (fields >> word >> name >> x >> y && word == "at")
            positions[name] = {x, y};
    }
    return false;
}

// The next line that starts with prefix, skipping the others; empty when the
// program ends first or says nothing for the time-out.
inline std::string ReadUntil(ChildProcess& program, const std::string& prefix)
{
    for (std::string line = program.ReadLine(); !line.empty(); line = program.ReadLine()) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            return line;
    }
    return {};
}

// The X window with that title, as xdotool prints its id; empty when there
// is none.
inline std::string WindowNamed(XvfbSession& x, const std::string& title)
{
    std::string id;
    if (x.XDoTool({"search", "--name", title}, &id) != 0)
        return {};
    return id.substr(0, id.find('\n'));
}

// The X window's top-left corner on the screen; false when xdotool cannot
// tell.
inline bool WindowTopLeft(XvfbSession& x, const std::string& window, int& left, int& top)
{
    std::string geometry;
    if (x.XDoTool({"getwindowgeometry", "--shell", window}, &geometry) != 0)
        return false;
    std::istringstream lines(geometry);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("X="))
            left = std::stoi(line.substr(2));
        if (line.starts_with("Y="))
            top = std::stoi(line.substr(2));
    }
    return true;
}

// Waits until the X window has the keyboard focus; false when it does not
// get it within the time-out.
inline bool WaitForFocus(XvfbSession& x, const std::string& window, int timeoutMs = 30000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::string focused;
        // -f: the focus as the server holds it, also when it is nobody's.
        if (x.XDoTool({"getwindowfocus", "-f"}, &focused) == 0 && focused == window)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A screen pixel as 0xRRGGBB; 0x1000000 outside the picture.
inline uint32_t ScreenPixel(const JImage& screen, int x, int y)
{
    if (x < 0 || y < 0 || x >= screen.Width() || y >= screen.Height())
        return 0x1000000;
    return reinterpret_cast<const uint32_t*>(screen.Pixel())[y * screen.Width() + x] & 0xFFFFFF;
}

// "<name>.png" in the screenshot folder.
inline std::string ScreenshotPath(const std::string& name)
{
    return ScreenshotFolder() + "/" + name + ".png";
}

// Saves a fresh picture of the screen at path and loads it back.
inline bool SaveScreenshot(XvfbSession& x, const std::string& path, JImage& screen)
{
    std::filesystem::remove(path);
    return x.SaveScreenshot(path) && screen.Load(JString(path.c_str()));
}

// Saves the screen as ScreenshotPath(name) once it is at rest, two pictures in
// a row alike, and names it on the standard output; false when it does not
// settle within 30 s.
inline bool SaveSettledScreenshot(XvfbSession& x, const std::string& name)
{
    const std::string path = ScreenshotPath(name);
    auto bytes = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string last;
    for (int attempt = 0; attempt < 300; ++attempt) {
        if (x.SaveScreenshot(path)) {
            std::string now = bytes(path);
            if (!now.empty() && now == last) {
                std::cout << "screenshot: " << path << "\n";
                return true;
            }
            last = std::move(now);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}
