/*
 * Opens a TCP listener on loopback in the constructor and closes its descriptor in the destructor;
 * the port stays 0 unless every step succeeds.
 */
#include "support/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackListener::LoopbackListener(int backlog, int port)
{
    mHandle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    socklen_t size = sizeof address;
    // Each step runs only if the one before succeeded, and getsockname reads back the bound port,
    // so asking for port 0 yields whichever free port the system picked.
    if (mHandle >= 0 && bind(mHandle, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        listen(mHandle, backlog) == 0 && getsockname(mHandle, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        mPort = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener()
{
    if (mHandle >= 0)
        close(mHandle);
}
