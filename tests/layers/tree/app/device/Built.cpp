// Headers generated into the top build folder: by the top folder as CMake
// runs, and by commands of the top folder and of the common layer.
#include <BuildStamp.h>
#include <CommonStamp.h>
#include <Version.h>

const char* Version() { return FIXTURE_VERSION; }
