#pragma once

#include <corekit/JList.h>
#include <corekit/JString.h>

// A device's error texts as it keeps them: English, Simplified Chinese,
// Traditional Chinese.
inline const char* const DeviceTexts[] = {"Storage is full", "存储已满", "儲存已滿"};

// The first count of them.
inline JList<JString> FirstDeviceTexts(int count)
{
    JList<JString> messages;
    for (int i = 0; i < count; ++i)
        messages.Append(DeviceTexts[i]);
    return messages;
}
