#include <app/shell/TipText.h>

#include <viewkit/JFontMetrics.h>
#include <viewkit/JPainter.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Valid UTF-8 throughout: a byte that is not becomes U+FFFD.
std::string ValidText(const std::string& bytes)
{
    JVector<unsigned short> units = JString(bytes).ToUTF16();
    return JString::FromUTF16(units.Data(), units.Size()).StdString();
}

// The byte offset of every code point of valid UTF-8, then the end.
std::vector<size_t> CodePointStarts(const std::string& text)
{
    std::vector<size_t> starts;
    for (size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            starts.push_back(at);
    }
    starts.push_back(text.size());
    return starts;
}

// The advance of each code point of the text, in pixels.
std::vector<int> Advances(const std::string& text, size_t count, const JFont& font)
{
    JTextMetrics metrics;
    JFontMetrics(font).GetTextMetrics(JString(text), metrics, false);
    std::vector<int> advances(count, 0);
    for (size_t index = 0; index < count && index < size_t(metrics.mGlyphs.Size()); ++index)
        advances[index] = metrics.mGlyphs[int(index)].mAdvance;
    return advances;
}

// One paragraph (no line break) in lines no wider than maxWidth.
void WrapParagraph(const std::string& paragraph, const JFont& font, int maxWidth,
                   std::vector<std::string>& rows)
{
    const std::vector<size_t> starts = CodePointStarts(paragraph);
    const size_t count = starts.size() - 1;
    const std::vector<int> advances = Advances(paragraph, count, font);
    size_t lineStart = 0;
    int width = 0;
    // The last space of the line, where it may break; count when none.
    size_t space = count;
    for (size_t index = 0; index < count; ++index) {
        if (width + advances[index] > maxWidth && index > lineStart) {
            const bool atSpace = space != count && space > lineStart;
            const size_t end = atSpace ? space : index;
            rows.push_back(paragraph.substr(starts[lineStart], starts[end] - starts[lineStart]));
            // The space that broke the line is not shown.
            lineStart = atSpace ? end + 1 : end;
            width = 0;
            space = count;
            for (size_t rest = lineStart; rest < index; ++rest) {
                width += advances[rest];
                if (paragraph[starts[rest]] == ' ')
                    space = rest;
            }
        }
        if (paragraph[starts[index]] == ' ')
            space = index;
        width += advances[index];
    }
    rows.push_back(paragraph.substr(starts[lineStart]));
}

// The line cut so that it and the ellipsis fit maxWidth.
std::string WithEllipsis(const std::string& line, const JFont& font, int maxWidth)
{
    const std::vector<size_t> starts = CodePointStarts(line);
    const size_t count = starts.size() - 1;
    const std::vector<int> advances = Advances(line, count, font);
    int width = TipText::LineWidth(TipText::Ellipsis, font);
    size_t kept = 0;
    while (kept < count && width + advances[kept] <= maxWidth)
        width += advances[kept++];
    return line.substr(0, starts[kept]) + TipText::Ellipsis;
}

} // namespace

void TipText::SetLines(const JVector<JString>& lines)
{
    mLines = lines;
    Repaint();
}

int TipText::LineWidth(const JString& line, const JFont& font)
{
    const JRect bounds = JFontMetrics(font).BoundingRect(line, true);
    return bounds.right - bounds.left + 1;
}

int TipText::LinePitch(const JFont& font)
{
    // A little air between lines of the font's own height.
    return JFontMetrics(font).BoundingRect(JString(), false).Height() * 6 / 5;
}

JVector<JString> TipText::Wrap(const JString& text, const JFont& font, int maxWidth, int maxLines)
{
    JVector<JString> lines;
    if (maxLines < 1)
        return lines;
    maxWidth = std::max(maxWidth, 1);
    // A glyph is a pixel wide at least and a character four bytes at most:
    // the lines cannot show more than this.
    const size_t budget = size_t(maxLines) * size_t(maxWidth) * 4;
    const bool cut = size_t(text.ByteCount()) > budget;
    std::string shown = ValidText(text.StdString().substr(0, budget));
    if (cut) {
        // The character the budget cut in two.
        const std::vector<size_t> starts = CodePointStarts(shown);
        shown.resize(starts.size() > 1 ? starts[starts.size() - 2] : 0);
    }

    std::vector<std::string> rows;
    size_t paragraphStart = 0;
    for (;;) {
        const size_t end = std::min(shown.find('\n', paragraphStart), shown.size());
        std::string paragraph = shown.substr(paragraphStart, end - paragraphStart);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.pop_back();
        WrapParagraph(paragraph, font, maxWidth, rows);
        if (end == shown.size() || rows.size() > size_t(maxLines))
            break;
        paragraphStart = end + 1;
    }
    const bool more = cut || rows.size() > size_t(maxLines);
    rows.resize(std::min(rows.size(), size_t(maxLines)));
    if (more)
        rows.back() = WithEllipsis(rows.back(), font, maxWidth);
    for (const std::string& row : rows)
        lines.Append(JString(row));
    return lines;
}

void TipText::PaintEvent(JPaintEvent* event)
{
    if (mLines.IsEmpty() || (mLines.Size() == 1 && mLines[0] == mText)) {
        JLabel::PaintEvent(event);
        return;
    }
    JPainter painter(this);
    DrawBackground(painter, LocalRect(), BackColor());
    painter.SetPen(ForeColor());
    const JRect inner = InnerRect();
    const int pitch = LinePitch(Font());
    int top = inner.top + (inner.Height() - pitch * mLines.Size()) / 2;
    for (const JString& line : mLines) {
        painter.DrawText({inner.left, top, inner.right, top + pitch - 1}, Font(), line, mAlign);
        top += pitch;
    }
    DrawBorder(painter, BorderColor());
}
