#pragma once

#include <viewkit/JWindow.h>

class JImageButton;
class JLabel;

// A plain modal message window, 120 x 100, centred over its parent: a
// picture above one line of text. Exec shows it and returns once the
// operator has clicked it away or closed it; the caller owns the window.
class TipsWindow : public JWindow
{
public:
    explicit TipsWindow(JWidget* parent);
    ~TipsWindow() override;

    // True once dismissed.
    bool Exec(const JString& text);

    JImageButton* Icon() const { return mIcon; }
    JLabel* TextLabel() const { return mLabel; }

    // A close ends Exec and keeps the window for its owner.
    bool Event(JEvent* event) override;

protected:
    void MouseEvent(JMouseEvent* event) override;

private:
    JImageButton* mIcon = nullptr;
    JLabel* mLabel = nullptr;
};
