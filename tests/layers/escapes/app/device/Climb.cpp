#include <app/device/../shell/Skin.h>
