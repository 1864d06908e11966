#pragma once

#include <viewkit/JWidget.h>

// A widget that arranges its children: docked children take bands along the
// edges of the remaining area (earlier children the outer bands); undocked
// children keep, by their anchors, the distances to the area's edges that
// they had where the program put them.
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
    // The smallest size at which every child the layout places keeps its own
    // smallest size and all of its room: docked children their bands (pages
    // that take turns filling the rest, the largest of them), undocked ones
    // their distances to the edges they keep, clear of the children fixed to
    // the opposite edge beside them.
    virtual JSize LayoutMinimumSize() const;

protected:
    // Unless this layout did it.
    void ChildPlaced(JWidget* child) override;
    // Children placed by the container itself rather than by this layout.
    virtual bool PlacedElsewhere(const JWidget*) const { return false; }
    // The smallest size of a child: a container's from its layout, any other
    // widget's its own, and room for its children.
    static JSize ChildMinimumSize(const JWidget* child);

    JMargin mPadding;
    JRect mLayoutArea;

private:
    JSize UndockedMinimumSize(const JRect& area) const;

    bool mLaidOut = false;
    bool mLayingOut = false;
};
