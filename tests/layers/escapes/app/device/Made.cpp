#include <ShellStamp.h>
