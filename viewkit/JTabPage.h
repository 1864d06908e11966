#pragma once

#include <viewkit/JContainer.h>
#include <viewkit/JImage.h>

#include <memory>

class JImageButton;

// One page of a tab control, with the tab button that selects it and the
// looks that button takes while the page is hidden ([0]) and shown ([1]).
// A page is selected exactly when it is visible; a new page is hidden.
class VIEWKIT_API JTabPage : public JContainer
{
public:
    enum TabButtonMode
    {
        WithoutTabButton,
        WithTabButton,
    };

    explicit JTabPage(TabButtonMode mode);
    ~JTabPage() override;

    // Null for a page that is opened from elsewhere.
    JImageButton* TabButton() const { return mTabButton; }
    bool Selected() const { return Visible(false); }
    void SetSelected(bool selected);

    void SetTabButtonImageNormal(const JImage& image);
    void SetTabButtonImageSelected(const JImage& image);
    void SetTabButtonBackColorNormal(JColor color);
    void SetTabButtonBackColorSelected(JColor color);
    void SetTabButtonForeColorNormal(JColor color);
    void SetTabButtonForeColorSelected(JColor color);
    void SetTabButtonBorderColorNormal(JColor color);
    void SetTabButtonBorderColorSelected(JColor color);

private:
    void SetImage(int state, const JImage& image);
    void SetColor(JColor (&colors)[2], int state, JColor color, void (JWidget::*apply)(JColor));
    // The state whose looks the button shows now.
    int State() const { return Selected() ? 1 : 0; }

    JImageButton* mTabButton = nullptr;
    std::weak_ptr<const void> mTabButtonAlive;
    JImage mTabButtonImage[2];
    JColor mTabButtonBackColor[2] = {0, 0};
    JColor mTabButtonForeColor[2] = {0, 0};
    JColor mTabButtonBorderColor[2] = {0, 0};
};
