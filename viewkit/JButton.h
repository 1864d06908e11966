#pragma once

#include <corekit/JSignal.h>
#include <viewkit/JLabel.h>

// A label that takes its own mouse input and reports left clicks. A slot that
// wants the button gone uses JApplication::DeleteLater: it runs while the
// button still handles the click.
class VIEWKIT_API JButton : public JLabel
{
public:
    explicit JButton(JWidget* parent = nullptr);
    ~JButton() override;

    // 0 uses the back colour.
    void SetBackColorPressed(JColor color);
    JColor BackColorPressed() const { return mBackColorPressed; }
    // 0 uses the back colour.
    void SetBackColorHovering(JColor color);
    JColor BackColorHovering() const { return mBackColorHovering; }
    // Used while hovered even when 0.
    void SetForeColorHovering(JColor color);
    JColor ForeColorHovering() const { return mForeColorHovering; }
    // Used while hovered even when 0.
    void SetBorderColorHovering(JColor color);
    JColor BorderColorHovering() const { return mBorderColorHovering; }
    void SetForeColorDisabled(JColor color);
    JColor ForeColorDisabled() const { return mForeColorDisabled; }

    bool Pressed() const { return mPressed; }
    bool Hovering() const { return mHovering; }

    JSignal<JButton*> mClicked;

protected:
    bool Event(JEvent* event) override;
    void PaintEvent(JPaintEvent* event) override;
    void MouseEvent(JMouseEvent* event) override;

    JColor mBackColorPressed = 0;
    JColor mBackColorHovering = 0;
    JColor mForeColorHovering = 0;
    JColor mBorderColorHovering = 0;
    JColor mForeColorDisabled = 0;
    bool mPressed = false;
    bool mHovering = false;
};
