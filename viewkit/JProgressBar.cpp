/*
 * Stores a percentage and paints the left part of the widget, in proportion to it, in the fore
 * colour over the back colour, then the border.
 */
#include <viewkit/JPainter.h>
#include <viewkit/JProgressBar.h>

#include <algorithm>

JProgressBar::JProgressBar(JWidget* parent) : JWidget(parent) {}

JProgressBar::~JProgressBar() = default;

void JProgressBar::SetValue(int value)
{
    if (value == mValue)
        return;
    mValue = value;
    Repaint();
}

void JProgressBar::PaintEvent(JPaintEvent*)
{
    JPainter painter(this);
    DrawBackground(painter, LocalRect(), BackColor());
    // The product is taken in 64 bits. Width 200 and value 37 give 74, filling columns 0..73. A
    // value of 150 gives 300, which is cut to the width. A negative value makes right negative, so
    // nothing is filled.
    int64_t filled = int64_t(Width()) * mValue / 100;
    int right = int(std::min<int64_t>(filled, Width())) - 1;
    if (right >= 0)
        DrawBackground(painter, {0, 0, right, Height() - 1}, ForeColor());
    DrawBorder(painter, BorderColor());
}
