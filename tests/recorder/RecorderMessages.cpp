/*
 * Builds the common RecorderReply shapes. Each factory starts from a default reply (Answer, status
 * 200, JSON content type, no delay, plain delivery) and changes only the fields its kind needs.
 */
#include "RecorderMessages.h"

#include <nlohmann/json.hpp>

RecorderReply RecorderReply::Json(std::string body)
{
    RecorderReply reply;
    reply.Body = std::move(body);
    return reply;
}

RecorderReply RecorderReply::Refusal(const std::vector<std::string>& texts)
{
    RecorderReply reply;
    reply.Status = 500;
    // dump with indent -1 gives compact JSON, and the replace handler turns invalid UTF-8 in the
    // texts into replacement characters instead of throwing.
    reply.Body =
        nlohmann::json{{"Error", texts}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return reply;
}

RecorderReply RecorderReply::Stalled()
{
    RecorderReply reply;
    reply.Kind = Action::Stall;
    return reply;
}

RecorderReply RecorderReply::Dropped()
{
    RecorderReply reply;
    reply.Kind = Action::Drop;
    return reply;
}

RecorderReply RecorderReply::Upgraded(std::string socket)
{
    RecorderReply reply;
    reply.Kind = Action::Upgrade;
    reply.Socket = std::move(socket);
    return reply;
}
