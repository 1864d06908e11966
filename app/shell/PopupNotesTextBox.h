#pragma once

#include <corekit/JSignal.h>
#include <viewkit/JTextBox.h>

// The record-note popup's notes box: it tells of every press and keystroke
// in it, so that the operator's typing stops the popup's automatic close.
class PopupNotesTextBox : public JTextBox
{
public:
    using JTextBox::JTextBox;

    JSignal<> Activity;

protected:
    bool Event(JEvent* event) override;
};
