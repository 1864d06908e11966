/*
 * Wraps a cairo context around a paint buffer's pixels. Init applies the buffer's origin, clip and
 * scale once. Each call then scales its logical coordinates with Scaled or ScaledBox, sets the
 * source, and fills or strokes a path. Fills take a colour per call, while Draw calls use the pen
 * colour and width; cairo's line width is that width times the scale, rounded. The path helpers
 * serve both, and pull the path inward by the pen width for strokes.
 */
#include <viewkit/JPainter.h>

#include <cairo.h>

#include <cmath>
#include <numbers>

JPainter::JPainter(JPaintDevice* device)
{
    // The device may overwrite the origin and clip; these are the values it starts from.
    JPaintBuffer buffer;
    buffer.mOrigin = {0, 0};
    buffer.mClip = {};
    device->GetPaintBuffer(&buffer);
    Init(&buffer);
}

JPainter::JPainter(JPaintBuffer* buffer)
{
    Init(buffer);
}

JPainter::~JPainter()
{
    // The context goes first, since it holds a reference to the surface.
    cairo_destroy(mCairo);
    cairo_surface_destroy(mSurface);
}

void JPainter::Init(JPaintBuffer* buffer)
{
    // A device without pixels gets a surface of no size: every operation then
    // draws nothing.
    if (buffer->mData && buffer->mWidth > 0 && buffer->mHeight > 0)
        mSurface = cairo_image_surface_create_for_data(buffer->mData, CAIRO_FORMAT_ARGB32, buffer->mWidth,
                                                       buffer->mHeight, buffer->mStride);
    else
        mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
    mCairo = cairo_create(mSurface);
    mScale = buffer->mScale;
    mPenWidth = 1.0;
    // Origin and clip are set before anything is drawn, so callers draw in the device's own
    // coordinates and stay inside its clip.
    cairo_translate(mCairo, Scaled(buffer->mOrigin.x), Scaled(buffer->mOrigin.y));
    const Box clip = ScaledBox(buffer->mClip);
    // A negative clip size is clamped to 0, which clips everything away.
    cairo_rectangle(mCairo, clip.x, clip.y, std::max(clip.width, 0), std::max(clip.height, 0));
    cairo_clip(mCairo);
    cairo_set_antialias(mCairo, CAIRO_ANTIALIAS_BEST);
    // The default 1-pixel pen becomes round(scale) physical pixels, for example 2 at scale 1.5.
    cairo_set_line_width(mCairo, std::round(mScale));
}

int JPainter::Scaled(double value) const
{
    // lround rounds halves away from zero: at scale 1.5, 3 becomes 5 and -3 becomes -5.
    return int(std::lround(value * mScale));
}

JPainter::Box JPainter::ScaledBox(const JRect& rect) const
{
    // Example: left 3 and width 3 at scale 1.5 give x 5 and width 5.
    return {Scaled(rect.left), Scaled(rect.top), Scaled(rect.Width()), Scaled(rect.Height())};
}

void JPainter::SetSource(JColor color)
{
    cairo_set_source_rgba(mCairo, color.RedF(), color.GreenF(), color.BlueF(), color.AlphaF());
}

void JPainter::SetSource(double red, double green, double blue, double alpha)
{
    cairo_set_source_rgba(mCairo, red, green, blue, alpha);
}

void JPainter::Save()
{
    cairo_save(mCairo);
}

void JPainter::Restore()
{
    cairo_restore(mCairo);
}

void JPainter::Translate(int dx, int dy)
{
    cairo_translate(mCairo, Scaled(dx), Scaled(dy));
}

void JPainter::SetClipRect(const JRect& rect)
{
    const Box box = ScaledBox(rect);
    cairo_rectangle(mCairo, box.x, box.y, std::max(box.width, 0), std::max(box.height, 0));
    cairo_clip(mCairo);
}

void JPainter::SetPen(JColor color)
{
    mPenColor = color;
}

