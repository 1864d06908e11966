#include "UpdatePath.h"

int UpdatePath(void) { return 0; }
