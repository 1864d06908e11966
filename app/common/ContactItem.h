#pragma once

#include <corekit/JString.h>

// One contact of the contacts book; Selected is the list's check mark and is
// not saved.
struct ContactItem
{
    bool Selected = false;
    JString Name;
    JString Gender;
    JString CompanyName;
    JString Position;
    JString PhoneNumber;
    JString CompanyPhone;
    JString CompanyAddress;
    JString Note;
};
