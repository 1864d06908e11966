#include <ShellVersion.h>
