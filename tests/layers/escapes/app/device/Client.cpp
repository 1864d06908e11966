#include <app/common/DeviceId.h>
#include <corekit/JString.h>
#include "../shell/Window.h"
