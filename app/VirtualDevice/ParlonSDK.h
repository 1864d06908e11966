#pragma once

namespace VirtualDevice {

// The service's entry points. Init creates the environment's work folder and
// starts the web server; it returns the web server's port, -1 when no port
// could be opened. A second Init while running changes nothing. Exit stops
// the service; it does nothing while the service is stopped. Neither may run
// concurrently with the other.
int ParlonSDK_Init();
void ParlonSDK_Exit();

} // namespace VirtualDevice
