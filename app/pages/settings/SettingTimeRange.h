#pragma once

#include <viewkit/JTimeRangeEditor.h>

// A time range editor that stands for one range of a device record. Its
// fields hold hours 0 to 23 and minutes 0 to 59; a range read from the
// device beyond them (24:00 for the end of a day, say) shows clamped, and
// goes back as it was read unless the operator changes the editor, so that
// a save never rewrites what the operator did not touch.
class SettingTimeRange : public JTimeRangeEditor
{
public:
    struct Range
    {
        int StartHour = 0;
        int StartMinute = 0;
        int EndHour = 0;
        int EndMinute = 0;
    };

    using JTimeRangeEditor::JTimeRangeEditor;

    // A range read from the device (all 0 for none).
    void ShowRange(const Range& read);
    // The operator's range, else the range as read.
    Range ChosenRange() const;

private:
    Range Shown() const;

    Range mRead;
    Range mShown;
};
