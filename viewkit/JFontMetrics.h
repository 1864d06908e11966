#pragma once

#include <corekit/JString.h>
#include <corekit/JVector.h>
#include <viewkit/JFont.h>
#include <viewkit/JGeometry.h>
#include <viewkit/ViewKitExport.h>

#include <cstdint>

// Per-character placement of one line of text, in whole pixels.
struct JTextMetrics
{
    struct Glyph
    {
        int8_t mLeft = 0;
        int8_t mAdvance = 0;
    };

    JVector<Glyph> mGlyphs;
    int mWidth = 0;  // sum of the advances
    int mHeight = 0; // the font's line height
};

// Measures one line of text with outline glyphs. With trimLeft the first
// glyph's left bearing is taken off, so that the width matches the mask the
// painter draws.
class VIEWKIT_API JFontMetrics
{
public:
    explicit JFontMetrics(const JFont& font) : mFont(font) {}

    JRect BoundingRect(const JString& text, bool trimLeft) const;
    // The text whole when it fits the width, else as many of its first
    // characters as fit followed by "...": for texts of the operator's own
    // that a fixed width cannot promise to hold.
    JString ElidedText(const JString& text, int width) const;
    // Leaves metrics unchanged when the font cannot be loaded.
    void GetTextMetrics(const JString& text, JTextMetrics& metrics, bool trimLeft) const;

private:
    JFont mFont;
};
