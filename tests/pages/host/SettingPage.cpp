// The settings page in the page host, over two recorders of eight lines,
// "Front desk" and "Back office". It reports "fixture FOLDER" (the second
// recorder's), "at NAME X Y" for the second device's tab, the channel
// bookmark, and for the auto-reply check box, the ring-count box and the Save
// button of the channel section once that section is scrolled to the top;
// the login button of the device information section at the top; the users
// and running log bookmarks, and the buttons of those sections once their
// bookmarks scrolled. From then on it reports "request METHOD OPERATION" for
// each request the second recorder receives, "tip N TEXT" for each tip that
// opens, N being the number of requests received by then, "state N" for each
// connection state of the second device, and the user editor's boxes,
// channels and Save button ("at Editor...") once it opens. A file dialog
// saves to "SavedLog.txt" in the host's folder.
#include "PageHost.h"

#include <app/device/Device.h>
#include <app/device/DeviceManager.h>
#include <app/pages/settings/BookmarkBar.h>
#include <app/pages/settings/EditUserWindow.h>
#include <app/pages/settings/SettingPage.h>
#include <app/pages/settings/UserSettingPage.h>
#include <app/shell/DeviceTabBar.h>
#include <app/shell/FileDialog.h>
#include <app/shell/TipWindow.h>

#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JLabel.h>
#include <viewkit/JScrollBar.h>
#include <viewkit/JScrollContainer.h>
#include <viewkit/JTextBox.h>
#include <viewkit/JWindow.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {

// Every file dialog is answered with one file.
class SavingDialog final : public FileDialog::Backend
{
public:
    explicit SavingDialog(std::string path) : mPath(std::move(path)) { FileDialog::SetBackend(this); }
    ~SavingDialog() override { FileDialog::SetBackend(nullptr); }

    FileDialog::Answer Run(const FileDialog::Request&, const std::atomic<bool>&) override
    {
        return {true, JString(mPath)};
    }

private:
    std::string mPath;
};

class HostedSettingPage final : public HostedPage
{
public:
    JRect Geometry() const override { return {0, 0, 1023, 699}; }

    bool Prepare(Host& host) override
    {
        if (!host.AddRecorder("EFRONTDESKRECORDER01", "Front desk", {}, 8))
            return false;
        mWatched = host.AddRecorder("EBACKOFFICERECORDER1", "Back office", {}, 8);
        if (!mWatched)
            return false;
        Say("fixture " + mWatched->folder);
        return true;
    }

    void Build(Host& host) override
    {
        mDialog = std::make_unique<SavingDialog>(host.Folder() + "/SavedLog.txt");
        mPage = new SettingPage();
        host.AddPage(mPage, "SettingPage");
        for (SettingPageBase* section : mPage->Sections()) {
            if (auto* users = dynamic_cast<UserSettingPage*>(section))
                mEditor = users->Editor();
        }
    }

    void Online(Host&) override
    {
        mWatched->server.ClearRequests();
        // On the thread that changed the state, right after the change: queued
        // to the loop, the line would tell the state of a later moment and
        // could skip "Connecting" altogether.
        DeviceManager::Instance().FindDevice("EBACKOFFICERECORDER1")->ConnectStateChanged.Connect(
            [](Device* device) { Say("state " + std::to_string(int(device->ConnectState.load()))); },
            DirectConnection);
    }

    void Report(Host&) override
    {
        SayAt("Tab2", mPage->DeviceTabs()->DeviceButtons()[1]);
        const JVector<JButton*>& bookmarks = mPage->Bookmarks()->Buttons();
        SayAt("ChannelBookmark", bookmarks[3]);
        SayInSection("AutoReply", 3, {358, 62});
        SayInSection("RingCount", 3, {510, 92});
        SayInSection("Save", 3, {410, 377});
        SayInSection("Login", 0, {200, 377});
        SayAt("UsersBookmark", bookmarks[6]);
        SayInSection("AddUser", 6, {270, 437});
        SayAt("LogBookmark", bookmarks[9]);
        SayInSection("LogUpdate", 9, {155, 407});
        SayInSection("LogDownload", 9, {335, 407});
    }

    void Look(Host& host) override
    {
        const std::vector<RecorderRequest> requests = mWatched->server.Requests();
        for (; mSeen < requests.size(); ++mSeen) {
            const std::string& target = requests[mSeen].Target;
            Say("request " + requests[mSeen].Method + " " + target.substr(0, target.find('?')));
        }
        for (JObject* child : host.Window()->Children()) {
            auto* tip = dynamic_cast<TipWindow*>(child);
            // By their tokens: a new tip may take the place of a closed one.
            if (tip && mTips.insert(tip->SlotToken()).second)
                Say("tip " + std::to_string(requests.size()) + " " + tip->TextLabel()->Text().StdString());
        }
        ReportEditor();
    }

    void Stop() override { mDialog.reset(); }

private:
    // Where a point of a section lies once its bookmark scrolled to it, as
    // far as the scroll range allows.
    void SayInSection(const std::string& name, int section, const JPoint& point)
    {
        JScrollContainer* container = mPage->ScrollContainer();
        const int offset = mPage->SectionOffset(section);
        const int scrolled = std::min(offset, container->VerticalScrollBar()->Maximum());
        SayAt(name, container->Viewport(), {point.x, point.y + offset - scrolled});
    }

    // Once, when the editor's window has moved to the centre.
    void ReportEditor()
    {
        const JPoint corner = mEditor->MapToGlobal({0, 0});
        if (mEditorShown || !mEditor->Visible(false) || (corner.x == 0 && corner.y == 0))
            return;
        mEditorShown = true;
        SayAt("EditorName", mEditor->NameBox());
        SayAt("EditorPassword", mEditor->PasswordBox());
        SayAt("EditorConfirmation", mEditor->ConfirmationBox());
        SayAt("EditorChannel1", mEditor->ChannelBox(0));
        SayAt("EditorChannel2", mEditor->ChannelBox(1));
        SayAt("EditorSave", mEditor->SaveButton());
    }

    PageRecorder* mWatched = nullptr;
    SettingPage* mPage = nullptr;
    EditUserWindow* mEditor = nullptr;
    bool mEditorShown = false;
    std::unique_ptr<SavingDialog> mDialog;
    size_t mSeen = 0;
    std::set<std::weak_ptr<const void>, std::owner_less<>> mTips;
};

} // namespace

std::unique_ptr<HostedPage> MakeSettingPage(const std::string& name)
{
    if (name == "SettingPage")
        return std::make_unique<HostedSettingPage>();
    return nullptr;
}
