/*
 * Defines Language as DeviceId's value, including its own header by relative path.
 */
#include "Language.h"
#include <app/common/DeviceId.h>

int Language() { return DeviceId(); }
