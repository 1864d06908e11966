#pragma once

#include <viewkit/JContainer.h>

class JScrollBar;

// Shows one content widget through a viewport, with a vertical and a
// horizontal bar that appear only when the content's minimum size does not
// fit. The content is owned; the bars are reachable for their steps and
// colours (their sliders are invisible until coloured).
class VIEWKIT_API JScrollContainer : public JContainer
{
public:
    explicit JScrollContainer(JWidget* parent = nullptr);
    ~JScrollContainer() override;

    // Deletes the previous content.
    void SetScrollableContent(JWidget* content);
    JWidget* ScrollableContent() const { return mContent; }
    JWidget* Viewport() const { return mViewport; }
    JScrollBar* VerticalScrollBar() const { return mVerticalScrollBar; }
    JScrollBar* HorizontalScrollBar() const { return mHorizontalScrollBar; }

    bool Event(JEvent* event) override;
    void Relayout() override;
    // Only its own: the content scrolls.
    JSize LayoutMinimumSize() const override { return MinimumSize(); }

private:
    void VerticalValueChanged(int value);
    void HorizontalValueChanged(int value);

    JWidget* mViewport = nullptr;
    JWidget* mContent = nullptr;
    JScrollBar* mVerticalScrollBar = nullptr;
    JScrollBar* mHorizontalScrollBar = nullptr;
};
