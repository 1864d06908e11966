#pragma once

#include <viewkit/JBitmap.h>
#include <viewkit/JColor.h>
#include <viewkit/JFont.h>
#include <viewkit/JGeometry.h>
#include <viewkit/JLayoutTypes.h>
#include <viewkit/JPaintDevice.h>
#include <viewkit/ViewKitExport.h>

class JTextMask;
struct _cairo;
struct _cairo_surface;

// Paints on the pixels a paint device describes, through cairo. Callers work
// in logical pixels; every position and size is multiplied by the buffer's
// scale and rounded half away from zero, a rectangle's size on its own (never
// as the difference of two rounded edges). A painter lives for one paint
// pass and never owns the pixels.
class VIEWKIT_API JPainter
{
public:
    enum ImageDrawMode
    {
        Stretch = 0,
        Center = 1,
    };

    explicit JPainter(JPaintDevice* device);
    explicit JPainter(JPaintBuffer* buffer);
    JPainter(const JPainter&) = delete;
    JPainter& operator=(const JPainter&) = delete;
    ~JPainter();

    double Scale() const { return mScale; }

    // Clip, translation, line width and source colour.
    void Save();
    void Restore();
    void Translate(int dx, int dy);
    // The clip only shrinks; Restore widens it again.
    void SetClipRect(const JRect& rect);

    void SetPen(JColor color);
    void SetPen(JColor color, double width);

    // Fills do nothing with a transparent colour; strokes and text do nothing
    // while the pen is transparent.
    void FillRect(const JRect& rect, JColor color);
    void FillRoundedRect(const JRect& rect, int radius, JColor color);
    void FillEllipse(JPoint centre, int rx, int ry, JColor color);
    void DrawLine(int x1, int y1, int x2, int y2);
    void DrawRect(const JRect& rect);
    void DrawRoundedRect(const JRect& rect, int radius);
    void DrawEllipse(JPoint centre, int rx, int ry);

    void DrawImage(JPoint point, const JBitmap& bitmap);
    void DrawImage(const JRect& rect, const JBitmap& bitmap, ImageDrawMode mode);

    // One line whose line box has its top-left corner at the point. The
    // glyphs are rendered at the font's own pixel size and magnified by the
    // scale; only the part inside the clip is rasterised.
    void DrawText(JPoint point, const JFont& font, const JString& text);
    // One line placed in the rectangle by the alignment bits, by the text's
    // advance width and the font's line height; a line wider than the
    // rectangle starts at its left edge.
    void DrawText(const JRect& rect, const JFont& font, const JString& text, JAlign align);

    // Rings of growing darkness inside the rectangle, outermost first.
    void DrawShadow(const JRect& rect, int radius);

private:
    struct Box
    {
        int x;
        int y;
        int width;
        int height;
    };

    void Init(JPaintBuffer* buffer);
    int Scaled(double value) const;
    Box ScaledBox(const JRect& rect) const;
    void SetSource(JColor color);
    void SetSource(double red, double green, double blue, double alpha);
    void DrawTextMask(JTextMask& mask, int x, int y);
    void RoundedRectPath(const JRect& rect, int radius, double inset);
    // False when the ellipse has no area, so nothing must be drawn.
    bool EllipsePath(JPoint centre, int rx, int ry, double inset);

    _cairo_surface* mSurface = nullptr;
    _cairo* mCairo = nullptr;
    double mScale = 1.0;
    double mPenWidth = 1.0;
    JColor mPenColor;
};
