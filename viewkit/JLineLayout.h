#pragma once

#include <corekit/JString.h>
#include <viewkit/JFont.h>
#include <viewkit/JFontMetrics.h>
#include <viewkit/ViewKitExport.h>

#include <vector>

// The glyph advances of one line of text kept for editing, so that neither an
// edit nor a caret move costs the whole line. An edit re-measures only the
// characters it replaced; the x of a position is found by walking the advances
// from the nearest known position (the start, the end or the last one found),
// so typing at the caret walks only what was typed. The glyphs are kept with a
// gap at the last edit, so that typing there moves none of the others. x
// values are pixels from the start of the line, measured with the first
// glyph's left bearing trimmed.
class VIEWKIT_API JLineLayout
{
public:
    // Where a position starts: its index and x.
    struct Boundary
    {
        int index = 0;
        int x = 0;
    };

    int Count() const { return int(mGlyphs.size()) - mGapLength; }
    int Width() const { return mWidth; }
    // The line height; 0 until measured.
    int Height() const { return mHeight; }
    const JTextMetrics::Glyph& Glyph(int index) const
    {
        return mGlyphs[size_t(index < mGapStart ? index : index + mGapLength)];
    }
    int LeftBearing(int index) const;

    // Measures the whole line.
    void Measure(const JFont& font, const JString& text);
    // The line now reads text, in which inserted characters at start replace
    // removed ones of the measured line: only those are measured. False, with
    // nothing changed, when they cannot be (the caller measures the whole line).
    // startByte, when known, is where character start begins in text.
    [[nodiscard]] bool Replace(const JFont& font, const JString& text, int start, int removed, int inserted,
                               size_t startByte = UnknownByte);
    static constexpr size_t UnknownByte = size_t(-1);

    // The sum of the advances before index, clamped to 0..Count(); the walk's
    // end becomes the next walk's start.
    int XOf(int index);
    // The last position whose x is at or before x (the first one when none is).
    Boundary BoundaryBefore(int x) const;
    // From a boundary, the first position whose x reaches x (Count() when none
    // does).
    int IndexReaching(Boundary from, int x) const;

private:
    Boundary NearestKnown(int index) const;
    // Moves the gap to lie before glyph index.
    void MoveGap(int index);

    // Count() glyphs with mGapLength unused ones from mGapStart on.
    std::vector<JTextMetrics::Glyph> mGlyphs;
    int mGapStart = 0;
    int mGapLength = 0;
    int mWidth = 0;
    int mHeight = 0;
    Boundary mAnchor;
};
