/*
 * Runs each row of Cases through DecideCallPopup. A row sets the four popup switches of
 * SoftwareSettings, the line's previous record, the new ChannelStatusData, a number lookup that
 * returns the row's known flag, and whether the row's login may see the row's channel. It then
 * fixes the popup kind that must come back and what the record holds afterwards. Whatever the
 * kind, the record's last state and ring must equal the new status's, so every call updates the
 * record in place.
 */
#include <app/common/SoftwareSettings.h>
#include <app/device/Device.h>
#include <app/shell/CallPopupDecision.h>

#include <gtest/gtest.h>

#include <vector>

// When a line's status change opens a call popup, and what the line's record
// keeps of it; and which lines the login may see.

namespace {

// The logins of a four-line device whose accounts are an administrator and
// an operator who sees the second line only (and, beyond the device's
// lines, the sixth).
enum class Login
{
    Unknown,
    Administrator,
    Operator,
};

// Login::Unknown gives the name "visitor", which matches neither account in UserList. Channels = 4
// puts channel indices 4 and 5 past the device, even though the operator holds permission for
// index 5.
Device::LoginAccess Access(Login login)
{
    Device::LoginAccess access;
    access.Channels = 4;
    UserAccountData administrator;
    administrator.UserName = "admin";
    administrator.Permission[0] = 1;
    UserAccountData operatorAccount;
    operatorAccount.UserName = "desk";
    operatorAccount.ChannelsPermission[1] = 1;
    operatorAccount.ChannelsPermission[5] = 1;
    access.UserList.push_back(administrator);
    access.UserList.push_back(operatorAccount);
    access.UserName = login == Login::Administrator ? "admin" : login == Login::Operator ? "desk" : "visitor";
    return access;
}

// The defaults, used as On, turn every switch on except strange, which feeds
// StatusPopupStrangeNumber. Strange turns that one on as well.
struct Settings
{
    bool popup = true;
    bool incoming = true;
    bool outgoing = true;
    bool strange = false;
};

struct Case
{
    const char* what;
    // The line before: its state and whether its call had a popup.
    int lastState;
    bool shown;
    // The new status.
    int state;
    int ring;
    const char* number;
    Settings settings;
    // The trailing defaults describe the administrator on channel 0 with a known number, expecting
    // no popup and PopupShown false. A short row is therefore a case where nothing opens.
    Login login = Login::Administrator;
    int channel = 0;
    bool known = true;
    // What follows.
    CallPopupKind kind = CallPopupKind::None;
    bool shownAfter = false;
};

constexpr auto None = CallPopupKind::None;
constexpr auto Incoming = CallPopupKind::Incoming;
constexpr auto Outgoing = CallPopupKind::Outgoing;
constexpr Settings On{};
constexpr Settings Strange{true, true, true, true};

// Worked pair: "the first ring" (ring 1) expects None and PopupShown false, while "the second
// ring" (ring 2) expects Incoming and PopupShown true. "a further ring of the same call", where
// PopupShown is already true, expects None with PopupShown staying true.
const std::vector<Case> Cases = {
    {"the first ring", 1, false, 3, 1, "5551234", On},
    {"the second ring", 3, false, 3, 2, "5551234", On, Login::Administrator, 0, true, Incoming, true},
    {"a further ring of the same call", 3, true, 3, 3, "5551234", On, Login::Administrator, 0, true, None,
     true},
    {"off hook keeps the call", 3, true, 2, 0, "5551234", On, Login::Administrator, 0, true, None, true},
    {"incoming keeps the call", 3, true, 4, 0, "5551234", On, Login::Administrator, 0, true, None, true},
    {"auto answer keeps the call", 3, true, 6, 0, "5551234", On, Login::Administrator, 0, true, None, true},
    {"voice keeps the call", 4, true, 7, 0, "5551234", On, Login::Administrator, 0, true, None, true},
    {"silence keeps the call", 7, true, 8, 0, "5551234", On, Login::Administrator, 0, true, None, true},
    {"lost ends the call", 4, true, 0, 0, "5551234", On},
    {"on hook ends the call", 4, true, 1, 0, "", On},
    {"not supported ends the call", 4, true, 9, 0, "", On},
    {"not reported ends the call", 4, true, -1, 0, "", On},
    {"ringing again after on hook", 1, false, 3, 2, "5551234", On, Login::Administrator, 0, true, Incoming,
     true},
    {"dialling out", 1, false, 5, 0, "5551234", On, Login::Administrator, 0, true, Outgoing, true},
    {"dialling out, outgoing popups off", 1, false, 5, 0, "5551234", {true, true, false, false}},
    {"ringing, incoming popups off", 3, false, 3, 2, "5551234", {true, false, true, false}},
    {"call popups off", 3, false, 3, 2, "5551234", {false, true, true, true}},
    {"an unknown number", 3, false, 3, 2, "5550000", On, Login::Administrator, 0, false},
    {"an unknown number, unknown numbers on", 3, false, 3, 2, "5550000", Strange, Login::Administrator, 0,
     false, Incoming, true},
    {"no number", 3, false, 3, 2, "", Strange},
    {"no account entry for the login", 3, false, 3, 2, "5551234", On, Login::Unknown, 0},
    {"the administrator on the third line", 3, false, 3, 2, "5551234", On, Login::Administrator, 2, true,
     Incoming, true},
    {"the operator on a line not granted", 3, false, 3, 2, "5551234", On, Login::Operator, 0},
    {"the operator on the granted line", 3, false, 3, 2, "5551234", On, Login::Operator, 1, true, Incoming,
     true},
    {"the administrator on a line the device lacks", 3, false, 3, 2, "5551234", On, Login::Administrator, 4},
    {"a granted line the device lacks", 3, false, 3, 2, "5551234", On, Login::Operator, 5},
};

TEST(CallPopupDecision, OnePopupPerCallOnTheLinesTheLoginMaySee)
{
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.what);
        SoftwareSettings settings;
        settings.StatusPopup = c.settings.popup;
        settings.StatusPopupComingCall = c.settings.incoming;
        settings.StatusPopupOutgoingCall = c.settings.outgoing;
        settings.StatusPopupStrangeNumber = c.settings.strange;
        // The record's ring starts at 0. After the call it is read back and must equal the new
        // status's ring.
        PopupChannelState record{std::int8_t(c.lastState), 0, c.shown};
        ChannelStatusData status;
        status.Channel = c.channel;
        status.State = std::int8_t(c.state);
        status.Ring = c.ring;
        status.PhoneNumber = c.number;
        // The lookup ignores the number it is given and returns the row's flag. With known left
        // true, the "no number" row checks that an empty number still gives None, even with
        // Strange.
        auto isKnown = [&](const JString&) { return c.known; };

        // Visibility is worked out here from Access and passed to DecideCallPopup as a plain bool.
        // The rows for channels 4 and 5 expect that MaySeeChannel refuses lines past Channels.
        const bool allowed = Access(c.login).MaySeeChannel(c.channel);
        EXPECT_EQ(DecideCallPopup(record, status, settings, allowed, isKnown), c.kind);
        EXPECT_EQ(record.PopupShown, c.shownAfter);
        EXPECT_EQ(record.LastState, c.state);
        EXPECT_EQ(record.LastRing, c.ring);
    }
}

} // namespace
