#pragma once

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
// The test override of the trusted authorities (a PEM file), if any.
const char* CaBundle();

// Https only, with the test override of the trusted authorities. A template
// over the HTTP client's request, which lives in a layer above this one.
template <typename Request> void Secure(Request& request)
{
    request.HttpsOnly = true;
    if (const char* bundle = CaBundle())
        request.CaBundle = bundle;
}

} // namespace UpdateServer
