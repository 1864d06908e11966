#pragma once

#include <corekit/JSignal.h>
#include <viewkit/JBitmap.h>
#include <viewkit/JLabel.h>

// A label behind a 16 x 16 box that a left click checks and unchecks. The
// text is always left-aligned and vertically centred. Until a check-mark
// colour is set, a checked box shows no mark.
class VIEWKIT_API JCheckBox : public JLabel
{
public:
    explicit JCheckBox(JWidget* parent = nullptr);
    ~JCheckBox() override;

    // Emits mToggled only when the state changes.
    void SetChecked(bool checked);
    bool Checked() const { return mChecked; }
    bool Hovering() const { return mHovering; }

    void SetCheckIndicatorColorNormal(JColor color);
    void SetCheckIndicatorColorDisabled(JColor color);
    const JBitmap& CheckIndicatorNormal() const { return mCheckIndicatorNormal; }
    const JBitmap& CheckIndicatorDisabled() const { return mCheckIndicatorDisabled; }
    void SetBoxBackColorNormal(JColor color);
    void SetBoxBackColorDisabled(JColor color);
    void SetBoxBorderColorNormal(JColor color);
    void SetBoxBorderColorDisabled(JColor color);
    void SetBoxBorderColorHovering(JColor color);

    JSignal<bool> mToggled;

protected:
    bool Event(JEvent* event) override;
    void PaintEvent(JPaintEvent* event) override;

private:
    void SetColor(JColor& member, JColor color, bool repaint);

    JBitmap mCheckIndicatorNormal;
    JBitmap mCheckIndicatorDisabled;
    JColor mCheckIndicatorColorNormal = 0;
    JColor mCheckIndicatorColorDisabled = 0;
    JColor mBoxBackColorNormal = 0;
    JColor mBoxBackColorDisabled = 0;
    JColor mBoxBorderColorNormal = 0;
    JColor mBoxBorderColorDisabled = 0;
    JColor mBoxBorderColorHovering = 0;
    bool mChecked = false;
    bool mHovering = false;
};
