/*
 * Paints an image button. Pressed wins over hovering, and each state uses its own back colour and
 * picture when set, otherwise the button's back colour and the normal image. Text and border are
 * drawn over the picture. Setters skip the copy and repaint when the new image's Pixel() equals
 * the held one's. They repaint only when the changed image can currently be seen.
 */
#include <viewkit/JImageButton.h>

namespace {

bool SharesPixels(const JImage& a, const JImage& b)
{
    return a.Pixel() == b.Pixel();
}

} // namespace

JImageButton::JImageButton(JWidget* parent) : JButton(parent) {}

JImageButton::~JImageButton() = default;

void JImageButton::SetImageNormal(const JImage& image)
{
    if (SharesPixels(image, mImageNormal))
        return;
    mImageNormal = image;
    Repaint();
}

void JImageButton::SetImageHovering(const JImage& image)
{
    if (SharesPixels(image, mImageHovering))
        return;
    mImageHovering = image;
    // The hovered picture shows only while hovering, so a change at any other time needs no
    // repaint.
    if (mHovering)
        Repaint();
}

void JImageButton::SetImagePressed(const JImage& image)
{
    if (SharesPixels(image, mImagePressed))
        return;
    mImagePressed = image;
    if (mPressed)
        Repaint();
}

void JImageButton::SetImageDrawMode(JPainter::ImageDrawMode mode)
{
    if (mode == mImageDrawMode)
        return;
    mImageDrawMode = mode;
    Repaint();
}

bool JImageButton::DrawImage(JPainter* painter, const JImage& image)
{
    if (image.IsEmpty())
        return false;
    painter->DrawImage(LocalRect(), image, mImageDrawMode);
    return true;
}

void JImageButton::PaintEvent(JPaintEvent*)
{
    JColor back = BackColor();
    const JImage* picture = &mImageNormal;
    if (mPressed) {
        // A zero colour means no pressed colour is set, and the plain back colour is kept.
        if (mBackColorPressed != JColor(0))
            back = mBackColorPressed;
        if (!mImagePressed.IsEmpty())
            picture = &mImagePressed;
    } else if (mHovering) {
        if (mBackColorHovering != JColor(0))
            back = mBackColorHovering;
        if (!mImageHovering.IsEmpty())
            picture = &mImageHovering;
    }
    JPainter painter(this);
    DrawBackground(painter, LocalRect(), back);
    // An empty normal picture draws nothing, leaving only the background.
    DrawImage(&painter, *picture);
    if (!mText.IsEmpty()) {
        painter.SetPen(ForeColor());
        painter.DrawText(InnerRect(), Font(), mText, mAlign);
    }
    // The border is drawn last so neither picture nor text covers it.
    DrawBorder(painter, BorderColor());
}
