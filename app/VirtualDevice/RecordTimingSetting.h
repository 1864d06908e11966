#pragma once

#include <app/VirtualDevice/LocalClock.h>
#include <app/VirtualDevice/RecordTimingSettingData.h>
#include <app/VirtualDevice/SettingObject.h>

namespace VirtualDevice {

// The file "/RecordTimingSetting" of a setting set: when recording is allowed
// and when a timed recording is due.
class RecordTimingSetting : public SettingObject<RecordTimingSettingData>
{
public:
    explicit RecordTimingSetting(const JString& folder);

    // Whether an enabled slot of the time's weekday covers its minute. Takes
    // no lock: AllowRecording holds it; another caller reads single atomic
    // fields and may see a save half done.
    bool RecordTimingHitCheck(const DateTime& time) const;
    bool AllowRecording(const DateTime& time) const;
    // Whether the timetable is on in timed mode and a slot covers now.
    bool TimedRecordingHit() const;

    void SetClock(LocalClock clock) { mClock = std::move(clock); }

private:
    LocalClock mClock = SystemLocalTime;
};

} // namespace VirtualDevice
