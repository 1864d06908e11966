#pragma once

#include "support/ChildProcess.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Helpers of the audio and download tests: independent peers and tools run
// as real processes, and a log of values a signal delivered on any thread.

// python3 -m http.server over a folder, on 127.0.0.1 and a free port.
class FolderHttpServer
{
public:
    explicit FolderHttpServer(const std::string& folder)
        : mServer({"python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder})
    {
        // "Serving HTTP on 127.0.0.1 port N (http://127.0.0.1:N/) ..."
        std::string line = mServer.ReadLine();
        auto start = line.find("(http://");
        auto end = line.find(')', start);
        if (start != std::string::npos && end != std::string::npos)
            mBaseUrl = line.substr(start + 1, end - start - 1);
    }
    // "http://127.0.0.1:N/", or empty when the server did not start.
    const std::string& BaseUrl() const { return mBaseUrl; }

private:
    ChildProcess mServer;
    std::string mBaseUrl;
};

// tests/services/audio_http_peer.py.
class AudioHttpPeer
{
public:
    AudioHttpPeer() : mPeer({"python3", "tests/services/audio_http_peer.py"}) { mPort = mPeer.ReadLine(); }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + mPort + path; }
    bool IsUp() const { return !mPort.empty(); }

private:
    ChildProcess mPeer;
    std::string mPort;
};

// The standard output of a command line made of test-controlled paths.
inline std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

template <typename T> class SignalLog
{
public:
    void Add(const T& value)
    {
        std::lock_guard lock(mMutex);
        mValues.push_back(value);
        mChanged.notify_all();
    }
    // Waits until test() holds for the values logged so far.
    bool WaitFor(const std::function<bool(const std::vector<T>&)>& test, int seconds = 60)
    {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, std::chrono::seconds(seconds), [&] { return test(mValues); });
    }
    bool WaitForValue(const T& value, int seconds = 60)
    {
        return WaitFor(
            [&](const std::vector<T>& values) {
                for (const T& logged : values) {
                    if (logged == value)
                        return true;
                }
                return false;
            },
            seconds);
    }
    std::vector<T> Values()
    {
        std::lock_guard lock(mMutex);
        return mValues;
    }
    void Clear()
    {
        std::lock_guard lock(mMutex);
        mValues.clear();
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<T> mValues;
};
