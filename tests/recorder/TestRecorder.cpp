#include "TestRecorder.h"

#include "RecorderDevice.h"
#include "RecorderFaults.h"

#include "RecorderFixture.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

// The server and discovery hold callbacks into this object, so they must stop before it goes; the
// destructor's Stop sees to that.
TestRecorder::TestRecorder()
    : mServer([this](const RecorderRequest& request) { return Handle(request); }),
      mDiscovery([this] { return DiscoveryAnswer(); })
{
}

TestRecorder::~TestRecorder()
{
    Stop();
}

bool TestRecorder::Start(const std::string& fixtureFolder, uint16_t port)
{
    // A nonzero port means the server is already running, so a second Start fails rather than
    // replacing the device.
    if (Port() != 0 || !std::filesystem::is_directory(fixtureFolder))
        return false;
    mFolder = fixtureFolder;
    // The device exists before the server can call Handle, which dereferences it without a check.
    mDevice = std::make_unique<RecorderDevice>(fixtureFolder);
    return mServer.Start(port);
}

void TestRecorder::Stop()
{
    // The flood pushes through the server, and the server calls into the device. Stopping in this
    // order means nothing uses the device after it is reset.
    mStatusFlood.Stop();
    mDiscovery.Stop();
    mServer.Stop();
    mDevice.reset();
}

std::string TestRecorder::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(Port()) + "/Device/";
}

void TestRecorder::Refuse(const std::string& operation, const std::vector<std::string>& texts, int times)
{
    mScript.Add(operation, {RecorderReply::Refusal(texts)}, times);
}

void TestRecorder::Answer(const std::string& operation, int status, const std::string& body, int times)
{
    RecorderReply reply = RecorderReply::Json(body);
    reply.Status = status;
    mScript.Add(operation, {reply}, times);
}

void TestRecorder::Delay(const std::string& operation, std::chrono::milliseconds delay, int times)
{
    RecorderReply reply;
    reply.Delay = delay;
    // Unlike the replacing rules above, this rule is marked to keep the device's own answer, so
    // Handle takes only its delay.
    mScript.Add(operation, {reply, false}, times);
}

void TestRecorder::Stall(const std::string& operation, int times)
{
    mScript.Add(operation, {RecorderReply::Stalled()}, times);
}

void TestRecorder::Drop(const std::string& operation, int times)
{
    mScript.Add(operation, {RecorderReply::Dropped()}, times);
}

namespace {
RecorderReply ShortReply(size_t announced, size_t sent, bool holdOpen)
{
    RecorderReply reply;
    reply.Kind = RecorderReply::Action::CutShort;
    reply.ContentType = "application/octet-stream";
    // The body holds `sent` filler bytes while the head promises `announced`: with 1000 announced
    // and 10 sent, 990 bytes never come.
    reply.Body.assign(sent, '\xD5');
    reply.AnnouncedLength = announced;
    reply.HoldOpen = holdOpen;
    return reply;
}
} // namespace

void TestRecorder::CutShort(const std::string& operation, size_t announced, size_t sent, int times)
{
    mScript.Add(operation, {ShortReply(announced, sent, false)}, times);
}

void TestRecorder::StallAfter(const std::string& operation, size_t announced, size_t sent, int times)
{
    mScript.Add(operation, {ShortReply(announced, sent, true)}, times);
}

void TestRecorder::Deliver(const std::string& operation, const RecorderDelivery& delivery, int times)
{
    RecorderReply reply;
    reply.Delivery = delivery;
    mScript.Add(operation, {reply, false}, times);
}

bool TestRecorder::AddFault(const std::string& fault, std::string& error, int times)
{
    std::string operation, modes;
    // Split fails when the text is not Operation=modes. Parse then rejects unknown or badly formed
    // modes, and it may also look at files in the fixture folder.
    if (!RecorderFaults::Split(fault, operation, modes)) {
        error = "not Operation=modes: \"" + fault + "\"";
        return false;
    }
    auto rule = RecorderFaults::Parse(modes, mFolder, error);
    if (!rule)
        return false;
    mScript.Add(operation, *rule, times);
    return true;
}

std::vector<RecorderRequest> TestRecorder::Requests() const
{
    std::lock_guard lock(mLogMutex);
    return mRequests;
}