void JPainter::SetPen(JColor color, double width)
{
    mPenColor = color;
    mPenWidth = width;
    // mPenWidth stays logical; cairo gets the physical width.
    cairo_set_line_width(mCairo, std::round(width * mScale));
}

void JPainter::FillRect(const JRect& rect, JColor color)
{
    if (color.IsTransparent())
        return;
    const Box box = ScaledBox(rect);
    if (box.width <= 0 || box.height <= 0)
        return;
    SetSource(color);
    cairo_rectangle(mCairo, box.x, box.y, box.width, box.height);
    cairo_fill(mCairo);
}

void JPainter::FillRoundedRect(const JRect& rect, int radius, JColor color)
{
    if (radius == 0) {
        FillRect(rect, color);
        return;
    }
    if (color.IsTransparent())
        return;
    SetSource(color);
    RoundedRectPath(rect, radius, 0);
    cairo_fill(mCairo);
}

void JPainter::FillEllipse(JPoint centre, int rx, int ry, JColor color)
{
    if (color.IsTransparent())
        return;
    SetSource(color);
    if (EllipsePath(centre, rx, ry, 0))
        cairo_fill(mCairo);
}

void JPainter::DrawLine(int x1, int y1, int x2, int y2)
{
    if (mPenColor.IsTransparent())
        return;
    SetSource(mPenColor);
    cairo_move_to(mCairo, Scaled(x1), Scaled(y1));
    cairo_line_to(mCairo, Scaled(x2), Scaled(y2));
    cairo_stroke(mCairo);
}

void JPainter::DrawRect(const JRect& rect)
{
    if (mPenColor.IsTransparent())
        return;
    const Box box = ScaledBox(rect);
    const double p = mPenWidth;
    SetSource(mPenColor);
    cairo_rectangle(mCairo, box.x + p / 2, box.y + p / 2, box.width - p, box.height - p);
    cairo_stroke(mCairo);
}

void JPainter::DrawRoundedRect(const JRect& rect, int radius)
{
    if (radius == 0) {
        DrawRect(rect);
        return;
    }
    if (mPenColor.IsTransparent())
        return;
    SetSource(mPenColor);
    RoundedRectPath(rect, radius, mPenWidth);
    cairo_stroke(mCairo);
}

void JPainter::DrawEllipse(JPoint centre, int rx, int ry)
{
    if (mPenColor.IsTransparent())
        return;
    SetSource(mPenColor);
    if (EllipsePath(centre, rx, ry, mPenWidth))
        cairo_stroke(mCairo);
}

void JPainter::DrawShadow(const JRect& rect, int radius)
{
    // Example: radius 4 strokes rings of radius 4, 3, 2 and 1, each 1 pixel further in, with alpha
    // 0.0125, 0.025, 0.0375 and 0.05. A radius of 0 or less draws nothing.
    for (int i = radius; i >= 1; --i) {
        const int shrink = radius - i;
        SetSource(0, 0, 0, 0.05 * (radius + 1 - i) / radius);
        RoundedRectPath({rect.left + shrink, rect.top + shrink, rect.right - shrink, rect.bottom - shrink}, i,
                        mPenWidth);
        cairo_stroke(mCairo);
    }
}

void JPainter::RoundedRectPath(const JRect& rect, int radius, double inset)
{
    const Box box = ScaledBox(rect);
    const double r = Scaled(radius);
    // Arc centres sit one radius in from each corner of the box. For strokes they move a further
    // inset inward and are truncated, which drops the fraction of positive coordinates.
    double left = box.x + r, right = box.x + box.width - r;
    double top = box.y + r, bottom = box.y + box.height - r;
    if (inset > 0) {
        left = std::trunc(left + inset);
        top = std::trunc(top + inset);
        right = std::trunc(right - inset);
        bottom = std::trunc(bottom - inset);
    }
    constexpr double pi = std::numbers::pi;
    // The new sub-path avoids a line from any current point to the first arc. The four arcs run
    // clockwise on screen, starting at the top-left corner.
    cairo_new_sub_path(mCairo);
    cairo_arc(mCairo, left, top, r, pi, 3 * pi / 2);
    cairo_arc(mCairo, right, top, r, -pi / 2, 0);
    cairo_arc(mCairo, right, bottom, r, 0, pi / 2);
    cairo_arc(mCairo, left, bottom, r, pi / 2, pi);
    cairo_close_path(mCairo);
}

