#include "up/Skin.h"
