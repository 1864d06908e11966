#pragma once

#include <app/device/HttpClient.h>

#include <corekit/JString.h>

// The vendor's update server, shared by the application's self-update and the
// devices' firmware release check. Its address is fixed at build time; the
// environment variables PARLON_UPDATE_SERVER_URL and PARLON_UPDATE_CA_BUNDLE
// override the address and the trusted authorities, for tests only.
namespace UpdateServer {

// Without a trailing "/".
JString BaseUrl();
// The application's folder: the base followed by "/Firmware/ParlonApp/".
JString ApplicationUrl();
// Https only, with the test override of the trusted authorities.
void Secure(HttpRequest& request);

} // namespace UpdateServer
