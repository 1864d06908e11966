#pragma once

#include <app/shell/DeviceTabBar.h>

// The strip across the top of a page that works on one device at a time: a
// container docked at the top, 40 pixels high with 5 of padding above, filled
// by the device tabs, which draw a line along their bottom.
DeviceTabBar* AddDeviceTabHeader(JWidget* page, DeviceTabBar::AllTabMode mode);
