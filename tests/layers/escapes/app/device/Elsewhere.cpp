#include <Elsewhere.h>
