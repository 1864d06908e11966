#pragma once

#include <app/VirtualDevice/AtomicNumber.h>

#include <corekit/JString.h>

#include <nlohmann/json.hpp>

namespace VirtualDevice {

// The general recording settings of a virtual device. The numbers are kept
// as given; only the two key texts take part in detection.
struct BaseSettingData
{
    AtomicNumber MinimumRecordTime;
    AtomicNumber MaximumRecordTime;
    AtomicNumber TimeBetweenRing;
    AtomicNumber PhoneNumberMinimum;
    AtomicNumber VoiceSensitivity;
    AtomicNumber DialWaitTime;
    AtomicNumber ReserveSpace;
    AtomicNumber RecyclingSpace;
    AtomicNumber SaveMissedCall;
    JString LeadingDigits;
    JString KeyRecordStart;
    JString KeyRecordStop;

    static BaseSettingData Defaults();
    [[nodiscard]] bool Parse(const nlohmann::json& object);
    void ToJson(nlohmann::json& object) const;
};

} // namespace VirtualDevice
