#include <corekit/JString.h>
#include <app/common/Language.h>
