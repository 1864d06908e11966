#include "RecorderDemo.h"

#include "RecorderCallPlayer.h"
#include "RecorderFixture.h"
#include "RecorderIndexFile.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>

using nlohmann::json;

namespace {

// Audio is one A-law byte per sample, so one second is 8000 bytes.
constexpr int SampleRate = 8000;
// Lines that hold recordings, and the ones the round of calls uses.
constexpr int RecordingLines = 6;

// G.711 A-law of a 16-bit sample.
uint8_t ALaw(int sample)
{
    const int sign = sample >= 0 ? 0x80 : 0;
    // The magnitude is clamped so the highest segment cannot overflow its four mantissa bits.
    int magnitude = std::min(sample >= 0 ? sample : -sample, 32635);
    int code = 0;
    if (magnitude >= 256) {
        int exponent = 1;
        // The exponent is how far the magnitude reaches above 255: 1000 gives exponent 2 (1000 >>
        // 9 is 1, 1000 >> 10 is 0), and then the code is (2 << 4) | ((1000 >> 5) & 15) = 47.
        while (exponent < 7 && (magnitude >> (8 + exponent)) > 0)
            ++exponent;
        code = (exponent << 4) | ((magnitude >> (exponent + 3)) & 0x0F);
    } else {
        code = magnitude >> 4;
    }
    return uint8_t(code ^ (sign ^ 0x55));
}

// Tones that rise and fall in short phrases with pauses, as a voice does;
// the seed makes each recording sound different.
std::string Speech(int seconds, int seed)
{
    // Every byte starts as encoded silence, so skipped phrases stay quiet.
    std::string audio(size_t(seconds) * SampleRate, char(ALaw(0)));
    double phase = 0;
    for (size_t at = 0; at < audio.size(); ++at) {
        const double t = double(at) / SampleRate;
        const int phrase = int(t / 0.8);
        // One phrase in four is a pause, shifted by the seed: with seed 1, phrases 2, 6, 10, and
        // so on are silent.
        if ((phrase + seed) % 4 == 3)
            continue;
        const double within = std::fmod(t, 0.8) / 0.8;
        // The base pitch steps among five levels per phrase, and a half sine adds up to 60 Hz in
        // the middle of each phrase.
        const double pitch = 180 + 40 * ((phrase * 7 + seed * 3) % 5) + 60 * std::sin(within * 3.14159);
        // The phase is accumulated sample by sample, so pitch changes do not make the waveform
        // jump.
        phase += 2 * 3.14159 * pitch / SampleRate;
        const double envelope = std::sin(within * 3.14159);
        const double sample = envelope * (0.6 * std::sin(phase) + 0.25 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase));
        // The peak sum of about 0.95 times 9000 stays well inside the encoder's clamp.
        audio[at] = char(ALaw(int(sample * 9000)));
    }
    return audio;
}

// A little tune, for listening in on line 1.
std::string Tune(int seconds)
{
    static constexpr double Notes[] = {262, 294, 330, 349, 392, 349, 330, 294};
    std::string audio(size_t(seconds) * SampleRate, '\0');
    for (size_t at = 0; at < audio.size(); ++at) {
        const double t = double(at) / SampleRate;
        const double within = std::fmod(t, 0.5) / 0.5;
        // Each note lasts half a second, and the eight notes repeat.
        const double note = Notes[int(t / 0.5) % std::size(Notes)];
        audio[at] = char(ALaw(int(std::sin(within * 3.14159) * std::sin(2 * 3.14159 * note * t) * 8000)));
    }
    return audio;
}

std::tm LocalDay(int daysAgo)
{
    // Steps back whole 86400-second days from now, then splits the result into local calendar
    // fields.
    const std::time_t when = std::time(nullptr) - std::time_t(daysAgo) * 86400;
    std::tm day{};
    localtime_r(&when, &day);
    return day;
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::error_code error;
    // A failure here is not checked; the open or write below then fails, and false is returned.
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    return out.write(bytes.data(), std::streamsize(bytes.size())) && out.flush();
}

// Numbers of callers the phone book does not know.
const char* const Strangers[] = {"13912345678", "02087654321"};

