#pragma once

#include <app/device/DeviceStatusData.h>

#include <corekit/JString.h>

#include <cstdint>
#include <functional>

class SoftwareSettings;

// What the main window remembers of one line of a registered device between
// its status changes: the state and ring count it last saw, and whether a
// call popup has been opened for the call now on the line.
struct PopupChannelState
{
    std::int8_t LastState = -1;
    int LastRing = 0;
    bool PopupShown = false;
};

enum class CallPopupKind
{
    None,
    Incoming,
    Outgoing,
};

// The call popup that a line's new status asks for, if any, with the line's
// record brought up to that status. An incoming call (ringing from the
// second ring on) or an outgoing call opens one popup per call, when the call
// popups for its direction are on, the login may see the line (allowed), the
// number is not empty and either popups for unknown numbers are on or the
// phone book knows it (isKnown, asked only then). A line that is lost, on hook,
// not supported or not reported ends the call.
CallPopupKind DecideCallPopup(PopupChannelState& record, const ChannelStatusData& status,
                              const SoftwareSettings& settings, bool allowed,
                              const std::function<bool(const JString&)>& isKnown);
