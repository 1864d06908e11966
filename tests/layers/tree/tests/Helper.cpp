#include <app/shell/Skin.h>

int Helper(void) { return Skin(); }