bool WriteRecordings(const std::string& folder)
{
    const auto& callers = DemoCallers();
    int count = 0;
    // Day 1 is yesterday; the days run back to DemoDays.
    for (int daysAgo = 1; daysAgo <= DemoDays; ++daysAgo) {
        const std::tm day = LocalDay(daysAgo);
        for (int channel = 1; channel <= RecordingLines; ++channel) {
            RecorderIndexFile::Slots slots;
            // Between 2 and 4 recordings: channel 1 on day 1 gives 2 + 2 % 3 = 4.
            const int recordings = 2 + (channel + daysAgo) % 3;
            for (int number = 0; number < recordings; ++number) {
                // Channel 1's first recording is at minute 557, 09:17; channel 6's fourth is at
                // minute 933, 15:33, so every recording falls within the day.
                const int minutes = 9 * 60 + 17 * channel + 97 * number;
                RecorderSlot slot;
                slot.Year = day.tm_year + 1900;
                slot.Month = day.tm_mon + 1;
                slot.Day = day.tm_mday;
                slot.Hour = minutes / 60;
                slot.Minute = minutes % 60;
                slot.Second = (count * 13) % 60;
                // Mostly incoming calls, some outgoing, now and then a missed
                // one, though never yesterday, whose first recordings the walk
                // plays and downloads.
                const bool middleDay = daysAgo > 1;
                // The running count picks the type: on a day other than yesterday, a count leaving
                // 6 after division by 7 gives a missed call (2); otherwise a count leaving 2 after
                // division by 3 gives type 1, and the rest are type 0.
                slot.Type = middleDay && count % 7 == 6 ? 2 : count % 3 == 2 ? 1 : 0;
                slot.TalkTime = slot.Type == 2 ? 0 : DemoRecordingSeconds;
                // Numbers cycle through the known callers and then the strangers, eight in all.
                const size_t who = size_t(count) % (callers.size() + std::size(Strangers));
                slot.PhoneNumber = who < callers.size() ? callers[who].PhoneNumber
                                                        : Strangers[who - callers.size()];
                if (count % 5 == 1)
                    slot.Notes = "Call back about the order";
                ++count;
                // Missed calls get no audio file; the seed is the count after the increment, so
                // each file differs.
                if (slot.Type != 2 &&
                    !WriteFile(std::filesystem::path(folder) / RecorderIndexFile::AudioPath(slot, channel),
                               Speech(DemoRecordingSeconds, count)))
                    return false;
                slots[number] = slot;
            }
            // A day's index is written only once all of its audio files have been written.
            if (!slots.empty() &&
                !RecorderIndexFile::WriteDay(folder, day.tm_year + 1900, day.tm_mon + 1, day.tm_mday, channel,
                                             slots))
                return false;
        }
    }
    return true;
}

// The device's running log: a start and a few days of work.
std::string RunningLog()
{
    std::string log;
    // Oldest day first, so the log reads in time order.
    for (int daysAgo = DemoDays; daysAgo >= 1; --daysAgo) {
        const std::tm day = LocalDay(daysAgo);
        char date[16];
        std::strftime(date, sizeof date, "%Y-%m-%d", &day);
        log += std::string(date) + " 08:00:02 System started, firmware 2.4.1\n";
        log += std::string(date) + " 08:00:05 Storage mounted, 28.1G free of 29.7G\n";
        log += std::string(date) + " 08:00:07 Network up at 127.0.0.1\n";
        log += std::string(date) + " 17:30:00 Daily record index checked\n";
    }
    return log;
}

json LineStatus(int channel, int state, int ring, int talkTime, const std::string& number)
{
    // Every line in the script reports recording as enabled, matching the fixture's status.
    return {{"Channel", channel}, {"PhoneNumber", number}, {"Ring", ring},
            {"State", state},     {"TalkTime", talkTime}, {"RecordCondition", 1}};
}

json Step(int after, const json& line)
{
    // A status message naming one line only.
    return {{"After", after}, {"Status", {{"ChannelList", json::array({line})}}}};
}

} // namespace

RecorderIdentity DemoIdentity()
{
    // A 16-line recorder; the user name and empty password come from RecorderIdentity.
    RecorderIdentity identity;
    // The E names a model of the VQM62nnP family, which the program supports.
    identity.ID = "E0DEMORECORDER000001";
    identity.Model = "VQM6216P";
    identity.DisplayModel = "VQM6216P";
    identity.Version = "2.4.1";
    identity.Channels = 16;
    return identity;
}

