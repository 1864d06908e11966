#include <linked/Skin.h>
