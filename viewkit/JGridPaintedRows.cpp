/*
 * Builds and keeps a record of what a grid painted. CellOf reduces a variant to the fields that
 * decide its pixels. ReadHeader and ReadRow read the same fields from the model. BeginPaint, Clear
 * and Find manage the stored header and the rows, keyed by row index.
 */
#include <viewkit/JGridListModel.h>
#include <viewkit/JGridPaintedRows.h>

#include <corekit/JVariant.h>

JGridPaintedRows::Cell JGridPaintedRows::CellOf(const JVariant& data)
{
    Cell cell;
    cell.type = data.GetType();
    switch (data.GetType()) {
    case JVariant::Bitmap:
        // The bitmap pointer is stored, so cells compare by pointer identity, not by pixels.
        cell.image = data.GetBitmap();
        break;
    case JVariant::Bool:
        cell.checked = data.GetBool();
        break;
    case JVariant::String:
    case JVariant::SafeString:
        if (data.GetString() != nullptr)
            cell.text = JString(data.GetString());
        break;
    // Widget cells record only their type, matching the fixed text they are drawn with.
    case JVariant::Widget:
        break;
    default:
        // Any other type is compared through its ToString text.
        cell.text = data.ToString();
        break;
    }
    return cell;
}

JGridPaintedRows::Row JGridPaintedRows::ReadHeader(JGridListModel& model, int columns)
{
    Row header;
    header.cells.Reserve(columns);
    for (int column = 0; column < columns; ++column)
        header.cells.Append(CellOf(model.ColumnHeaderData(column)));
    return header;
}

JGridPaintedRows::Row JGridPaintedRows::ReadRow(JGridListModel& model, int row, int columns)
{
    Row painted;
    painted.fore = model.RowForeColor(row);
    painted.cells.Reserve(columns);
    for (int column = 0; column < columns; ++column)
        painted.cells.Append(CellOf(model.RowData(row, column)));
    return painted;
}

void JGridPaintedRows::BeginPaint(const View& view)
{
    // A repaint under the same view keeps earlier rows, so partial paints add to the record.
    if (mKnown && view == mView)
        return;
    mRows.clear();
    mHeader = {};
    mView = view;
    mKnown = true;
}

void JGridPaintedRows::Clear()
{
    // Find then returns null for every row, and Known() reports false.
    mKnown = false;
    mRows.clear();
    mHeader = {};
}

const JGridPaintedRows::Row* JGridPaintedRows::Find(int row) const
{
    auto found = mRows.find(row);
    return found != mRows.end() ? &found->second : nullptr;
}
