#pragma once

#include <app/VirtualDevice/WebRequest.h>

#include <string>
#include <vector>

// Helpers for the tests that run the virtual-device service with its devices.

// The service as a new process finds it: stopped, a web server that never
// listened, and a manager that has just read the devices written so far.
void ServiceAsNew();

// A UDP port that was free a moment ago, for the discovery responder.
int FreeUdpPort();

// A device folder as "Create" leaves it, written before the service loads it.
void WriteDeviceFolder(const std::string& id, const std::string& name);
std::string DeviceFolder(const std::string& id);

struct CurlAnswer
{
    int status = 0;
    std::string body;
};

// One request by the curl program on 127.0.0.1: a POST of the body when one is
// given, else a GET. A body goes as "application/json" unless headers are
// given ("Name: value" each), which are then sent instead.
CurlAnswer Curl(int port, const std::string& target, const std::string& body = {},
                const std::vector<std::string>& headers = {});

// Routes one request through the web server's routing seam, as if a program
// on that peer sent it to "127.0.0.1" (a body as JSON).
void Route(const std::string& target, const std::string& body, const std::string& peer,
           ::VirtualDevice::WebReply& reply);
