/*
 * Defines UpdatePath as returning zero, including its header by relative path.
 */
#include "UpdatePath.h"

int UpdatePath() { return 0; }
