/*
 * Keeps a line's glyphs in a gap buffer so an edit re-measures and moves only its own span.
 * Measure fills the buffer with an empty gap at the end. Replace moves the gap to the edit,
 * absorbs the removed glyphs and copies the new ones in. Lookups from index to x and back sum
 * advances from the nearest of the line start, the end and mAnchor, which is the last boundary
 * found or edited.
 */
#include <viewkit/JLineLayout.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {
// Room left for typing when the gap is made anew.
constexpr int GapRoom = 4096;
} // namespace

int JLineLayout::LeftBearing(int index) const
{
    // Out-of-range indices, including any index on an empty line, read as bearing 0.
    return index >= 0 && index < Count() ? Glyph(index).mLeft : 0;
}

void JLineLayout::Measure(const JFont& font, const JString& text)
{
    JTextMetrics metrics;
    JFontMetrics(font).GetTextMetrics(text, metrics, true);
    mGlyphs = std::move(metrics.mGlyphs.StdVector());
    mGapStart = int(mGlyphs.size());
    mGapLength = 0;
    mWidth = metrics.mWidth;
    mHeight = metrics.mHeight;
    mAnchor = {};
}

void JLineLayout::MoveGap(int index)
{
    JTextMetrics::Glyph* glyphs = mGlyphs.data();
    // Only the glyphs between the old and new gap positions move: before the gap they shift right
    // past it, after it they shift left into it.
    if (index < mGapStart)
        std::memmove(glyphs + index + mGapLength, glyphs + index, size_t(mGapStart - index) * sizeof *glyphs);
    else if (index > mGapStart)
        std::memmove(glyphs + mGapStart, glyphs + mGapStart + mGapLength, size_t(index - mGapStart) * sizeof *glyphs);
    mGapStart = index;
}

bool JLineLayout::Replace(const JFont& font, const JString& text, int start, int removed, int inserted,
                          size_t startByte)
{
    const int count = Count();
    if (mHeight == 0 || start < 0 || removed < 0 || inserted < 0 || start + removed > count)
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
    // The last argument is true only for a span that starts the line, as Measure passes for the
    // whole line.
    JFontMetrics(font).GetTextMetrics(spanText, span, start == 0);
    if (span.mHeight == 0 || span.mGlyphs.Size() != inserted)
        return false;
    // Taken before the gap moves: glyphs before start keep this x, so it can serve as the anchor
    // afterwards.
    const int x = XOf(start);
    MoveGap(start);
    // The removed glyphs, right after the gap, join it.
    for (int index = 0; index < removed; ++index)
        mWidth -= mGlyphs[size_t(mGapStart + mGapLength + index)].mAdvance;
    mGapLength += removed;
    if (mGapLength < inserted) {
        // Example: 10 slots, with a gap of 1 at index 3 after one removal, and 2 glyphs inserted.
        // The new vector has 10-1+2+4096 slots. The 3 leading and 6 trailing glyphs sit at its two
        // ends, with a gap of 4098 between them.
        std::vector<JTextMetrics::Glyph> grown(mGlyphs.size() - size_t(mGapLength) + size_t(inserted) + GapRoom);
        std::copy(mGlyphs.begin(), mGlyphs.begin() + mGapStart, grown.begin());
        std::copy(mGlyphs.begin() + mGapStart + mGapLength, mGlyphs.end(),
                  grown.end() - (long(mGlyphs.size()) - mGapStart - mGapLength));
        mGapLength = inserted + GapRoom;
        mGlyphs = std::move(grown);
    }
    std::copy(span.mGlyphs.begin(), span.mGlyphs.end(), mGlyphs.begin() + mGapStart);
    mGapStart += inserted;
    mGapLength -= inserted;
    mWidth += span.mWidth;
    mHeight = span.mHeight;
    // Nothing before the edit moved.
    mAnchor = {start, x};
    return true;
}

JLineLayout::Boundary JLineLayout::NearestKnown(int index) const
{
    Boundary start;
    // Starts at the end when the index is nearer to it: with Count 10, index 8 walks back two
    // advances instead of forward eight.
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
    for (; walk.index < index; ++walk.index)
        walk.x += Glyph(walk.index).mAdvance;
    for (; walk.index > index; --walk.index)
        walk.x -= Glyph(walk.index - 1).mAdvance;
    mAnchor = walk;
    return walk.x;
}

JLineLayout::Boundary JLineLayout::BoundaryBefore(int x) const
{
    Boundary walk;
    // Chooses among the line start (walk's default), the end and mAnchor by distance in x, not in
    // index.
    for (const Boundary& known : {Boundary{Count(), Width()}, mAnchor})
        if (std::abs(known.x - x) < std::abs(walk.x - x))
            walk = known;
    while (walk.index > 0 && walk.x > x) {
        --walk.index;
        walk.x -= Glyph(walk.index).mAdvance;
    }
    while (walk.index < Count() && walk.x + Glyph(walk.index).mAdvance <= x) {
        walk.x += Glyph(walk.index).mAdvance;
        ++walk.index;
    }
    return walk;
}

int JLineLayout::IndexReaching(Boundary from, int x) const
{
    while (from.index < Count() && from.x < x) {
        from.x += Glyph(from.index).mAdvance;
        ++from.index;
    }
    return from.index;
}
