/*
 * Gives the update server's address, taken from the non-empty PARLON_UPDATE_SERVER_URL environment
 * variable or else from the build-time value, and the optional CA bundle path.
 */
#include <app/common/UpdateServer.h>

#include <cstdlib>

namespace UpdateServer {

JString BaseUrl()
{
    const char* overridden = std::getenv("PARLON_UPDATE_SERVER_URL");
    std::string url = overridden && *overridden ? overridden : PARLON_UPDATE_SERVER_URL;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return JString(url);
}

JString ApplicationUrl()
{
    return BaseUrl() + "/Firmware/ParlonApp/";
}

const char* CaBundle()
{
    return std::getenv("PARLON_UPDATE_CA_BUNDLE");
}

} // namespace UpdateServer
