#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One request as the recorder received it; also an entry of its request log.
struct RecorderRequest
{
    std::string Method;
    // The path with its query, as sent ("/Device/Login?ID=...").
    std::string Target;
    std::string Body;
    // The number of the connection that carried it, counting from 1, so that
    // tests can tell whether requests shared a connection.
    uint64_t Connection = 0;
    // When its last byte arrived.
    std::chrono::steady_clock::time_point Received;
};

// How the bytes of an answer go out, for fault modes; the default sends the
// body as it is, at once, with its length.
struct RecorderDelivery
{
    // The body followed by filler up to this many bytes (spaces, or zero
    // bytes for application/octet-stream), made while they are sent, so the
    // recorder never holds them; 0 keeps the body as it is.
    uint64_t PadTo = 0;
    // Sent in chunks without a Content-Length.
    bool Chunked = false;
    // At most this many bytes of body a second; 0 for as fast as the client reads.
    uint64_t BytesPerSecond = 0;

    bool IsPlain() const { return PadTo == 0 && !Chunked && BytesPerSecond == 0; }
};

// What the recorder does with one request.
struct RecorderReply
{
    enum class Action
    {
        Answer,
        // Keep the connection open and never answer.
        Stall,
        // Close the connection without answering.
        Drop,
        // Accept a WebSocket upgrade.
        Upgrade,
        // Announce AnnouncedLength bytes, send only the Body, then close, or
        // with HoldOpen send nothing more and keep the connection open.
        CutShort,
    };

    Action Kind = Action::Answer;
    int Status = 200;
    std::string ContentType = "application/json;charset=utf-8";
    std::string Body;
    // The answer is written this long after the request arrived.
    std::chrono::milliseconds Delay{0};
    size_t AnnouncedLength = 0;
    bool HoldOpen = false;
    RecorderDelivery Delivery;

    // An upgraded socket joins this group, to which tests push messages, and
    // sends the Stream bytes by itself as binary messages of StreamChunk
    // bytes, one per StreamInterval, from the start again after the end.
    std::string Socket;
    std::shared_ptr<const std::string> Stream;
    size_t StreamChunk = 0;
    std::chrono::milliseconds StreamInterval{0};

    static RecorderReply Json(std::string body);
    // Status 500 with the error envelope {"Error":[texts...]}.
    static RecorderReply Refusal(const std::vector<std::string>& texts);
    static RecorderReply Stalled();
    static RecorderReply Dropped();
    static RecorderReply Upgraded(std::string socket);
};
