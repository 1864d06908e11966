#include <app/device/Device.h>
#include <viewkit/JWidget.h>
