#include <app/pages/DeviceManagePage.h>

DeviceManagePage::DeviceManagePage() : TabPageBase(WithoutTabButton) {}

DeviceManagePage::~DeviceManagePage() = default;
