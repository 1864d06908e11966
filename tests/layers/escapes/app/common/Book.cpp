#include <app/common/Language.h>
#include <app/device/Device.h>
