/*
 * Walks the system's interface list once, keeps non-loopback IPv4 addresses as dotted text, and
 * frees the list before returning.
 */
#include <corekit/JNetwork.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

bool JNetwork::GetNetWorkCardList(JVector<JString>& vector)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        // The AF_INET check above is what makes this cast to the IPv4 address structure valid.
        in_addr address = reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr;
        if (address.s_addr == INADDR_ANY)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &address, text, sizeof text))
            vector.Append(JString(text));
    }
    freeifaddrs(list);
    return true;
}
