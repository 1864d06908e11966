#pragma once

// A TCP socket listening on 127.0.0.1, on the port given or, with 0, on one
// the system chooses, for as long as it lives.
class LoopbackListener
{
public:
    explicit LoopbackListener(int backlog, int port = 0);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int Handle() const { return mHandle; }
    // 0 when it could not listen.
    int Port() const { return mPort; }

private:
    int mHandle = -1;
    int mPort = 0;
};
