#pragma once

#include <corekit/JString.h>

// One entry of a JMenu. The program creates items with new, sets the members
// directly and hands them to the menu, which owns them from then on.
class JMenuItem
{
public:
    virtual ~JMenuItem() = default;

    // A hidden item takes no row: it is not measured, drawn or chosen.
    bool mVisible = true;
    // A disabled item is drawn in the disabled colour and cannot be chosen.
    bool mEnabled = true;
    JString mText;
};
