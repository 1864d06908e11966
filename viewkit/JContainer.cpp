#include <viewkit/JContainer.h>
#include <viewkit/JLayout.h>

JContainer::JContainer(JWidget* parent) : JWidget(parent)
{
    SetMouseTransparent(true);
}

JContainer::~JContainer() = default;

bool JContainer::Event(JEvent* event)
{
    if (event->Type() == JEvent::Relayout) {
        Relayout();
        return true;
    }
    return JWidget::Event(event);
}

void JContainer::SetPadding(const JMargin& padding)
{
    mPadding = padding;
    Relayout();
}

void JContainer::GetLayoutArea(JRect& rect) const
{
    JLayout::CalculateContentArea(this, mPadding, rect);
}

namespace {

// New position of an undocked child's edge along one axis.
void Follow(int& low, int& high, int size, int delta, int extraShift, bool lowAnchored, bool highAnchored)
{
    if (lowAnchored) {
        high = low + size - 1 + (highAnchored ? delta : 0);
        return;
    }
    low += highAnchored ? delta : delta / 2 + extraShift;
    high = low + size - 1;
}

} // namespace

void JContainer::Relayout()
{
    int dW = 0;
    int dH = 0;
    if (mLayoutArea.IsValid()) {
        int oldWidth = mLayoutArea.right - mLayoutArea.left;
        int oldHeight = mLayoutArea.bottom - mLayoutArea.top;
        GetLayoutArea(mLayoutArea);
        dW = (mLayoutArea.right - mLayoutArea.left) - oldWidth;
        dH = (mLayoutArea.bottom - mLayoutArea.top) - oldHeight;
    } else {
        GetLayoutArea(mLayoutArea);
        if (!mLayoutArea.IsValid())
            return;
    }
    int shift[2];
    int delta[2] = {dW, dH};
    for (int axis = 0; axis < 2; ++axis) {
        int s = mCenterCarry[axis] + delta[axis] % 2;
        shift[axis] = s / 2;
        mCenterCarry[axis] = s % 2;
    }

    int left = mLayoutArea.left;
    int top = mLayoutArea.top;
    int rightEdge = mLayoutArea.right + 1;
    int bottomEdge = mLayoutArea.bottom + 1;
    int freeWidth = mLayoutArea.Width();
    int freeHeight = mLayoutArea.Height();
    for (JObject* object : JVector<JObject*>(Children())) {
        if (!object->IsWidget())
            continue;
        auto* child = static_cast<JWidget*>(object);
        if (!child->Visible(false))
            continue;
        int w = child->Width();
        int h = child->Height();
        switch (child->Dock()) {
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
            freeWidth = 0;
            freeHeight = 0;
            break;
        default: {
            uint8_t anchor = child->Anchor();
            if (anchor == (JAnchorTop | JAnchorLeft) || (dW == 0 && dH == 0))
                break;
            JRect r = child->Geometry();
            Follow(r.left, r.right, w, dW, shift[0], anchor & JAnchorLeft, anchor & JAnchorRight);
            Follow(r.top, r.bottom, h, dH, shift[1], anchor & JAnchorTop, anchor & JAnchorBottom);
            child->SetGeometry(r);
            break;
        }
        }
    }
}