bool JPainter::EllipsePath(JPoint centre, int rx, int ry, double inset)
{
    // The stroke inset shrinks the logical radii, truncated: rx 5 with pen width 1.5 becomes 3.
    if (inset > 0) {
        rx = int(rx - inset);
        ry = int(ry - inset);
    }
    const int cx = Scaled(centre.x), cy = Scaled(centre.y);
    const int radiusX = Scaled(rx);
    // Equal logical radii give equal scaled radii, so a plain circle is enough.
    if (rx == ry) {
        if (radiusX <= 0)
            return false;
        cairo_new_sub_path(mCairo);
        cairo_arc(mCairo, cx, cy, radiusX, 0, 2 * std::numbers::pi);
        return true;
    }
    // NOTE: a zero scale would leave cairo in an error state for the rest of
    // the paint pass.
    const int radiusY = Scaled(ry);
    if (radiusX <= 0 || radiusY <= 0)
        return false;
    // cairo keeps the path in device space, so after the restore the ellipse shape stays but the
    // stroke width is no longer scaled by the radii.
    cairo_save(mCairo);
    cairo_translate(mCairo, cx, cy);
    cairo_scale(mCairo, radiusX, radiusY);
    cairo_new_sub_path(mCairo);
    cairo_arc(mCairo, 0, 0, 1.0, 0, 2 * std::numbers::pi);
    cairo_restore(mCairo);
    return true;
}

void JPainter::DrawImage(JPoint point, const JBitmap& bitmap)
{
    DrawImage({point.x, point.y, point.x + bitmap.Width() - 1, point.y + bitmap.Height() - 1}, bitmap,
              Stretch);
}

void JPainter::DrawImage(const JRect& rect, const JBitmap& bitmap, ImageDrawMode mode)
{
    const int width = bitmap.Width(), height = bitmap.Height();
    if (width <= 0 || height <= 0)
        return;
    JRect target = rect;
    if (mode == Center) {
        // Centring uses truncating division. A 100-wide rect and a 40-wide bitmap start 30 in; a
        // 5-wide rect and an 8-wide bitmap start 1 to the left.
        target.left = rect.left + (rect.Width() - width) / 2;
        target.top = rect.top + (rect.Height() - height) / 2;
        target.right = target.left + width - 1;
        target.bottom = target.top + height - 1;
    }
    const Box box = ScaledBox(target);
    if (box.width <= 0 || box.height <= 0)
        return;
    // cairo only reads through this surface; the bitmap stays unchanged.
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        const_cast<uint8_t*>(bitmap.Premultiplied()), CAIRO_FORMAT_ARGB32, width, height, width * 4);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
    cairo_save(mCairo);
    cairo_rectangle(mCairo, box.x, box.y, box.width, box.height);
    cairo_clip(mCairo);
    cairo_translate(mCairo, box.x, box.y);
    // Maps the bitmap's pixels onto the box: 40 pixels drawn into an 80-pixel box are scaled by 2.
    cairo_scale(mCairo, double(box.width) / width, double(box.height) / height);
    // Pad repeats edge pixels when filtering samples beyond the bitmap, instead of fading the
    // borders to transparent.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(mCairo, pattern);
    cairo_paint(mCairo);
    // The context holds its own reference to the pattern until the restore below replaces the
    // source.
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(image);
    cairo_restore(mCairo);
}