const std::vector<DemoCaller>& DemoCallers()
{
    // Built once on first use; the recordings, phone book and call script all index into this
    // list.
    static const std::vector<DemoCaller> callers = {
        {"Ada Lovelace", "Analytical Engines", "5551234"},
        {"Grace Hopper", "Compiler Works", "5552345"},
        {"Alan Turing", "Bletchley Supplies", "5553456"},
        {"Margaret Hamilton", "Apollo Software", "5554567"},
        {"Claude Shannon", "Information Ltd", "5555678"},
        {"Katherine Johnson", "Orbit Analytics", "5556789"},
    };
    return callers;
}

json DemoPhoneBook()
{
    json book = json::array();
    for (const DemoCaller& caller : DemoCallers())
        book.push_back({{"Name", caller.Name}, {"CompanyName", caller.CompanyName},
                        {"PhoneNumber", caller.PhoneNumber}, {"Note", ""}});
    return book;
}

json DemoCalls()
{
    // States: 1 on hook, 3 ringing, 4 incoming call, 5 outgoing call.
    const auto& callers = DemoCallers();
    json calls = json::array();
    calls.push_back(Step(3000, LineStatus(2, 3, 1, 0, callers[1].PhoneNumber)));
    calls.push_back(Step(2000, LineStatus(2, 3, 2, 0, callers[1].PhoneNumber)));
    calls.push_back(Step(2000, LineStatus(2, 4, 2, 1, callers[1].PhoneNumber)));
    calls.push_back(Step(1000, LineStatus(5, 5, 0, 1, Strangers[0])));
    for (int second = 3; second <= 9; second += 3) {
        calls.push_back(Step(3000, LineStatus(2, 4, 2, second, callers[1].PhoneNumber)));
        calls.push_back(Step(0, LineStatus(5, 5, 0, second - 2, Strangers[0])));
    }
    calls.push_back(Step(2000, LineStatus(2, 1, 0, 0, "")));
    calls.push_back(Step(2000, LineStatus(7, 3, 1, 0, callers[3].PhoneNumber)));
    calls.push_back(Step(2000, LineStatus(5, 1, 0, 0, "")));
    calls.push_back(Step(2000, LineStatus(7, 3, 2, 0, callers[3].PhoneNumber)));
    calls.push_back(Step(3000, LineStatus(7, 1, 0, 0, "")));
    calls.push_back(Step(8000, LineStatus(3, 3, 1, 0, Strangers[1])));
    calls.push_back(Step(2000, LineStatus(3, 4, 1, 1, Strangers[1])));
    calls.push_back(Step(5000, LineStatus(3, 4, 1, 6, Strangers[1])));
    calls.push_back(Step(3000, LineStatus(3, 1, 0, 0, "")));
    return {{"Calls", calls}};
}

bool WriteDemoFixture(const std::string& folder, const RecorderIdentity& identity)
{
    RecorderFixture fixture(folder);
    // The default files are written first and then read back, so only the recording fields change.
    if (!WriteDefaultFixture(folder, identity))
        return false;
    // Every line records when its voltage says a call is on.
    auto status = fixture.Read(RecorderFixture::StatusFile);
    if (!status)
        return false;
    // Only the lines listed in the status, the identity's Channels, are changed here; the loop
    // below covers all channel settings files.
    for (auto& line : (*status)["ChannelList"])
        line["RecordCondition"] = 1;
    for (int channel = 1; channel <= RecorderFixture::MaximumChannels; ++channel) {
        auto setting = fixture.Read(RecorderFixture::ChannelSettingFile(channel));
        if (!setting)
            return false;
        (*setting)["RecordCondition"] = 1;
        if (!fixture.Write(RecorderFixture::ChannelSettingFile(channel), *setting))
            return false;
    }
    return fixture.Write(RecorderFixture::StatusFile, *status) && WriteRecordings(folder) &&
           WriteFile(std::filesystem::path(folder) / "Log.txt", RunningLog()) &&
           WriteFile(std::filesystem::path(folder) / RecorderFixture::AudioFile(1), Tune(16)) &&
           fixture.Write("PhoneBook.json", DemoPhoneBook()) &&
           fixture.Write(RecorderCallPlayer::CallsFile, DemoCalls());
}
