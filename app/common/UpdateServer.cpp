#include <app/common/UpdateServer.h>

#include <algorithm>
#include <cctype>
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

bool Configured()
{
    const std::string url = BaseUrl().StdString();
    const size_t scheme = url.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    std::string host = url.substr(start, url.find_first_of(":/", start) - start);
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    while (!host.empty() && host.back() == '.')
        host.pop_back();
    return host != "invalid" && !host.ends_with(".invalid");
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
