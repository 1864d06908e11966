#pragma once

#include "RecorderDefaults.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// The recorder that a person without one tries the program with, and that
// the whole-program walk drives: a supported model with 16 lines, recordings
// on the DemoDays days before today, in office hours, from callers that its phone book
// names and from a few it does not, live audio on line 1, and a round of
// calls (Calls.json, see RecorderCallPlayer.h) that ring, talk and hang up on
// some lines.
struct DemoCaller
{
    std::string Name;
    std::string CompanyName;
    std::string PhoneNumber;
};

constexpr int DemoDays = 5;
// Seconds of audio in each recording.
constexpr int DemoRecordingSeconds = 12;

// The identity of the demonstration recorder; the password is the caller's.
RecorderIdentity DemoIdentity();
const std::vector<DemoCaller>& DemoCallers();
// The callers as ParlonApp's contacts file ("Contacts.json") holds them.
nlohmann::json DemoPhoneBook();
// The round of calls as Calls.json holds it.
nlohmann::json DemoCalls();

// The default fixture of that identity, every line recording on voltage,
// then the recordings (dated from the local date today), a running log, the live audio, the phone book as "PhoneBook.json" and
// the calls.
[[nodiscard]] bool WriteDemoFixture(const std::string& folder, const RecorderIdentity& identity);
