#pragma once

#include <string>

// The temporary folder that stands in for this test process's home. HOME and
// the XDG folders point inside it, so tests never touch the real home and can
// run in parallel.
const std::string& TestHome();

// Called by the test main around the whole run.
void SetUpTestHome();
void TearDownTestHome();

// A fresh folder inside TestHome(): it goes when the test (or the test
// suite, from its set-up) that made it ends.
std::string MakeTestFolder(const std::string& name);
// A folder outside the home that lasts until the program ends: for what a
// program makes once and shares between its tests.
std::string MakeLastingFolder(const std::string& name);
