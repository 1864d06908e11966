#pragma once

#include "RecorderScript.h"

#include <optional>
#include <string>
#include <vector>

// Fault modes by name, so that a recorder run as a program can misbehave for
// a test that drives ParlonApp from another process. A fault names an
// operation as scripting does and one or more modes: "Log.txt=oversize:1073741824,drip:65536".
//
//   refuse[:TEXT]    status 500 with TEXT (default "Refused") in all three languages
//   longerror:N      status 500 with three texts of N bytes each
//   malformed        status 200 with a body that is not JSON
//   file:NAME        status 200 with the bytes of the fixture's file NAME, as they are
//   names:N:BYTES    status 200 with a play-back file list of N names of BYTES bytes each
//   objects:BYTES    status 200 with BYTES bytes of JSON: arrays of empty objects
//   stall, drop      as Stall and Drop
//   delay:MS         the answer MS milliseconds later
//   oversize:N       the answer padded to N bytes, announced with its length
//   chunked:N        the same without a length, in chunked coding
//   drip:BYTES       the answer's body at BYTES bytes a second
//   flood[:MS]       (StatusMonitor) once a status monitor opens, every line
//                    rings, talks and hangs up without pause, a step every
//                    MS milliseconds (default 10), until the recorder stops
//
// Modes that replace the answer (the first seven) combine with the others.
namespace RecorderFaults {

// Faults the fixture folder holds: {"Operation": "modes", ...}, read on every request.
constexpr const char* FixtureFile = "Faults.json";

// Splits "Operation=modes"; false when there is no "=" or a side is empty.
[[nodiscard]] bool Split(const std::string& fault, std::string& operation, std::string& modes);
// The rule for the modes; empty with a reason in error when a mode is unknown,
// its number does not read or its file is missing.
std::optional<RecorderScript::Rule> Parse(const std::string& modes, const std::string& folder,
                                          std::string& error);
// The rule the fixture's FixtureFile gives the operation, if any.
std::optional<RecorderScript::Rule> FromFixture(const std::string& folder, const std::string& operation);

// {"List": [...]} of count distinct names of `bytes` bytes each (at least
// the 6 digits that tell them apart).
std::string Names(size_t count, size_t bytes);
// `bytes` bytes of JSON (spaces at the end): an array of arrays of 4000
// empty objects each, as many as fit.
std::string EmptyObjects(size_t bytes);

// Error texts of `bytes` bytes each (whole characters), English, Simplified
// and Traditional Chinese.
std::vector<std::string> LongErrorTexts(size_t bytes);

} // namespace RecorderFaults
