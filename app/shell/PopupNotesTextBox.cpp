/*
 * Emits Activity for each press, key or text input, then handles it normally.
 */
#include <app/shell/PopupNotesTextBox.h>

bool PopupNotesTextBox::Event(JEvent* event)
{
    const auto type = event->Type();
    if (type == JEvent::MousePress || type == JEvent::KeyPress || type == JEvent::TextInput)
        Activity();
    return JTextBox::Event(event);
}
