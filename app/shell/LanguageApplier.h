#pragma once

#include <nlohmann/json_fwd.hpp>

class JWidget;
class JWindow;
class Language;

// Writes the texts of a language into a window's widget tree by object name.
// The window's dictionary in the language's texts names its direct children
// (for a scroll container, the children of its content), with a text, a list
// of texts, or the child's own dictionary; "Text" is the widget's own text.
// Names or values a widget does not take are skipped. GUI thread only.
class LanguageApplier
{
public:
    LanguageApplier() = delete;

    // The dictionary named after the window; nothing when there is none.
    static void Apply(JWindow* window);
    static void Apply(JWindow* window, const Language& language);
    static void ApplyToWidget(JWidget* widget, const nlohmann::json& dictionary);
    // A text: a label's (buttons and check boxes are labels), else a
    // window's title. A list: a combo box's items (first selected when none
    // is), a grid list's column headers, a menu's item texts in order.
    static void SetText(JWidget* widget, const nlohmann::json& value);
};
