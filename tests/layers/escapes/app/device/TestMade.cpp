#include <TestStamp.h>
