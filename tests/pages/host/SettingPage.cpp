// The settings page in the page host, over two recorders of eight lines,
// "Front desk" and "Back office". It reports "fixture FOLDER" (the second
// recorder's), "at NAME X Y" for the second device's tab, the channel
// bookmark, and for the auto-reply check box, the ring-count box and the Save
// button of the channel section once that section is scrolled to the top.
// From then on it reports "request METHOD OPERATION" for each request the
// second recorder receives, and "tip N TEXT" for each tip that opens, N being
// the number of requests received by then.
#include "PageHost.h"

#include <app/pages/settings/BookmarkBar.h>
#include <app/pages/settings/SettingPage.h>
#include <app/shell/DeviceTabBar.h>
#include <app/shell/TipWindow.h>

#include <viewkit/JButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JScrollContainer.h>
#include <viewkit/JWindow.h>

#include <memory>
#include <set>

namespace {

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
        mPage = new SettingPage();
        host.AddPage(mPage, "SettingPage");
    }

    void Online(Host&) override { mWatched->server.ClearRequests(); }

    void Report(Host&) override
    {
        SayAt("Tab2", mPage->DeviceTabs()->DeviceButtons()[1]);
        for (JButton* button : mPage->Bookmarks()->Buttons()) {
            if (button->mName == "BookMarkButton3")
                SayAt("ChannelBookmark", button);
        }
        // Points of the channel section once it is at the top.
        JWidget* viewport = mPage->ScrollContainer()->Viewport();
        SayAt("AutoReply", viewport, {358, 62});
        SayAt("RingCount", viewport, {510, 92});
        SayAt("Save", viewport, {410, 377});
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
    }

private:
    PageRecorder* mWatched = nullptr;
    SettingPage* mPage = nullptr;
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
