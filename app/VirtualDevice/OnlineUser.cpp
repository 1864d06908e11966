/*
 * Records one login with its account, client address and login time, and reports it as JSON.
 */
#include <app/VirtualDevice/DateTime.h>
#include <app/VirtualDevice/OnlineUser.h>
#include <app/VirtualDevice/User.h>

namespace VirtualDevice {

// loginTime is fixed when the object is built. The user pointer must outlive the object, because
// ToJson dereferences it.
OnlineUser::OnlineUser(User* user, const JString& ip)
    : user(user), ip(ip), loginTime(DateTime().Now().ToString())
{
}

bool OnlineUser::ToJson(nlohmann::json& value) const
{
    value["UserName"] = user->Data().UserName.StdString();
    value["LoginTime"] = loginTime.StdString();
    value["Ipaddr"] = ip.StdString();
    value["Version"] = "Web";
    return true;
}

} // namespace VirtualDevice