size_t TestRecorder::CountRequests(const std::string& operation) const
{
    // The trailing '?' keeps "GetDeviceInfo" from matching a longer name. Record files fetched by
    // path ("/Device/RecordFiles/2403/...") do not count as "RecordFiles".
    const std::string prefix = "/Device/" + operation + "?";
    std::lock_guard lock(mLogMutex);
    size_t count = 0;
    for (const RecorderRequest& request : mRequests)
        count += request.Target.rfind(prefix, 0) == 0;
    return count;
}

void TestRecorder::ClearRequests()
{
    std::lock_guard lock(mLogMutex);
    mRequests.clear();
}

bool TestRecorder::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mLogMutex);
    // The predicate is checked before waiting, so a count already reached, or 0, returns true at
    // once; false means the timeout passed first.
    return mLogged.wait_for(lock, timeout, [&] { return mRequests.size() >= count; });
}

RecorderReply TestRecorder::Handle(const RecorderRequest& request)
{
    {
        // Each request is logged before routing, so stalled and dropped ones count too. The notify
        // comes after the lock is released.
        std::lock_guard lock(mLogMutex);
        mRequests.push_back(request);
    }
    mLogged.notify_all();
    auto target = RecorderTarget::Parse(request.Target);
    constexpr std::string_view prefix = "/Device/";
    std::optional<RecorderScript::Rule> rule;
    // A rule named by the file's path is taken before one for "RecordFiles":
    // "RecordFiles/2403/05/CH01.Index" is tried first, then "RecordFiles".
    if (target.Operation == "RecordFiles" && target.Path.starts_with(prefix))
        rule = mScript.Take(target.Path.substr(prefix.size()));
    if (!rule)
        rule = mScript.Take(target.Operation);
    // The fixture's faults are read only when no scripted rule applies, which is why a test's own
    // rules come first.
    if (!rule)
        rule = RecorderFaults::FromFixture(mFolder, target.Operation);
    // A flood rule starts the flood when a status monitor request arrives; Start ignores this if a
    // flood is already running.
    if (rule && rule->StatusFlood.count() > 0 && target.Operation == "StatusMonitor")
        StartStatusFlood(rule->StatusFlood);
    RecorderReply reply;
    if (rule && rule->ReplacesAnswer) {
        reply = rule->Reply;
    } else {
        reply = mDevice->Handle(request, target);
        // A rule that does not replace the answer adds only its delay and delivery to the device's
        // answer.
        if (rule) {
            reply.Delay = rule->Reply.Delay;
            reply.Delivery = rule->Reply.Delivery;
        }
    }
    // The round trip is added on top of any rule delay: with delay:300 and a 100 ms round trip,
    // the answer waits 400 ms.
    reply.Delay += mRoundTrip.load();
    if (reply.Stream) {
        // The pace is read under the log mutex because SetAudioPace may write it from another
        // thread.
        std::lock_guard lock(mLogMutex);
        reply.StreamChunk = mAudioBytes;
        reply.StreamInterval = mAudioInterval;
    }
    return reply;
}

void TestRecorder::StartStatusFlood(std::chrono::milliseconds interval)
{
    int lines = 0;
    // The line count comes from the fixture's Channels and is clamped to 0..64, so 65535 gives 64.
    // A missing file or a non-integer leaves 0, and each step then carries an empty channel list.
    if (auto device = RecorderFixture(mFolder).Read(RecorderFixture::DeviceFile);
        device && device->is_object() && device->contains("Channels") &&
        (*device)["Channels"].is_number_integer())
        lines = std::clamp((*device)["Channels"].get<int>(), 0, 64);
    // Each flood message goes to whichever status monitors are open at the moment of the push.
    mStatusFlood.Start([this](const std::string& message) { mServer.Push("StatusMonitor", message); }, lines,
                       interval);
}

void TestRecorder::SetAudioPace(size_t bytesPerMessage, std::chrono::milliseconds interval)
{
    std::lock_guard lock(mLogMutex);
    mAudioBytes = bytesPerMessage;
    mAudioInterval = interval;
}

std::string TestRecorder::DiscoveryAnswer() const
{
    auto device = RecorderFixture(mFolder).Read(RecorderFixture::DeviceFile);
    if (!device || !device->is_object())
        return {};
    (*device)["Port"] = Port();
    // Port is replaced with the port in use. The replace handler makes invalid UTF-8 in the
    // fixture come out substituted instead of throwing. A missing or non-object file gives an
    // empty answer.
    return device->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
