#include <app/pages/RowMenu.h>

#include <viewkit/JApplication.h>
#include <viewkit/JGridList.h>

RowMenu::RowMenu(JWidget* page, const JGridList* grid, int itemCount) : JMenu(page)
{
    mName = grid->mName + "Menu";
    SetMinimumSize({100, 0});
    SetBackColor(0xFFFFFFFF);
    // The rows keep 5 pixels inside the menu's width: a right padding as wide
    // as the left one's and the rows' shows the widest text whole.
    SetPadding({0, 0, 5, 10});
    for (int i = 0; i < itemCount; ++i)
        AddItem(new JMenuItem);
}

void RowMenu::ShowAtCursor(std::initializer_list<bool> enabled)
{
    int index = 0;
    for (bool flag : enabled) {
        if (index >= Items().Size())
            break;
        Items()[index++]->mEnabled = flag;
    }
    Show(JApplication::GetCursorPos());
}

int RowMenu::IndexOf(const JMenuItem* item) const
{
    for (int i = 0; i < Items().Size(); ++i) {
        if (Items()[i] == item)
            return i;
    }
    return -1;
}
