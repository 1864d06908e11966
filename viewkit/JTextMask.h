#pragma once

#include <corekit/JString.h>
#include <corekit/JVector.h>
#include <viewkit/JFont.h>
#include <viewkit/JGlyphLoader.h>
#include <viewkit/ViewKitExport.h>

// The 8-bit coverage mask of one line of text, as the painter draws it:
// glyphs at whole-pixel advances with the first glyph's ink at column 0 and
// the baseline at the font's ascent. Only a window of columns is rendered, so
// that a line wider than the clip, or than cairo's 32767-pixel surface limit,
// draws its visible part. The rows suit a cairo A8 surface (the stride is a
// multiple of 4).
//
//     JTextMask mask;
//     if (mask.Layout(font, text)) {
//         mask.Render(firstVisibleColumn, visibleWidth);
//         // wrap Data(), Width(), Height(), Stride() at column Left() of the line
//     }
class VIEWKIT_API JTextMask
{
public:
    static constexpr int MaxWidth = 32767;

    // False when there is nothing to draw: no text, a font that does not
    // load, or no glyph.
    [[nodiscard]] bool Layout(const JFont& font, const JString& text);
    // The width of the whole line (the final pen position) and its height.
    int TextWidth() const { return mTextWidth; }
    int Height() const { return mLoader.LineHeight(); }
    int Ascent() const { return mLoader.Ascent(); }

    // Renders columns left .. left + width - 1 of the laid-out line, the
    // width bounded to 0 .. MaxWidth.
    void Render(int left, int width);
    int Left() const { return mLeft; }
    int Width() const { return mWidth; }
    int Stride() const { return mStride; }
    unsigned char* Data() { return mPixels.Data(); }
    const unsigned char* Data() const { return mPixels.Data(); }

private:
    void DrawGlyph(FTC_SBit glyph, int x);

    JGlyphLoader mLoader;
    JString mText;
    int mTextWidth = 0;
    int mLeft = 0;
    int mWidth = 0;
    int mStride = 0;
    JVector<unsigned char> mPixels;
};
