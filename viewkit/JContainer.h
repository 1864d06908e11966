#pragma once

#include <viewkit/JWidget.h>

// A widget that arranges its children: docked children take bands along the
// edges of the remaining area (earlier children the outer bands); undocked
// children follow the change of the area's size by their anchors.
class VIEWKIT_API JContainer : public JWidget
{
public:
    explicit JContainer(JWidget* parent = nullptr);
    ~JContainer() override;

    bool Event(JEvent* event) override;
    bool IsContainer() const override { return true; }

    // Relays out at once, even when the padding is unchanged.
    void SetPadding(const JMargin& padding);
    const JMargin& Padding() const { return mPadding; }

    virtual void GetLayoutArea(JRect& rect) const;
    virtual void Relayout();

protected:
    JMargin mPadding;
    JRect mLayoutArea;

private:
    // Odd pixels not yet passed on to centred children, per axis.
    int32_t mCenterCarry[2] = {0, 0};
};
