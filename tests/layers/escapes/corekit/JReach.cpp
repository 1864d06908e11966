#include <viewkit/JWidget.h>
