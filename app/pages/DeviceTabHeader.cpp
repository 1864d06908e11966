/*
 * Puts the tab bar in its own top-docked container, so height and padding stay with the container
 * while the bar fills it.
 */
#include <app/pages/DeviceTabHeader.h>

#include <viewkit/JContainer.h>

DeviceTabBar* AddDeviceTabHeader(JWidget* page, DeviceTabBar::AllTabMode mode)
{
    auto* header = new JContainer(page);
    header->SetDock(JDockTop);
    header->SetGeometry({0, 0, 0, 39});
    header->SetPadding({5, 0, 0, 0});
    auto* bar = new DeviceTabBar(header, mode);
    bar->SetDock(JDockFill);
    bar->SetBorder({0, 1, 0, 0});
    return bar;
}
