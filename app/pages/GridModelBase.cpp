/*
 * RowData and the header calls check ranges before they reach the subclass's Cell or the header
 * list, and colours are read from the skin on every call. A header change refits its column
 * against the header and the column's translated words and lists. Formatted cell texts live in a
 * per-cell map, so the variants, which do not own their text, stay valid.
 */
#include <app/pages/GridModelBase.h>

#include <app/common/Language.h>
#include <app/shell/Skin.h>

#include <viewkit/JFont.h>
#include <viewkit/JFontMetrics.h>

#include <algorithm>

namespace {

// Between a cell's text and the grid lines on either side.
constexpr int CellTextMargin = 5;

} // namespace

GridModelBase::GridModelBase(std::initializer_list<int> widths) : mWidths(widths), mHeaders(int(widths.size()))
{
}

GridModelBase::~GridModelBase() = default;

int GridModelBase::ColumnCount() const
{
    return mWidths.Size();
}

int GridModelBase::ColumnWidth(int column) const
{
    return column >= 0 && column < mWidths.Size() ? mWidths[column] : 0;
}

JColor GridModelBase::GridLineColor() const
{
    return Skin::Instance()->BorderColor;
}

JColor GridModelBase::SingleRowBackColor() const
{
    return Skin::Instance()->SingleRowBackColor;
}

JColor GridModelBase::DoubleRowBackColor() const
{
    return Skin::Instance()->DoubleRowBackColor;
}

JColor GridModelBase::SelectedRowBackColor() const
{
    return Skin::Instance()->SelectedRowBackColor;
}

JColor GridModelBase::RowForeColor(int) const
{
    return Skin::Instance()->ForeColor;
}

JVariant GridModelBase::RowData(int row, int column) const
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= mWidths.Size())
        return {};
    return Cell(row, column);
}

JVariant GridModelBase::ColumnHeaderData(int column) const
{
    if (column < 0 || column >= mHeaders.Size())
        return {};
    return JVariant(mHeaders[column].Data());
}

void GridModelBase::SetColumnHeaderData(int column, const JVariant& value)
{
    if (column < 0 || column >= mHeaders.Size())
        return;
    // A null or non-string value still refits, but the empty header adds no width.
    mHeaders[column] = value.IsString() && value.GetString() != nullptr ? JString(value.GetString()) : JString();
    FitColumn(column);
}

void GridModelBase::AddColumnLanguageWord(int column, const char* word)
{
    if (column >= 0 && column < mWidths.Size())
        mLanguageWords.emplace(column, word);
}

void GridModelBase::AddColumnLanguageList(int column, const char* list)
{
    if (column >= 0 && column < mWidths.Size())
        mLanguageLists.emplace(column, list);
}

void GridModelBase::FitColumn(int column)
{
    // Grids draw in the program's default font.
    const JFontMetrics metrics(JFont::DefaultFont());
    // Worked: a column 100 wide whose widest text measures 120 becomes 130; a text measuring 80
    // leaves it at 100.
    auto fit = [&](const JString& text) {
        if (!text.IsEmpty())
            mWidths[column] = std::max(mWidths[column], metrics.BoundingRect(text, true).Width() + 2 * CellTextMargin);
    };
    fit(mHeaders[column]);
    const Language* language = Language::Instance();
    // Words and lists added after the last header change count only from the next one.
    for (auto [word, end] = mLanguageWords.equal_range(column); word != end; ++word)
        fit(language->TranslateWord(word->second));
    for (auto [list, end] = mLanguageLists.equal_range(column); list != end; ++list)
        for (const JString& text : language->TranslateArray(list->second))
            fit(text);
}

void GridModelBase::SetColumnWidth(int column, int width)
{
    // May narrow the column; the next header change widens it again to fit.
    if (column >= 0 && column < mWidths.Size())
        mWidths[column] = width;
}

JString GridModelBase::FormatSize(uint64_t bytes)
{
    // Worked: 512 gives 0.50 KB, 1048576 gives 1.00 MB, 1572864 gives 1.50 MB.
    if (bytes == 0)
        return "-";
    if (bytes < 1048576)
        return JString::Format("%.2f KB", double(bytes) / 1024.0);
    return JString::Format("%.2f MB", double(bytes) / 1048576.0);
}

JString GridModelBase::FormatPercent(int percent)
{
    return JString::Format("%d%%", percent);
}

JVariant GridModelBase::CellText(int row, int column, JString text) const
{
    // Key is row times column count plus column: with three columns, row 2 column 1 is 7, and
    // int64 keeps large row numbers from overflowing. Unchanged text is left in place, so its
    // pointer stays the same.
    JString& kept = mCellTexts[int64_t(row) * mWidths.Size() + column];
    if (kept != text)
        kept = std::move(text);
    return JVariant(kept.Data());
}
