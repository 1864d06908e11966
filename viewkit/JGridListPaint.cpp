#include <viewkit/JGridList.h>
#include <viewkit/JGridListModel.h>
#include <viewkit/JFontMetrics.h>
#include <viewkit/JPainter.h>
#include <viewkit/JScrollBar.h>
#include <viewkit/Resources.h>

#include <algorithm>

using viewkit::Resources;

namespace {
JString CellText(const JVariant& data)
{
    switch (data.GetType()) {
    case JVariant::Widget:
        return "JWidget";
    case JVariant::Null:
    case JVariant::Int:
    case JVariant::Long:
    case JVariant::Float:
    case JVariant::Double:
        return data.ToString();
    case JVariant::String:
    case JVariant::SafeString:
        return data.GetString() != nullptr ? JString(data.GetString()) : JString();
    default:
        return JString();
    }
}
} // namespace

void JGridList::PaintEvent(JPaintEvent*)
{
    JPainter painter(this);
    DrawBackground(painter, LocalRect(), BackColor());
    DrawBorder(painter, BorderColor());
    if (mModel == nullptr)
        return;
    mModel->Lock();
    if (mMetrics.mColumnCount > 0 && mMetrics.mColumnHeaderHeight > 0)
        DrawColumnHeader(&painter);
    DrawRows(&painter);
    mModel->Unlock();
}

void JGridList::DrawColumnHeader(JPainter* painter)
{
    // The band right above the rows area, columns where the hit tests find
    // them: inside the border, shifted by the horizontal scroll.
    painter->SetPen(ForeColor());
    JColor line = mModel->GridLineColor();
    int height = mMetrics.mColumnHeaderHeight;
    int top = mRowsArea.top - height;
    int x = mRowsArea.left - mHorizontalScrollBar->Value();
    painter->Save();
    painter->SetClipRect({mRowsArea.left, top, mRowsArea.right, mRowsArea.top - 1});
    for (int column = 0; column < mMetrics.mColumnCount; ++column) {
        int width = EffectiveColumnWidth(column);
        if (x + width <= mRowsArea.left) {
            x += width;
            continue;
        }
        if (x >= mRowsArea.right + 1)
            break;
        DrawCell(painter, {x, top, x + width - 1, mRowsArea.top - 1}, mModel->ColumnHeaderData(column));
        if (!line.IsTransparent() && column != 0)
            painter->FillRect({x, top, x, mRowsArea.top - 1}, line);
        x += width;
    }
    painter->Restore();
    if (!line.IsTransparent())
        painter->FillRect({mRowsArea.left, mRowsArea.top - 1, mRowsArea.right, mRowsArea.top - 1}, line);
}

void JGridList::DrawRows(JPainter* painter)
{
    // A worker may have removed rows since the last UpdateModel: only the rows
    // the model holds now are asked for.
    int rowCount = std::min(mMetrics.mRowCount, mModel->RowCount());
    int h = mMetrics.mRowHeight;
    if (rowCount <= 0 || mMetrics.mColumnCount <= 0 || h <= 0)
        return;
    JColor single = mModel->SingleRowBackColor();
    JColor doubled = mModel->DoubleRowBackColor();
    JColor selected = mModel->SelectedRowBackColor();
    int64_t v = mVerticalScrollBar->Value();
    int first = int(v / h);
    int end = int(std::min<int64_t>(rowCount, (h + v + mRowsArea.bottom - mRowsArea.top) / h + 1));
    int y = mRowsArea.top - int(v % h);
    painter->Save();
    painter->SetClipRect(mRowsArea);
    for (int row = first; row < end; ++row, y += h) {
        JColor back = row == mSelectedRow ? selected : row % 2 == 0 ? doubled : single;
        painter->FillRect({mRowsArea.left, y, mRowsArea.right, y + h - 1}, back);
        painter->SetPen(mModel->RowForeColor(row));
        int x = mRowsArea.left - mHorizontalScrollBar->Value();
        for (int column = 0; column < mMetrics.mColumnCount; ++column) {
            int width = EffectiveColumnWidth(column);
            DrawCell(painter, {x, y, x + width - 1, y + h - 1}, mModel->RowData(row, column));
            x += width;
        }
    }
    painter->Restore();
}

void JGridList::DrawCell(JPainter* painter, const JRect& rect, const JVariant& data)
{
    painter->Save();
    painter->SetClipRect(rect);
    switch (data.GetType()) {
    case JVariant::Bitmap:
        if (data.GetBitmap() != nullptr && !data.GetBitmap()->IsEmpty())
            painter->DrawImage(rect, *data.GetBitmap(), JPainter::Center);
        break;
    case JVariant::Bool: {
        const JImage& glyph = Resources::Image_CheckIndicator;
        int iw = glyph.Width();
        int ih = glyph.Height();
        int left = rect.left + (rect.Width() - iw) / 2;
        int top = rect.top + (rect.Height() - ih) / 2;
        if (data.GetBool() && !mCheckIndicator.IsEmpty())
            painter->DrawImage(JPoint{left, top}, mCheckIndicator);
        painter->DrawRect({left, top, left + iw - 1, top + ih - 1});
        break;
    }
    default:
        // Cells hold the operator's data as well: what is longer than its
        // column ends in "...".
        painter->DrawText(rect, Font(), JFontMetrics(Font()).ElidedText(CellText(data), rect.Width()), JAlignCenter);
        break;
    }
    painter->Restore();
}
