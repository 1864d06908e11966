#include <app/common/DeviceId.h>
#include <corekit/JString.h>

int main(void) { return DeviceId() + JString(); }
