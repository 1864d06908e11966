#include <app/pages/GridModelBase.h>

#include <app/shell/Skin.h>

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
    mHeaders[column] = value.IsString() && value.GetString() != nullptr ? JString(value.GetString()) : JString();
}

void GridModelBase::SetColumnWidth(int column, int width)
{
    if (column >= 0 && column < mWidths.Size())
        mWidths[column] = width;
}

JString GridModelBase::FormatSize(uint64_t bytes)
{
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
    JString& kept = mCellTexts[int64_t(row) * mWidths.Size() + column];
    if (kept != text)
        kept = std::move(text);
    return JVariant(kept.Data());
}
