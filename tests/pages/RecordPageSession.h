#pragma once

#include <app/pages/RecordPage.h>

#include "PageSession.h"

#include <functional>
#include <string>
#include <vector>

class JCheckBox;
class JComboBox;
class JDateTimeEditor;
class JTextBox;

// The record page over test recorders, and what its tests read of its form
// and list. Every recorder holds recordings on 2024-02-28, 2024-02-29 and
// 2024-03-01, four channels, three a channel, of every type in turn.
class RecordPageSession : public PageSessionOf<RecordPage>
{
protected:
    RecordPageSession()
    {
        mRecordings = PageRecorder::ThreeADay({{2024, 2, 28}, {2024, 2, 29}, {2024, 3, 1}}, 4);
    }

    JCheckBox* CheckBox(const char* name) const;
    JTextBox* TextBox(const char* name) const;
    JComboBox* ComboBox(const char* name) const;
    // 0 start, 1 end.
    JDateTimeEditor* Editor(int which) const;
    // The text of the newest tip on the page, empty when none is open.
    std::string TipText() const;
    // Runs the next modal dialog's action once its loop runs.
    static void WhenModal(std::function<void()> action);
    // The listed start times, channels and phone numbers.
    std::vector<std::string> Column(int column);
};
