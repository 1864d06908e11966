#pragma once

#include <viewkit/JMenu.h>

#include <initializer_list>

class JGridList;

// A grid's row menu, the same on every page: named after its grid plus
// "Menu" (the language files fill the item texts in order), white, at least
// 100 pixels wide and wide enough for its longest text, its items made
// visible and enabled with empty texts. The
// page sets the enabled flags just before showing it at the cursor.
class RowMenu : public JMenu
{
public:
    RowMenu(JWidget* page, const JGridList* grid, int itemCount);

    // The flags in item order (items past the list keep theirs), then the
    // menu at the mouse cursor.
    void ShowAtCursor(std::initializer_list<bool> enabled);
    // The item's position, -1 for an item not in the menu.
    int IndexOf(const JMenuItem* item) const;
};
