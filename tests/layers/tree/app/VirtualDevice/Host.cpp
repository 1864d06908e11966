/*
 * Host whose main adds the common layer's DeviceId to JString's value.
 */
#include <app/common/DeviceId.h>
#include <corekit/JString.h>

int main() { return DeviceId() + JString(); }
