#include <app/services/Player.h>
#include <app/shell/Skin.h>
#include <viewkit/JWidget.h>

int Skin(void) { return Player() + JWidget(); }
