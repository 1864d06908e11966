/*
 * Places a container's child widgets by docking or anchoring, and computes the smallest size that
 * layout needs. Relayout walks the children in order: docked ones take bands off the edges of what
 * is left of the area, and undocked ones move or stretch with their anchors from the rectangle the
 * program last gave them, recorded by ChildPlaced together with the area it was given in.
 * LayoutMinimumSize works the docked bands from the innermost out and combines them with
 * UndockedMinimumSize, which asks each anchored child how much room it needs to keep its edge
 * distances and minimum size. Children PlacedElsewhere are skipped by both.
 */
#include <viewkit/JContainer.h>
#include <viewkit/JLayout.h>

#include <algorithm>

JContainer::JContainer(JWidget* parent) : JWidget(parent)
{
    SetMouseTransparent(true);
}

JContainer::~JContainer() = default;

bool JContainer::Event(JEvent* event)
{
    if (event->Type() == JEvent::Relayout) {
        // A Relayout event is consumed here rather than passed on to JWidget.
        Relayout();
        return true;
    }
    return JWidget::Event(event);
}

void JContainer::SetPadding(const JMargin& padding)
{
    mPadding = padding;
    // Padding changes the layout area, so the children are laid out again at once.
    Relayout();
}

void JContainer::GetLayoutArea(JRect& rect) const
{
    JLayout::CalculateContentArea(this, mPadding, rect);
}

namespace {

// One axis of an undocked child's rectangle, from where the program put it
// (low, high) in an area of placedSize and the area's current size.
void Follow(int& low, int& high, int placedSize, int currentSize, bool lowAnchored, bool highAnchored)
{
    // E.g. placed in a width of 100, now 140, so grown is 40: left-only keeps the rectangle, left
    // and right stretch it 40 wider, right-only moves it 40 right, and neither moves it 20,
    // keeping it centred.
    const int grown = currentSize - placedSize;
    const int size = high - low;
    if (lowAnchored) {
        high += highAnchored ? grown : 0;
        return;
    }
    low += highAnchored ? grown : grown / 2;
    high = low + size;
}

bool IsLaidOut(const JWidget* child)
{
    // Hidden children and those with their own window do not count toward a minimum size.
    return !child->OwnsWindow() && child->Visible(false);
}

} // namespace

void JContainer::ChildPlaced(JWidget* child)
{
    // Geometry set by Relayout itself must not replace the recorded placement, or each layout's
    // result would become the base of the next.
    if (mLayingOut)
        return;
    JWidget::Placement& placement = child->LayoutPlacement();
    placement.mPlaced = child->Geometry();
    // The area stays invalid until this container has a size; Relayout then records the first real
    // area.
    placement.mArea = JRect();
    if (Geometry().IsValid())
        GetLayoutArea(placement.mArea);
}

