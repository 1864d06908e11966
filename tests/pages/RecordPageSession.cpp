/*
 * Finds the record page's widgets by name and reads its tip text and list model for tests. Editor
 * counts date-time editors among the Container's direct children in order, so 0 is the first found
 * and 1 the second; an index past them gives null. TipText keeps the text of the last TipWindow
 * among the window's children, empty when there is none. Column copies one column of every row
 * while holding the model's mutex.
 */
#include "RecordPageSession.h"
#include "FindNamed.h"

#include <app/shell/TipWindow.h>

#include <corekit/JSignalSlot.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JDateTimeEditor.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>

JCheckBox* RecordPageSession::CheckBox(const char* name) const
{
    return FindNamed<JCheckBox>(mPage, name);
}

JTextBox* RecordPageSession::TextBox(const char* name) const
{
    return FindNamed<JTextBox>(mPage, name);
}

JComboBox* RecordPageSession::ComboBox(const char* name) const
{
    return FindNamed<JComboBox>(mPage, name);
}

JDateTimeEditor* RecordPageSession::Editor(int which) const
{
    int seen = 0;
    for (JObject* child : FindNamed<JObject>(mPage, "Container")->Children()) {
        // seen++ is evaluated only for editors, so which counts editors alone: with children
        // label, editor, editor and which 1, the second editor is returned.
        if (auto* editor = dynamic_cast<JDateTimeEditor*>(child); editor && seen++ == which)
            return editor;
    }
    return nullptr;
}

std::string RecordPageSession::TipText() const
{
    std::string text;
    for (JObject* child : mWindow->Children()) {
        if (auto* tip = dynamic_cast<TipWindow*>(child))
            text = tip->TextLabel()->Text().StdString();
    }
    return text;
}

void RecordPageSession::WhenModal(std::function<void()> action)
{
    // Pushed to the queue rather than run now, so it runs once a modal dialog's loop drains the
    // queue.
    JSignalSlot::Push(std::move(action));
}

std::vector<std::string> RecordPageSession::Column(int column)
{
    std::vector<std::string> values;
    RecordModel& model = mPage->Model();
    std::lock_guard lock(model.Mutex());
    for (int row = 0; row < model.RowCount(); ++row)
        values.push_back(model.RowData(row, column).ToString().StdString());
    return values;
}
