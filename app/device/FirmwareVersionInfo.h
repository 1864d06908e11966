#pragma once

#include <corekit/JString.h>
#include <corekit/JVector.h>

// The newest firmware release published for a device model.
struct FirmwareVersionInfo
{
    JString Version;
    // From "Updates-Chinese" and "Updates-English".
    JVector<JString> UpdatesChinese;
    JVector<JString> UpdatesEnglish;
};