void JContainer::Relayout()
{
    GetLayoutArea(mLayoutArea);
    // Nothing is laid out until the area first becomes valid; after that, layout runs whatever the
    // area.
    if (!mLaidOut && !mLayoutArea.IsValid())
        return;
    mLaidOut = true;
    const JRect& area = mLayoutArea;
    mLayingOut = true;

    int left = area.left;
    int top = area.top;
    int rightEdge = area.right + 1;
    int bottomEdge = area.bottom + 1;
    int freeWidth = area.Width();
    int freeHeight = area.Height();
    // Walks a copy of the child list, not the live one, while children are repositioned.
    for (JObject* object : JVector<JObject*>(Children())) {
        if (!object->IsWidget())
            continue;
        auto* child = static_cast<JWidget*>(object);
        if (!child->Visible(false) || PlacedElsewhere(child))
            continue;
        int w = child->Width();
        int h = child->Height();
        switch (child->Dock()) {
        // Bands are cut in child order, each from what earlier ones left, so order decides who
        // takes the corners: a top band docked before a left one spans the full width and the left
        // band starts below it.
        case JDockTop:
            child->SetGeometry({left, top, left + freeWidth - 1, top + h - 1});
            top += h;
            freeHeight -= h;
            break;
        case JDockBottom:
            child->SetGeometry({left, bottomEdge - h, left + freeWidth - 1, bottomEdge - 1});
            bottomEdge -= h;
            freeHeight -= h;
            break;
        case JDockLeft:
            child->SetGeometry({left, top, left + w - 1, top + freeHeight - 1});
            left += w;
            freeWidth -= w;
            break;
        case JDockRight:
            child->SetGeometry({rightEdge - w, top, rightEdge - 1, top + freeHeight - 1});
            rightEdge -= w;
            freeWidth -= w;
            break;
        case JDockFill:
            child->SetGeometry({left, top, left + freeWidth - 1, top + freeHeight - 1});
            // Fill takes all that is left; docked children after it get no room.
            freeWidth = 0;
            freeHeight = 0;
            break;
        default: {
            uint8_t anchor = child->Anchor();
            // A child anchored top and left keeps the geometry it was given.
            if (anchor == (JAnchorTop | JAnchorLeft))
                break;
            JWidget::Placement& placement = child->LayoutPlacement();
            // Put while this had no size: put for the first area it has.
            if (!placement.mArea.IsValid())
                placement = {child->Geometry(), area};
            // Always computed from the recorded rectangle, never the current one, so repeated
            // layouts do not add up.
            JRect r = placement.mPlaced;
            Follow(r.left, r.right, placement.mArea.Width(), area.Width(), anchor & JAnchorLeft,
                   anchor & JAnchorRight);
            Follow(r.top, r.bottom, placement.mArea.Height(), area.Height(), anchor & JAnchorTop,
                   anchor & JAnchorBottom);
            child->SetGeometry(r);
            break;
        }
        }
    }
    mLayingOut = false;
}

JSize JContainer::ChildMinimumSize(const JWidget* child)
{
    // A nested container reports what its own layout needs.
    if (child->IsContainer())
        return static_cast<const JContainer*>(child)->LayoutMinimumSize();
    JSize size = child->MinimumSize();
    for (JObject* object : child->Children()) {
        if (!object->IsWidget() || !IsLaidOut(static_cast<JWidget*>(object)))
            continue;
        const JRect& r = static_cast<JWidget*>(object)->Geometry();
        // A plain widget must at least hold the bottom-right corner of each laid-out child.
        size = {std::max(size.width, r.right + 1), std::max(size.height, r.bottom + 1)};
    }
    return size;
}

JSize JContainer::LayoutMinimumSize() const
{
    JRect area;
    GetLayoutArea(area);
    JVector<const JWidget*> docked;
    for (JObject* object : Children()) {
        if (!object->IsWidget())
            continue;
        auto* child = static_cast<const JWidget*>(object);
        // Dock values above JDockFill count as undocked, as in UndockedMinimumSize.
        if (PlacedElsewhere(child) || child->OwnsWindow() || child->Dock() == JDockNone ||
            child->Dock() > JDockFill)
            continue;
        // Hidden pages that take turns filling the rest count too.
        if (child->Visible(false) || child->Dock() == JDockFill)
            docked.Append(child);
    }
    // From the innermost band out: what the children after one need is what
    // is left beside its band.
    JSize rest{0, 0};
    for (int i = docked.Size() - 1; i >= 0; --i) {
        const JWidget* child = docked[i];
        JSize own = ChildMinimumSize(child);
        switch (child->Dock()) {
        case JDockTop:
        case JDockBottom:
            // Top and bottom bands add their current height and need their own minimum width; e.g.
            // a 30-high top band before a fill child needing 100 x 50 gives 100 x 80.
            rest = {std::max(own.width, rest.width), child->Height() + rest.height};
            break;
        case JDockLeft:
        case JDockRight:
            rest = {child->Width() + rest.width, std::max(own.height, rest.height)};
            break;
        default:
            rest = {std::max(own.width, rest.width), std::max(own.height, rest.height)};
            break;
        }
    }
    JSize undocked = UndockedMinimumSize(area);
    // The gap between the container's size and its layout area is added back on.
    const int marginWidth = Width() - area.Width();
    const int marginHeight = Height() - area.Height();
    // Never below the container's own minimum size.
    return {std::max(MinimumSize().width, std::max(rest.width, undocked.width) + marginWidth),
            std::max(MinimumSize().height, std::max(rest.height, undocked.height) + marginHeight)};
}

