#include <viewkit/JPainter.h>
#include <viewkit/JTextMask.h>

#include <cairo.h>

#include <cmath>

void JPainter::DrawText(JPoint point, const JFont& font, const JString& text)
{
    if (mPenColor.IsTransparent())
        return;
    JTextMask mask;
    if (mask.Layout(font, text))
        DrawTextMask(mask, point.x, point.y);
}

void JPainter::DrawText(const JRect& rect, const JFont& font, const JString& text, JAlign align)
{
    if (mPenColor.IsTransparent())
        return;
    JTextMask mask;
    if (!mask.Layout(font, text))
        return;
    int x = rect.left, y = rect.top;
    // A line that does not fit shows its beginning rather than its middle.
    const int freeX = rect.Width() - mask.TextWidth();
    if ((align & JAlignRight) && freeX > 0)
        x += (align & JAlignLeft) ? freeX / 2 : freeX;
    if (align & JAlignBottom) {
        const int free = rect.Height() - mask.Height();
        y += (align & JAlignTop) ? free / 2 : free;
    }
    DrawTextMask(mask, x, y);
}

// The mask is placed in logical units and magnified by the scale. Only the
// columns that can reach the clip are rendered, which also keeps a very long
// line within cairo's surface size limit.
void JPainter::DrawTextMask(JTextMask& mask, int x, int y)
{
    SetSource(mPenColor);
    cairo_save(mCairo);
    cairo_scale(mCairo, mScale, mScale);
    double clipLeft, clipTop, clipRight, clipBottom;
    cairo_clip_extents(mCairo, &clipLeft, &clipTop, &clipRight, &clipBottom);
    const double first = std::max(0.0, std::floor(clipLeft - x) - 1);
    const double last = std::min(double(mask.TextWidth()), std::ceil(clipRight - x) + 1);
    if (last > first && clipBottom > clipTop) {
        mask.Render(int(first), int(last - first));
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            mask.Data(), CAIRO_FORMAT_A8, mask.Width(), mask.Height(), mask.Stride());
        cairo_surface_mark_dirty(surface);
        cairo_mask_surface(mCairo, surface, x + mask.Left(), y);
        cairo_surface_destroy(surface);
    }
    cairo_restore(mCairo);
}
