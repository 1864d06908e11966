/*
 * Includes the core kit's string header, then declares JWidget's int function.
 */
#include <corekit/JString.h>

int JWidget();
