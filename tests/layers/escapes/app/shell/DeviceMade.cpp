#include <DeviceStamp.h>
