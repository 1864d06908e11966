#pragma once

#include <app/VirtualDevice/WebConnection.h>
#include <app/VirtualDevice/WebServer.h>

#include <atomic>

// The web server tests' target under "Echo": "Socket" upgrades, "Error"
// answers code 11, "Json" a text with "%" in it, "Size" the length of the body
// it takes (the one operation that takes a body); other operations it leaves
// to the static files.
struct EchoTarget final : VirtualDevice::WebInterface
{
    explicit EchoTarget(VirtualDevice::WebServer& server) : server(server) {}

    bool Entry(VirtualDevice::WebConnection* connection, JVector<VirtualDevice::WebString>& segments) override
    {
        std::string_view operation = segments.Size() > 1 ? segments[1].View() : "";
        if (operation == "Socket")
            server.UpgradeWebSocket(connection, this);
        else if (operation == "Error")
            connection->ResponseError(11);
        else if (operation == "Json")
            connection->ResponseJson(nlohmann::json{{"Text", "100% %s %n"}});
        else if (operation == "Size")
            connection->ResponseJson(nlohmann::json{{"Size", connection->Request().body.size()}});
        else
            return false;
        return true;
    }

    bool TakesBody(const JVector<VirtualDevice::WebString>& segments) const override
    {
        return segments.Size() > 1 && segments[1] == VirtualDevice::WebString("Size");
    }

    void WebSocketClose(VirtualDevice::WebConnectionId) override { ++closes; }

    VirtualDevice::WebServer& server;
    std::atomic<int> closes{0};
};
