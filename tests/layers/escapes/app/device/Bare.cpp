#include <Skin.h>
