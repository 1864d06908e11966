#include <app/common/Language.h>
#include <app/device/Device.h>

int Device(void) { return Language(); }
