/*
 * Builds and rasterises the coverage mask of one line of text. Layout keeps the text and measures
 * its width with a pen walk that draws nothing. Render walks the same glyphs again and copies each
 * into a zeroed byte buffer, for a window of columns only. Both share WalkPen, so the measured
 * width and the drawn positions agree. Layout must come before Render, since Render walks mText
 * with the font Layout loaded.
 */
#include <viewkit/JTextMask.h>

#include <algorithm>
#include <cstring>

namespace {

// Walks the glyphs that are present with the pen position each one starts at:
// the first glyph's left bearing is taken off so that its ink starts at 0.
template <typename Visit> int WalkPen(const JGlyphLoader& loader, const JString& text, Visit visit)
{
    int pen = 0;
    bool first = true;
    loader.GetGlyphs(text, true, [&](FTC_SBit glyph) {
        if (!glyph)
            return;
        // Only the first glyph present shifts the pen: with a left bearing of 2 the pen starts at
        // -2, so its ink begins at column 0.
        if (first && glyph->left != 0)
            pen = -glyph->left;
        first = false;
        visit(glyph, pen);
        pen += glyph->xadvance;
    });
    // -1 means no glyph was present, which Layout reports as nothing to draw; otherwise the final
    // pen position is the width.
    return first ? -1 : pen;
}

} // namespace

bool JTextMask::Layout(const JFont& font, const JString& text)
{
    mText = text;
    mTextWidth = 0;
    mLeft = mWidth = mStride = 0;
    mPixels.Clear();
    if (text.IsEmpty() || !mLoader.Load(font))
        return false;
    const int width = WalkPen(mLoader, text, [](FTC_SBit, int) {});
    if (width < 0)
        return false;
    mTextWidth = width;
    return true;
}

void JTextMask::Render(int left, int width)
{
    mLeft = left;
    mWidth = std::clamp(width, 0, MaxWidth);
    // Rounds the row length up to a multiple of 4: a width of 13 gives a stride of 16.
    mStride = (mWidth + 3) & ~3;
    mPixels.Resize(mStride * Height());
    // Cleared first so that columns no glyph touches, and a window past the line's end, read as
    // zero coverage.
    std::memset(mPixels.Data(), 0, size_t(mPixels.Size()));
    if (mWidth == 0 || Height() <= 0)
        return;
    // Pen plus left bearing is where the ink starts in line columns; subtracting mLeft moves it
    // into the window.
    WalkPen(mLoader, mText, [this](FTC_SBit glyph, int pen) { DrawGlyph(glyph, pen + glyph->left - mLeft); });
}

void JTextMask::DrawGlyph(FTC_SBit glyph, int x)
{
    if (!glyph->buffer || x >= mWidth || x + glyph->width <= 0)
        return;
    if (glyph->format != FT_PIXEL_MODE_MONO && glyph->format != FT_PIXEL_MODE_GRAY)
        return;
    const int top = Ascent() - glyph->top;
    // The row and column bounds clip the bitmap to the mask; top puts the glyph's baseline at the
    // ascent.
    const int firstRow = std::max(0, -top);
    const int lastRow = std::min(int(glyph->height), Height() - top);
    const int firstColumn = std::max(0, -x);
    const int lastColumn = std::min(int(glyph->width), mWidth - x);
    for (int row = firstRow; row < lastRow; ++row) {
        const unsigned char* source = glyph->buffer + row * glyph->pitch;
        unsigned char* target = mPixels.Data() + (top + row) * mStride + x;
        for (int column = firstColumn; column < lastColumn; ++column) {
            if (glyph->format == FT_PIXEL_MODE_MONO) {
                // Mono bitmaps pack eight pixels per byte, most significant bit first.
                if (source[column >> 3] & (0x80 >> (column & 7)))
                    target[column] = 255;
            } else if (source[column]) {
                // Zero gray pixels are skipped so that an overlapping neighbour's ink is kept;
                // nonzero ones overwrite rather than add.
                target[column] = source[column];
            }
        }
    }
}