namespace {

// A child's rectangle and the area it is measured against, with its anchors and minimum size.
struct Extent
{
    JRect rect;
    JRect area;
    uint8_t anchor;
    JSize minimum;
};

// What an area needs along one axis for a child: its distances to the edges
// it keeps, and its size, clear of what sits fixed at the near edge before it.
int AxisNeed(int low, int high, int areaLow, int areaHigh, int minimum, bool lowAnchored, bool highAnchored,
             int clearance)
{
    // Both edges kept: the two gaps plus the minimum, e.g. rect 10 to 89 in an area 0 to 99 with a
    // minimum of 50 gives 10 + 50 + 10 = 70.
    if (lowAnchored && highAnchored)
        return (low - areaLow) + minimum + (areaHigh - high);
    // Near edge only: everything up to its far side, e.g. right 89 in an area from 0 gives 90.
    if (lowAnchored)
        return high - areaLow + 1;
    // Far edge only: left-fixed neighbours, its own size and its gap to the far edge, e.g.
    // clearance 40, width 80 and gap 10 give 130.
    if (highAnchored)
        return clearance + (high - low + 1) + (areaHigh - high);
    // No edge kept: just its own size.
    return high - low + 1;
}

} // namespace

JSize JContainer::UndockedMinimumSize(const JRect& area) const
{
    JVector<Extent> extents;
    for (JObject* object : Children()) {
        if (!object->IsWidget())
            continue;
        auto* child = static_cast<JWidget*>(object);
        if (!IsLaidOut(child) || PlacedElsewhere(child) ||
            (child->Dock() != JDockNone && child->Dock() <= JDockFill))
            continue;
        const JWidget::Placement& placement = child->LayoutPlacement();
        // A child never placed while this had a size is measured by its current geometry against
        // the current area.
        const bool placed = placement.mArea.IsValid();
        extents.Append({placed ? placement.mPlaced : child->Geometry(), placed ? placement.mArea : area,
                        child->Anchor(), ChildMinimumSize(child)});
    }
    JSize need{0, 0};
    for (const Extent& e : extents) {
        // Children fixed to the near edge beside this one, which it must not
        // run into when it follows the far edge.
        int clearX = 0;
        int clearY = 0;
        for (const Extent& other : extents) {
            // Whether the two rectangles overlap vertically (rows) or horizontally (columns); a
            // child is never its own neighbour, since it does not end before itself.
            bool rows = other.rect.top <= e.rect.bottom && other.rect.bottom >= e.rect.top;
            bool columns = other.rect.left <= e.rect.right && other.rect.right >= e.rect.left;
            if (rows && (other.anchor & JAnchorLeft) && !(other.anchor & JAnchorRight) &&
                other.rect.right < e.rect.left)
                clearX = std::max(clearX, other.rect.right - other.area.left + 1);
            if (columns && (other.anchor & JAnchorTop) && !(other.anchor & JAnchorBottom) &&
                other.rect.bottom < e.rect.top)
                clearY = std::max(clearY, other.rect.bottom - other.area.top + 1);
        }
        // The need is the largest any child has along each axis.
        need.width = std::max(need.width,
                              AxisNeed(e.rect.left, e.rect.right, e.area.left, e.area.right, e.minimum.width,
                                       e.anchor & JAnchorLeft, e.anchor & JAnchorRight, clearX));
        need.height = std::max(need.height, AxisNeed(e.rect.top, e.rect.bottom, e.area.top, e.area.bottom,
                                                     e.minimum.height, e.anchor & JAnchorTop,
                                                     e.anchor & JAnchorBottom, clearY));
    }
    return need;
}
