#include <corekit/../viewkit/JWidget.h>
