/*
 * Couples a page's visibility with its tab button's looks. Each look is kept in a pair indexed 0
 * for hidden and 1 for shown, and SetSelected copies the pair entry for the new state onto the
 * button. Setting a look changes the button at once only when the look belongs to the state the
 * page is in now. The page owns its button only until a tab control moves the button into its bar,
 * and a weak token lets the destructor tell whether the button still exists.
 */
#include <viewkit/JImageButton.h>
#include <viewkit/JTabPage.h>

JTabPage::JTabPage(TabButtonMode mode) : JContainer(nullptr)
{
    // The button is created without a parent, so the page deletes it itself unless a tab bar
    // adopts it.
    if (mode == WithTabButton) {
        mTabButton = new JImageButton(nullptr);
        // The token expires when the button is destroyed, which lets the destructor avoid deleting
        // a button its parent already freed.
        mTabButtonAlive = mTabButton->SlotToken();
    }
    SetVisible(false);
}

JTabPage::~JTabPage()
{
    // A button placed into a tab bar belongs to the bar, which may be gone
    // already when the control deletes its children.
    if (mTabButton != nullptr && !mTabButtonAlive.expired() && mTabButton->Parent() == nullptr)
        delete mTabButton;
}

// Selection is visibility, so the early return also skips re-applying looks to a page that is
// already in that state.
void JTabPage::SetSelected(bool selected)
{
    if (Selected() == selected)
        return;
    if (mTabButton != nullptr) {
        // Index 1 holds the selected looks and index 0 the normal ones, matching State().
        int state = selected ? 1 : 0;
        mTabButton->SetImageNormal(mTabButtonImage[state]);
        mTabButton->SetBackColor(mTabButtonBackColor[state]);
        mTabButton->SetForeColor(mTabButtonForeColor[state]);
        mTabButton->SetBorderColor(mTabButtonBorderColor[state]);
    }
    SetVisible(selected);
}

void JTabPage::SetImage(int state, const JImage& image)
{
    // Images are compared by Pixel(), so setting an image with the same pixels as the stored one
    // does nothing.
    if (image.Pixel() == mTabButtonImage[state].Pixel())
        return;
    mTabButtonImage[state] = image;
    if (mTabButton != nullptr && State() == state)
        mTabButton->SetImageNormal(image);
}

// One helper serves all three colour pairs: the pair is passed by reference, and the widget setter
// that applies the colour is passed as a member pointer.
void JTabPage::SetColor(JColor (&colors)[2], int state, JColor color, void (JWidget::*apply)(JColor))
{
    if (colors[state] == color)
        return;
    colors[state] = color;
    // The button is updated only when the changed state is the one it shows. The other entry waits
    // for the next SetSelected.
    if (mTabButton != nullptr && State() == state)
        (mTabButton->*apply)(color);
}

void JTabPage::SetTabButtonImageNormal(const JImage& image)
{
    SetImage(0, image);
}

void JTabPage::SetTabButtonImageSelected(const JImage& image)
{
    SetImage(1, image);
}

void JTabPage::SetTabButtonBackColorNormal(JColor color)
{
    SetColor(mTabButtonBackColor, 0, color, &JWidget::SetBackColor);
}

void JTabPage::SetTabButtonBackColorSelected(JColor color)
{
    SetColor(mTabButtonBackColor, 1, color, &JWidget::SetBackColor);
}

void JTabPage::SetTabButtonForeColorNormal(JColor color)
{
    SetColor(mTabButtonForeColor, 0, color, &JWidget::SetForeColor);
}

void JTabPage::SetTabButtonForeColorSelected(JColor color)
{
    SetColor(mTabButtonForeColor, 1, color, &JWidget::SetForeColor);
}

void JTabPage::SetTabButtonBorderColorNormal(JColor color)
{
    SetColor(mTabButtonBorderColor, 0, color, &JWidget::SetBorderColor);
}

void JTabPage::SetTabButtonBorderColorSelected(JColor color)
{
    SetColor(mTabButtonBorderColor, 1, color, &JWidget::SetBorderColor);
}
