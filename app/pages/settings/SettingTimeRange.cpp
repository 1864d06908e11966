/*
 * Keeps two copies: the range as read from the device, and the editor's values right after showing
 * it (clamped where the editor's fields could not hold the read values); ChosenRange returns the
 * read range while the editor still matches that second copy.
 */
#include <app/pages/settings/SettingTimeRange.h>

namespace {

bool Same(const SettingTimeRange::Range& a, const SettingTimeRange::Range& b)
{
    return a.StartHour == b.StartHour && a.StartMinute == b.StartMinute && a.EndHour == b.EndHour &&
           a.EndMinute == b.EndMinute;
}

} // namespace

void SettingTimeRange::ShowRange(const Range& read)
{
    SetTimeRange(read.StartHour, read.StartMinute, read.EndHour, read.EndMinute);
    mRead = read;
    mShown = Shown();
}

SettingTimeRange::Range SettingTimeRange::ChosenRange() const
{
    const Range shown = Shown();
    return Same(shown, mShown) ? mRead : shown;
}

SettingTimeRange::Range SettingTimeRange::Shown() const
{
    return {StartHour(), StartMinute(), EndHour(), EndMinute()};
}
