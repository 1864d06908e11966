#pragma once

#include <corekit/JSlotOwner.h>
#include <corekit/JString.h>
#include <corekit/JVector.h>
#include <viewkit/JGridListModel.h>

#include <cstdint>
#include <initializer_list>
#include <unordered_map>

// What every grid model of the pages shares: rows 25 pixels high under a
// 30-pixel header, the skin's colours, the column widths (the operator drags
// them), the header texts (the language files set them), and a null cell or
// header for a row or column out of range. A column is widened, never
// narrowed, to show its header, and the language texts its cells show, whole
// in every language.
//
// A model adds its column enum ending in a count, hands the initial widths
// in enum order to this base, and answers Cell with a switch over the enum;
// Cell is asked only for cells in range. The base is a slot owner: a model
// that connects its own slots (a language or service signal) with itself as
// the receiver loses those connections when it is destroyed.
class GridModelBase : public JGridListModel, public JSlotOwner
{
public:
    ~GridModelBase() override;

    int ColumnCount() const final;
    int RowHeight() const final { return 25; }
    int ColumnHeaderHeight() const final { return 30; }
    // 0 out of range.
    int ColumnWidth(int column) const final;
    JColor GridLineColor() const override;
    JColor SingleRowBackColor() const override;
    JColor DoubleRowBackColor() const override;
    JColor SelectedRowBackColor() const override;
    // The skin's text colour.
    JColor RowForeColor(int row) const override;
    JVariant RowData(int row, int column) const final;
    JVariant ColumnHeaderData(int column) const final;
    // A string variant's text; any other value an empty text. The language
    // applier sets the headers after every change of language.
    void SetColumnHeaderData(int column, const JVariant& value) final;
    void SetColumnWidth(int column, int width) final;

    // "-" for nothing, "%.2f KB" below one MiB, "%.2f MB" from there on.
    static JString FormatSize(uint64_t bytes);
    static JString FormatPercent(int percent);

protected:
    explicit GridModelBase(std::initializer_list<int> widths);

    // The column's cells show this word, or the texts of this list, of the
    // language files.
    void AddColumnLanguageWord(int column, const char* word);
    void AddColumnLanguageList(int column, const char* list);

    // Row and column are in range, and the caller holds the model's lock.
    virtual JVariant Cell(int row, int column) const = 0;
    // A variant over a text made for one cell. The grid's variants do not own
    // their text, so the base keeps it, one text per cell: it stays valid
    // until the same cell is asked again with another text.
    JVariant CellText(int row, int column, JString text) const;

private:
    JVector<int> mWidths;
    void FitColumn(int column);

    JVector<JString> mHeaders;
    std::unordered_multimap<int, const char*> mLanguageWords;
    std::unordered_multimap<int, const char*> mLanguageLists;
    mutable std::unordered_map<int64_t, JString> mCellTexts;
};
