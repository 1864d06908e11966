#include "JWidget.h"

int JWidget(void) { return JString(); }
