/*
 * Gives each tab page a left border in the skin's border colour; a page with a tab button
 * recolours its button's backs on every Changed.
 */
#include <app/shell/Skin.h>
#include <app/shell/TabPageBase.h>

TabPageBase::TabPageBase(TabButtonMode mode) : JTabPage(mode)
{
    SetBorder({.left = 1});
    SetBorderColor(Skin::Instance()->BorderColor);
    if (mode == WithTabButton)
        Skin::Instance()->Changed.Connect(this, &TabPageBase::OnSkinChanged);
}

TabPageBase::~TabPageBase() = default;

void TabPageBase::OnSkinChanged()
{
    JColor accent = Skin::Instance()->AccentColor;
    SetTabButtonBackColorNormal(accent);
    SetTabButtonBackColorSelected(accent);
}
