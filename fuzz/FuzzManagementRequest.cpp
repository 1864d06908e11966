// The bodies of the management requests: the first byte picks the operation,
// the rest is the body. Every body is answered with OK, a JSON object or an
// error, and the devices left afterwards are exactly those the answers report.
#include "FuzzFolder.h"

#include <app/VirtualDevice/AdminPassword.h>
#include <app/VirtualDevice/VirtualDeviceManager.h>
#include <app/VirtualDevice/WebServer.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace VirtualDevice;
using nlohmann::json;

static void Require(bool condition)
{
    if (!condition)
        std::abort();
}

static WebReply& Send(const std::string& operation, const std::string& body, WebReply& reply)
{
    WebRequest request;
    request.method = "POST";
    request.target = "/VirtualDevice/" + operation;
    request.host = "127.0.0.1";
    request.contentType = "application/json";
    request.hasBody = !body.empty();
    request.body = body;
    request.peerAddress = "127.0.0.1";
    WebServer::Instance()->HandleRequest(request, reply);
    return reply;
}

static json List()
{
    WebReply reply;
    json list = json::parse(Send("List", {}, reply).body);
    Require(list.is_object() && (list["Array"].is_null() || list["Array"].is_array()));
    return list["Array"].is_null() ? json::array() : list["Array"];
}

static std::string Folder;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Folder = FuzzFolder::Make("management");
    Require(!Folder.empty());
    setenv("XDG_DATA_HOME", Folder.c_str(), 1);
    AdminPassword::Set(AdminPassword::DigestOf("fuzz"));
    VirtualDeviceManager::Instance();
    WebReply reply;
    Require(Send("Create", R"({"Name":"Kept"})", reply).status == 200);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const Operations[] = {"Create",        "Rename",        "Delete",
                                             "SetRecordPath", "GetRecordPath", "List"};
    if (size == 0)
        return 0;
    const std::string operation = Operations[data[0] % 6];
    std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string kept = List()[0]["ID"];
    if (operation == "SetRecordPath") {
        // Record folders are made where the body says: only inside the fuzzer's folder.
        json parsed = json::parse(body, nullptr, false);
        if (parsed.is_object() && parsed.contains("Path") && parsed["Path"].is_string())
            parsed["Path"] = Folder + "/records/" + std::to_string(parsed["Path"].get<std::string>().size());
        body = parsed.is_discarded() ? body : parsed.dump(-1, ' ', false, json::error_handler_t::replace);
    } else if (operation == "Delete") {
        // Only devices this input made may go.
        json parsed = json::parse(body, nullptr, false);
        if (parsed.is_object() && parsed.contains("ID") && parsed["ID"] == kept)
            return 0;
    }
    WebReply reply;
    Send(operation, body, reply);
    Require(reply.kind == WebReply::Kind::Text);
    Require(reply.status == 200 || reply.status == 500);
    if (reply.status == 200 && !reply.body.empty())
        Require(json::accept(reply.body));
    json devices = List();
    Require(devices.size() == (operation == "Create" && reply.status == 200 ? 2u : 1u));
    for (const json& device : devices) {
        if (device["ID"] != kept)
            Require(Send("Delete", json{{"ID", device["ID"]}}.dump(), reply).status == 200);
    }
    return 0;
}
