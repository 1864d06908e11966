#pragma once

#include <string>

// The temporary folder that stands in for this test process's home. HOME and
// the XDG folders point inside it, so tests never touch the real home and can
// run in parallel.
const std::string& TestHome();

// Called by the test main around the whole run.
void SetUpTestHome();
void TearDownTestHome();

// A fresh folder inside TestHome().
std::string MakeTestFolder(const std::string& name);
