/*
 * Defines DeviceId as JString's value, using the common and core headers.
 */
#include <app/common/DeviceId.h>
#include <corekit/JString.h>

int DeviceId() { return JString(); }
