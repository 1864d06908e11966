#pragma once

#include "pages/PageRecorder.h"

#include <viewkit/JGeometry.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class JTabControl;
class JWidget;
class JWindow;
class TabPageBase;

// The page host's run: its folder, the test recorders it serves and the
// window that holds the page as the main window does, in its tabs.
class Host
{
public:
    explicit Host(std::string folder) : mFolder(std::move(folder)) {}

    const std::string& Folder() const { return mFolder; }
    // A recorder serving its fixture from Folder()/ID; null on failure.
    // Unless the name is empty, it is registered under it and logs in once
    // the window is shown, as a device registered while the program runs.
    PageRecorder* AddRecorder(const std::string& id, const std::string& name,
                              std::optional<RecordingPlan> plan = std::nullopt, int channels = 4);
    const std::vector<std::unique_ptr<PageRecorder>>& Recorders() const { return mRecorders; }
    // Registers the named recorders and logs them in; false when the
    // registry refuses one.
    [[nodiscard]] bool RegisterRecorders();

    void SetWindow(JWindow* window, JTabControl* tabs);
    JWindow* Window() const { return mWindow; }
    JTabControl* Tabs() const { return mTabs; }
    // Names the page and adds it to the tabs.
    void AddPage(TabPageBase* page, const char* name);
    // Runs the queued calls until the condition holds.
    static void RunUntil(const std::function<bool()>& condition);

private:
    std::string mFolder;
    std::vector<std::unique_ptr<PageRecorder>> mRecorders;
    std::vector<std::string> mNames;
    JWindow* mWindow = nullptr;
    JTabControl* mTabs = nullptr;
};

// One page as the host holds it. The host calls, in turn: Prepare, Build
// once the window is made (as the main window makes its pages), Online once
// every registered device is, Report from the running loop once the window
// has been laid out (then prints "ready"), Look ten times a second from then
// on, and Stop when the loop has ended.
class HostedPage
{
public:
    virtual ~HostedPage() = default;

    // The window's size; the main window's pages area by default.
    virtual JRect Geometry() const { return {0, 0, 1023, 599}; }
    // The recorders and settings the page needs; false when set-up fails.
    [[nodiscard]] virtual bool Prepare(Host&) { return true; }
    virtual void Build(Host& host) = 0;
    virtual void Online(Host&) {}
    // Says "at NAME X Y" for each screen point the tests use.
    virtual void Report(Host& host) = 0;
    virtual void Look(Host&) {}
    // Stops the services the page's actions started.
    virtual void Stop() {}
};

// The hosted pages, by the page's object name; null for an unknown name.
std::unique_ptr<HostedPage> MakeOperationPage(const std::string& name);
std::unique_ptr<HostedPage> MakeDevicePage(const std::string& name);
std::unique_ptr<HostedPage> MakeOtherPage(const std::string& name);
std::unique_ptr<HostedPage> MakeSettingPage(const std::string& name);

// One line on standard output, flushed.
void Say(const std::string& line);
// "at NAME X Y": the widget's point (its centre without one) on the screen.
void SayAt(const std::string& name, const JWidget* widget, const JPoint& point);
void SayAt(const std::string& name, const JWidget* widget);
