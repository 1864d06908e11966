#include <corekit/JString.h>

int JString(void) { return 0; }
