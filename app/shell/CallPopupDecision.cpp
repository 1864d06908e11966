/*
 * Decides from each new line status whether to open a call popup. PopupChannelState records per
 * line whether a popup is already open for the current call, so each call gets at most one.
 */
#include <app/shell/CallPopupDecision.h>

#include <app/common/SoftwareSettings.h>

namespace {

// Only these states are told apart here; any other state keeps the call going.
constexpr int Lost = 0, OnHook = 1, Ringing = 3, Outgoing = 5, NotSupport = 9, NotReported = -1;

bool EndsTheCall(int state)
{
    return state == Lost || state == OnHook || state == NotSupport || state == NotReported;
}

} // namespace

CallPopupKind DecideCallPopup(PopupChannelState& record, const ChannelStatusData& status,
                              const SoftwareSettings& settings, bool allowed,
                              const std::function<bool(const JString&)>& isKnown)
{
    CallPopupKind kind = CallPopupKind::None;
    if (EndsTheCall(status.State)) {
        // The call has ended, so the next call may open a popup again.
        record.PopupShown = false;
    } else {
        // The first ring does not yet count as an incoming call.
        const bool incoming = status.State == Ringing && status.Ring > 1;
        const bool outgoing = status.State == Outgoing;
        const bool wanted =
            (incoming && settings.StatusPopupComingCall) || (outgoing && settings.StatusPopupOutgoingCall);
        // isKnown is called only when popups for unknown numbers are off and every other condition
        // holds.
        if (settings.StatusPopup && !record.PopupShown && allowed && !status.PhoneNumber.IsEmpty() &&
            wanted && (settings.StatusPopupStrangeNumber || isKnown(status.PhoneNumber))) {
            kind = outgoing ? CallPopupKind::Outgoing : CallPopupKind::Incoming;
            record.PopupShown = true;
        }
    }
    // The last state and ring are updated on every call, whether or not a popup opens.
    record.LastState = status.State;
    record.LastRing = status.Ring;
    return kind;
}
