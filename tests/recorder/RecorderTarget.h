#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// A request target split for routing: "/Device/GetChannelSetting?Token=T&Channel=3"
// names the operation "GetChannelSetting" with the query values decoded.
struct RecorderTarget
{
    std::string Path;
    // The segment after "/Device/" ("RecordFiles" for the record files),
    // "Log.txt" for the running log; empty for any other path.
    std::string Operation;
    std::map<std::string, std::string> Query;

    static RecorderTarget Parse(std::string_view target);

    std::optional<std::string> Value(const std::string& name) const;
    // The 1-based "Channel" of the query, or 0 when it is missing or not a line
    // of the device.
    int Channel() const;
};
