/*
 * Defines JWidget as JString's value, reached through JWidget's own header here.
 */
#include "JWidget.h"

int JWidget() { return JString(); }
