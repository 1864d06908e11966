/*
 * Keeps a loopback listener's one-slot queue filled by a connection from its own socket, so later
 * connects to that port get no answer; Port and Url give 0 and port 0 unless that connection
 * succeeded.
 */
#include "support/UnansweredPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

UnansweredPort::UnansweredPort()
{
    // A listener that could not open reports port 0, and mPort then stays 0.
    if (mListener.Port() == 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(mListener.Port()));
    mFiller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (mFiller < 0 || connect(mFiller, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return;
    mPort = mListener.Port();
}

UnansweredPort::~UnansweredPort()
{
    if (mFiller >= 0)
        close(mFiller);
}

std::string UnansweredPort::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(mPort) + path;
}
