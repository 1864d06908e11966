#pragma once

#include <corekit/JString.h>
#include <corekit/JVector.h>
#include <viewkit/JLabel.h>

// The text of a tip: Text() keeps the whole text, while the label shows the
// lines it was given, each centred, the block centred in the label.
class TipText : public JLabel
{
public:
    static constexpr const char* Ellipsis = "\u2026";

    explicit TipText(JWidget* parent) : JLabel(parent) {}

    void SetLines(const JVector<JString>& lines);
    const JVector<JString>& Lines() const { return mLines; }

    // The text in lines no wider than maxWidth pixels in the font: broken
    // after the last space that fits, else between characters, and at line
    // breaks. When more than maxLines are needed, the last one shown ends in
    // an ellipsis. Only as much of the text as so many lines can hold is
    // measured, so a text of any length costs the same.
    static JVector<JString> Wrap(const JString& text, const JFont& font, int maxWidth, int maxLines);
    // The width of one line as the label draws it.
    static int LineWidth(const JString& line, const JFont& font);
    // From one line's top to the next one's.
    static int LinePitch(const JFont& font);

protected:
    void PaintEvent(JPaintEvent* event) override;

private:
    JVector<JString> mLines;
};
