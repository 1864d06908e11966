#pragma once

#include <corekit/JString.h>

#include <curl/curl.h>

// The set-up every libcurl transfer of ours shares: the URL, no signals, no
// proxy from the environment, its time-outs and its stall limit, and the
// callbacks that take the headers and the body and, from the progress
// callback, end the transfer once its owner stops.
struct CurlTransfer
{
    long ConnectTimeoutSeconds = 10;
    // 0 for no limit on the whole transfer.
    long TimeoutSeconds = 60;
    // A transfer slower than LowSpeedBytes a second for LowSpeedSeconds has
    // stalled; 0 seconds turns the check off.
    long LowSpeedBytes = 1;
    long LowSpeedSeconds = 0;
    curl_write_callback OnHeader = nullptr;
    curl_write_callback OnBody = nullptr;
    curl_xferinfo_callback OnProgress = nullptr;
    // What each callback is given.
    void* User = nullptr;

    // Sets these options on the handle for a transfer of url.
    void SetUp(CURL* curl, const JString& url) const;

    // libcurl's process-wide set-up; runs once, before the program starts threads.
    static void GlobalInit();

    // Every transfer set up from now on has its time-outs and its stall
    // limit divided by this number (1, the program's own, at first): tests
    // that wait for a stall or a peer that never answers see it end in a
    // second or two instead of minutes. libcurl counts the stall limit in
    // whole seconds, so it stays at least one.
    static void SetTimeDivisor(long divisor);
};
