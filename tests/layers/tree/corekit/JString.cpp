/*
 * Defines JString as returning zero, the core kit's base function here.
 */
#include <corekit/JString.h>

int JString() { return 0; }
