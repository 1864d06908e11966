#include <app/common/Language.h> // a comment may follow the path
#include <app/device/Device.h>
#include <app/device/Quiet.h>

int Device() { return Language(); }
