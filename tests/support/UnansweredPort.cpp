#include "support/UnansweredPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

UnansweredPort::UnansweredPort()
{
    mListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A backlog of 0 leaves room for one connection that nobody accepts.
    if (mListener < 0 || bind(mListener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(mListener, 0) != 0 ||
        getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    mFiller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (mFiller < 0 || connect(mFiller, reinterpret_cast<sockaddr*>(&address), length) != 0)
        return;
    mPort = ntohs(address.sin_port);
}

UnansweredPort::~UnansweredPort()
{
    for (int socket : {mFiller, mListener})
        if (socket >= 0)
            close(socket);
}

std::string UnansweredPort::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(mPort) + path;
}
