#pragma once

#include <viewkit/JTabPage.h>

// The base of the main window's tab pages: a thin left border in the skin's
// border colour and, for a page with a tab button, tab button back colours
// that follow the skin's accent. Each page sets its tab button's images.
class TabPageBase : public JTabPage
{
public:
    explicit TabPageBase(TabButtonMode mode);
    ~TabPageBase() override;

    void OnSkinChanged();
};
