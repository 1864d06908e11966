/*
 * Paints a grid list from its model: background and border first, then, with the model locked, the
 * header band and the rows in view, each cell drawn according to its data type. Each header and
 * row drawn is also recorded in mPainted, which was started under CurrentView(), so a later model
 * change can be compared with what is on screen. Columns run from mRowsArea.left minus the
 * horizontal scroll value. Rows start at mRowsArea.top minus the part of the vertical scroll that
 * falls within one row. Every model read happens between Lock and Unlock.
 */
#include <viewkit/JGridList.h>
#include <viewkit/JGridListModel.h>
#include <viewkit/JFontMetrics.h>
#include <viewkit/JPainter.h>
#include <viewkit/JScrollBar.h>
#include <viewkit/Resources.h>

#include <algorithm>

using viewkit::Resources;

namespace {
// Text for a cell that DrawCell does not draw as an image or check box. Widget cells show a fixed
// label. Null and number cells go through ToString. A string cell with a null pointer gives an
// empty string, and so does any other type.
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

void JGridList::PaintEvent(JPaintEvent* event)
{
    JPainter painter(this);
    DrawBackground(painter, LocalRect(), BackColor());
    DrawBorder(painter, BorderColor());
    // With no model, the record is cleared, so the next change repaints the whole grid.
    if (mModel == nullptr) {
        mPainted.Clear();
        return;
    }
    // Kept so DrawRows can skip rows that lie outside the rectangle asked for.
    mPaintArea = event->mRect;
    mModel->Lock();
    // Under an unchanged view, rows recorded by earlier paints are kept; under any other view they
    // are forgotten.
    mPainted.BeginPaint(CurrentView());
    if (mMetrics.mColumnCount > 0 && mMetrics.mColumnHeaderHeight > 0 &&
        mPaintArea.Intersects({mRowsArea.left, mRowsArea.top - mMetrics.mColumnHeaderHeight, mRowsArea.right,
                               mRowsArea.top - 1}))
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
    // Example: with left 1 and a horizontal scroll of 30, column 0 starts at x = -29.
    int x = mRowsArea.left - mHorizontalScrollBar->Value();
    painter->Save();
    painter->SetClipRect({mRowsArea.left, top, mRowsArea.right, mRowsArea.top - 1});
    for (int column = 0; column < mMetrics.mColumnCount; ++column) {
        int width = EffectiveColumnWidth(column);
        // Columns wholly left of the area are skipped. Example: x -29 with width 25 ends at -4,
        // which is at or before left 1.
        if (x + width <= mRowsArea.left) {
            x += width;
            continue;
        }
        // Columns are laid out left to right, so once one starts past the right edge, none later
        // can show.
        if (x >= mRowsArea.right + 1)
            break;
        DrawCell(painter, {x, top, x + width - 1, mRowsArea.top - 1}, mModel->ColumnHeaderData(column));
        // A separator is drawn at each column's left edge except the first, so there is no line
        // against the border.
        if (!line.IsTransparent() && column != 0)
            painter->FillRect({x, top, x, mRowsArea.top - 1}, line);
        x += width;
    }
    painter->Restore();
    // All header cells are read again from the model, including columns scrolled out of view, not
    // only those drawn.
    mPainted.StoreHeader(JGridPaintedRows::ReadHeader(*mModel, mMetrics.mColumnCount));
    if (!line.IsTransparent())
        painter->FillRect({mRowsArea.left, mRowsArea.top - 1, mRowsArea.right, mRowsArea.top - 1}, line);
}

void JGridList::DrawRows(JPainter* painter)
{
    // A worker may have removed rows since the last UpdateModel: only the rows
    // the model holds now are asked for.
    int first = 0;
    int end = 0;
    VisibleRows(std::min(mMetrics.mRowCount, mModel->RowCount()), first, end);
    if (first >= end)
        return;
    int h = mMetrics.mRowHeight;
    JColor single = mModel->SingleRowBackColor();
    JColor doubled = mModel->DoubleRowBackColor();
    JColor selected = mModel->SelectedRowBackColor();
    // Example: a scroll value of 45 with h 20 puts the first row's top 5 pixels above
    // mRowsArea.top, so it shows partly cut.
    int y = mRowsArea.top - int(mVerticalScrollBar->Value() % h);
    painter->Save();
    painter->SetClipRect(mRowsArea);
    for (int row = first; row < end; ++row, y += h) {
        // Rows in view outside the area asked for keep their pixels.
        const JRect shown = JRect{mRowsArea.left, y, mRowsArea.right, y + h - 1} & mRowsArea;
        // Skipped rows keep whatever record an earlier paint under the same view stored for them.
        // A row whose shown part is empty is still drawn, clipped away.
        if (shown.IsValid() && !mPaintArea.Intersects(shown))
            continue;
        // Selection overrides parity. Even indexes use DoubleRowBackColor and odd ones
        // SingleRowBackColor, so row 3 gets single.
        JColor back = row == mSelectedRow ? selected : row % 2 == 0 ? doubled : single;
        painter->FillRect({mRowsArea.left, y, mRowsArea.right, y + h - 1}, back);
        JGridPaintedRows::Row painted;
        painted.fore = mModel->RowForeColor(row);
        painted.cells.Reserve(mMetrics.mColumnCount);
        painter->SetPen(painted.fore);
        int x = mRowsArea.left - mHorizontalScrollBar->Value();
        for (int column = 0; column < mMetrics.mColumnCount; ++column) {
            int width = EffectiveColumnWidth(column);
            const JVariant data = mModel->RowData(row, column);
            painted.cells.Append(JGridPaintedRows::CellOf(data));
            DrawCell(painter, {x, y, x + width - 1, y + h - 1}, data);
            x += width;
        }
        mPainted.StoreRow(row, std::move(painted));
    }
    painter->Restore();
}

void JGridList::DrawCell(JPainter* painter, const JRect& rect, const JVariant& data)
{
    painter->Save();
    // Clipping keeps an image, check box or text from spilling into neighbouring cells.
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
        // Centres the box. Example: a 40-wide cell and a 12-wide glyph put it at rect.left + 14.
        int left = rect.left + (rect.Width() - iw) / 2;
        int top = rect.top + (rect.Height() - ih) / 2;
        // The Resources glyph supplies only the box size; a checked cell draws mCheckIndicator,
        // and the frame is drawn in both states.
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
