#include "Generated.h"
