#pragma once

#include <corekit/JString.h>

// A contact's gender is kept as the text the operator chose, in the language
// shown at the time: the contacts file holds that text. The contact editor's
// list has the same items in every language, in the same order, so a kept
// text names its item in whichever language it was chosen, and is shown in
// the language of the moment. A text that no language's list holds (typed
// into the file, or from a list since changed) is the operator's own and is
// shown as it is.
namespace ContactGender {

// Where the language files keep the list: the contact editor's dictionary
// and its gender box.
constexpr const char* WindowName = "EditContactWindow";
constexpr const char* ListName = "GenderComboBox";

// The item the text names, looked for in the current language's list first;
// -1 when no language's list holds it.
int Index(const JString& gender);
// The gender as the current language names it; a text no list holds, as
// it is.
JString Shown(const JString& gender);

} // namespace ContactGender
