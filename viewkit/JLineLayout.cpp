#include <viewkit/JLineLayout.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

int JLineLayout::LeftBearing(int index) const
{
    return index >= 0 && index < Count() ? mMetrics.mGlyphs[index].mLeft : 0;
}

void JLineLayout::Measure(const JFont& font, const JString& text)
{
    JFontMetrics(font).GetTextMetrics(text, mMetrics, true);
    mAnchor = {};
}

bool JLineLayout::Replace(const JFont& font, const JString& text, int start, int removed, int inserted,
                          size_t startByte)
{
    const int count = Count();
    if (mMetrics.mHeight == 0 || start < 0 || removed < 0 || inserted < 0 || start + removed > count)
        return false;
    // The first glyph's bearing is trimmed: when the edit starts the line, the
    // glyph after it changes its place in that respect and is measured again.
    if (start == 0 && removed < count) {
        ++removed;
        ++inserted;
    }
    if (text.Count() != count - removed + inserted)
        return false;
    JTextMetrics span;
    const JString spanText = start > 0 && startByte != UnknownByte ? text.MidAtByte(startByte, inserted)
                                                                   : text.Mid(start, inserted);
    JFontMetrics(font).GetTextMetrics(spanText, span, start == 0);
    if (span.mHeight == 0 || span.mGlyphs.Size() != inserted)
        return false;
    const int x = XOf(start);
    std::vector<JTextMetrics::Glyph>& glyphs = mMetrics.mGlyphs.StdVector();
    const auto first = glyphs.begin() + start;
    for (auto glyph = first; glyph != first + removed; ++glyph)
        mMetrics.mWidth -= glyph->mAdvance;
    mMetrics.mWidth += span.mWidth;
    mMetrics.mHeight = span.mHeight;
    // One move of the tail, whichever way it goes.
    const int kept = std::min(removed, inserted);
    std::copy(span.mGlyphs.begin(), span.mGlyphs.begin() + kept, first);
    if (inserted > removed)
        glyphs.insert(first + kept, span.mGlyphs.begin() + kept, span.mGlyphs.end());
    else
        glyphs.erase(first + kept, first + removed);
    // Nothing before the edit moved.
    mAnchor = {start, x};
    return true;
}

JLineLayout::Boundary JLineLayout::NearestKnown(int index) const
{
    Boundary start;
    if (Count() - index < index)
        start = {Count(), Width()};
    if (std::abs(index - mAnchor.index) < std::abs(index - start.index))
        start = mAnchor;
    return start;
}

int JLineLayout::XOf(int index)
{
    index = std::clamp(index, 0, Count());
    Boundary walk = NearestKnown(index);
    const JTextMetrics::Glyph* glyphs = mMetrics.mGlyphs.Data();
    for (; walk.index < index; ++walk.index)
        walk.x += glyphs[walk.index].mAdvance;
    for (; walk.index > index; --walk.index)
        walk.x -= glyphs[walk.index - 1].mAdvance;
    mAnchor = walk;
    return walk.x;
}

JLineLayout::Boundary JLineLayout::BoundaryBefore(int x) const
{
    Boundary walk;
    for (const Boundary& known : {Boundary{Count(), Width()}, mAnchor})
        if (std::abs(known.x - x) < std::abs(walk.x - x))
            walk = known;
    const JTextMetrics::Glyph* glyphs = mMetrics.mGlyphs.Data();
    while (walk.index > 0 && walk.x > x) {
        --walk.index;
        walk.x -= glyphs[walk.index].mAdvance;
    }
    while (walk.index < Count() && walk.x + glyphs[walk.index].mAdvance <= x) {
        walk.x += glyphs[walk.index].mAdvance;
        ++walk.index;
    }
    return walk;
}

int JLineLayout::IndexReaching(Boundary from, int x) const
{
    const JTextMetrics::Glyph* glyphs = mMetrics.mGlyphs.Data();
    while (from.index < Count() && from.x < x) {
        from.x += glyphs[from.index].mAdvance;
        ++from.index;
    }
    return from.index;
}
