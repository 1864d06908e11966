#include <app/shell/UpdatePath.h>
#include <app/shell/Skin.h>
#include <corekit/JString.h>
