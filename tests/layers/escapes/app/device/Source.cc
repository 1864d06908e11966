#include <app/shell/Skin.h>
