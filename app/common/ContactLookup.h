#pragma once

#include <app/common/ContactItem.h>

#include <string>
#include <unordered_map>

// An immutable snapshot of the contacts book for number lookups, keyed by the
// digits of a number. It holds copies, so it answers as the book was when it
// was built.
struct ContactLookup
{
    std::unordered_map<std::string, JString> NameByPhone;
    std::unordered_map<std::string, JString> NameByCompanyPhone;
    std::unordered_map<std::string, ContactItem> ContactByPhone;
    std::unordered_map<std::string, ContactItem> ContactByCompanyPhone;
};
