/*
 * Measures one line of text by taking glyphs from a JGlyphLoader and summing their advances.
 * BoundingRect gives the extent, GetTextMetrics gives one entry per character, and ElidedText uses
 * both to cut text down to a width.
 */
#include <viewkit/JFontMetrics.h>

#include <viewkit/JGlyphLoader.h>

// With glyphs (left 1, advance 7) then (left 0, advance 6), the result is left 1, right 13
// untrimmed. Trimmed, pen starts at -1, giving left 0, right 11. Null glyphs add nothing and never
// count as the first one. Empty text or a failed load gives width 0.
JRect JFontMetrics::BoundingRect(const JString& text, bool trimLeft) const
{
    JGlyphLoader loader;
    if (!loader.Load(mFont))
        return JRect();
    int pen = 0;
    int left = 0;
    bool first = true;
    loader.GetGlyphs(text, false, [&](FTC_SBit glyph) {
        if (!glyph)
            return;
        if (first) {
            if (trimLeft && glyph->left != 0)
                pen = -glyph->left;
            else
                left = glyph->left;
            first = false;
        }
        pen += glyph->xadvance;
    });
    return JRect{left, 0, left + pen - 1, loader.LineHeight() - 1};
}

void JFontMetrics::GetTextMetrics(const JString& text, JTextMetrics& metrics, bool trimLeft) const
{
    JGlyphLoader loader;
    if (!loader.Load(mFont))
        return;
    metrics.mWidth = 0;
    metrics.mHeight = loader.LineHeight();
    metrics.mGlyphs.Clear();
    metrics.mGlyphs.Reserve(text.Count());
    bool first = true;
    loader.GetGlyphs(text, false, [&](FTC_SBit glyph) {
        if (!glyph) {
            // A null glyph still gets a zero entry, keeping one entry per character for
            // ElidedText's count.
            metrics.mGlyphs.Append(JTextMetrics::Glyph());
            return;
        }
        int bearing = glyph->left;
        int advance = glyph->xadvance;
        if (trimLeft && first && bearing != 0) {
            advance -= bearing;
            bearing = 0;
        }
        first = false;
        metrics.mWidth += advance;
        metrics.mGlyphs.Append(JTextMetrics::Glyph{int8_t(bearing), int8_t(advance)});
    });
}

JString JFontMetrics::ElidedText(const JString& text, int width) const
{
    if (BoundingRect(text, true).Width() <= width)
        return text;
    static const JString dots = "...";
    JTextMetrics metrics;
    GetTextMetrics(text, metrics, true);
    // With width 50, "..." 9 wide and 10-pixel advances, room is 41, four characters fit (40), and
    // the fifth makes room negative.
    int room = width - BoundingRect(dots, false).Width();
    int count = 0;
    for (const JTextMetrics::Glyph& glyph : metrics.mGlyphs) {
        room -= glyph.mAdvance;
        if (room < 0)
            break;
        ++count;
    }
    return text.Left(count) + dots;
}
