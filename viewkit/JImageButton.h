#pragma once

#include <viewkit/JButton.h>
#include <viewkit/JImage.h>
#include <viewkit/JPainter.h>

// A button that draws a picture per state; the normal picture stands in for
// a missing hovered or pressed one.
class VIEWKIT_API JImageButton : public JButton
{
public:
    explicit JImageButton(JWidget* parent = nullptr);
    ~JImageButton() override;

    void SetImageNormal(const JImage& image);
    const JImage& ImageNormal() const { return mImageNormal; }
    void SetImageHovering(const JImage& image);
    void SetImagePressed(const JImage& image);
    void SetImageDrawMode(JPainter::ImageDrawMode mode);

protected:
    void PaintEvent(JPaintEvent* event) override;
    // False for an empty image, which draws nothing.
    bool DrawImage(JPainter* painter, const JImage& image);

private:
    JImage mImageNormal;
    JImage mImageHovering;
    JImage mImagePressed;
    JPainter::ImageDrawMode mImageDrawMode = JPainter::Center;
};
