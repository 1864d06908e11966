#include <app/pages/RowMenu.h>

#include <viewkit/JApplication.h>
#include <viewkit/JGridList.h>

RowMenu::RowMenu(JWidget* page, const JGridList* grid, int itemCount) : JMenu(page)
{
    mName = grid->mName + "Menu";
    SetMinimumSize({100, 0});
    SetBackColor(0xFFFFFFFF);
    // A row's highlight ends 5 pixels before the menu's edge and its text
    // starts 5 pixels into the highlight: this right padding ends the widest
    // text as far before the highlight's end.
    SetPadding({0, 0, 5, 15});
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
