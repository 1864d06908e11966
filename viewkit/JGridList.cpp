/*
 * Implements the grid's model reading, layout, partial repainting and mouse handling. UpdateModel
 * snapshots the model's figures into mMetrics under the model's lock. Any changed figure clears
 * the selection and asks for a relayout; Relayout places the scroll bars and derives mRowsArea,
 * which all hit tests and row rectangles use. When only cell values changed, RepaintChangedRows
 * compares each visible row with mPainted's record of the last paint and invalidates just the rows
 * that differ. Column drags write widths back to both mMetrics and the model.
 */
#include <viewkit/JGridList.h>
#include <viewkit/JGridListModel.h>
#include <viewkit/JLayout.h>
#include <viewkit/JScrollBar.h>
#include <viewkit/Platform.h>
#include <viewkit/Resources.h>
#include <viewkit/ScrollBarPair.h>

#include <algorithm>
#include <climits>

using viewkit::Resources;

namespace {
constexpr int MinimumColumnWidth = 20;
constexpr int ResizeZone = 3;

// A 64-bit product or sum is clamped rather than wrapped: 100000 rows of height 30000 give
// INT_MAX.
int ClampToInt(int64_t value)
{
    return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}
} // namespace

JGridList::Metrics::Metrics()
    : mRowCount(0), mColumnCount(0), mRowHeight(0), mColumnHeaderHeight(0), mTotalWidth(0), mTotalHeight(0)
{
}

bool JGridList::Metrics::Update(const Metrics& other)
{
    bool changed = mRowCount != other.mRowCount || mColumnCount != other.mColumnCount ||
                   mRowHeight != other.mRowHeight || mColumnHeaderHeight != other.mColumnHeaderHeight ||
                   mTotalWidth != other.mTotalWidth || mTotalHeight != other.mTotalHeight ||
                   mColumnWidths != other.mColumnWidths;
    *this = other;
    return changed;
}

JGridList::JGridList(JWidget* parent) : JContainer(parent)
{
    // Both bars use the same colour normally and on hover, so hovering does not change the slider.
    SetMouseTransparent(false);
    mVerticalScrollBar = new JScrollBar(JScrollBar::Vertical, this);
    mHorizontalScrollBar = new JScrollBar(JScrollBar::Horizontal, this);
    for (JScrollBar* bar : {mVerticalScrollBar, mHorizontalScrollBar}) {
        bar->SetGeometry({0, 0, 9, 9});
        bar->SetSliderColor(ScrollBarPair::DefaultSliderColor);
        bar->SetSliderColorHover(ScrollBarPair::DefaultSliderColor);
    }
    mVerticalScrollBar->mValueChanged.Connect(this, &JGridList::VerticalValueChanged);
    mHorizontalScrollBar->mValueChanged.Connect(this, &JGridList::HorizontalValueChanged);
}

JGridList::~JGridList() = default;

// A null model makes UpdateModel read all-zero figures.
void JGridList::SetModel(JGridListModel* model)
{
    mModel = model;
    UpdateModel();
}

// Negative counts from the model are read as 0.
void JGridList::UpdateModel()
{
    Metrics figures;
    if (mModel != nullptr) {
        mModel->Lock();
        figures.mRowCount = std::max(0, mModel->RowCount());
        figures.mColumnCount = std::max(0, mModel->ColumnCount());
        figures.mRowHeight = mModel->RowHeight();
        figures.mColumnHeaderHeight = mModel->ColumnHeaderHeight();
        int64_t total = 0;
        figures.mColumnWidths.Reserve(figures.mColumnCount);
        for (int column = 0; column < figures.mColumnCount; ++column) {
            int width = mModel->ColumnWidth(column);
            figures.mColumnWidths.Append(width);
            total += width;
        }
        mModel->Unlock();
        figures.mTotalWidth = ClampToInt(total);
        figures.mTotalHeight = ClampToInt(int64_t(figures.mRowCount) * figures.mRowHeight);
    }
    bool following = mAutoScrollToBottom && !mUserScrolledUp;
    // After a change, scrolling to the bottom waits for Relayout, which places the bars with the
    // new totals; without a change the maximum is already current.
    if (mMetrics.Update(figures)) {
        mSelectedRow = -1;
        mScrollToBottomPending = following;
        RequestRelayout(false);
        return;
    }
    if (following)
        mVerticalScrollBar->SetValue(mVerticalScrollBar->Maximum());
    if (!RepaintChangedRows())
        Repaint();
}

// Uses effective widths, so a stretched last column counts as part of the view; the colours stay
// at their defaults without a model.
JGridPaintedRows::View JGridList::CurrentView() const
{
    JGridPaintedRows::View view;
    view.vertical = mVerticalScrollBar->Value();
    view.horizontal = mHorizontalScrollBar->Value();
    view.rowsArea = mRowsArea;
    view.headerHeight = mMetrics.mColumnHeaderHeight;
    view.rowHeight = mMetrics.mRowHeight;
    view.selectedRow = mSelectedRow;
    view.widths.Reserve(mMetrics.mColumnCount);
    for (int column = 0; column < mMetrics.mColumnCount; ++column)
        view.widths.Append(EffectiveColumnWidth(column));
    if (mModel != nullptr) {
        view.single = mModel->SingleRowBackColor();
        view.doubled = mModel->DoubleRowBackColor();
        view.selected = mModel->SelectedRowBackColor();
        view.line = mModel->GridLineColor();
    }
    return view;
}

// With row height 20, scroll value 50 and a rows area 100 high (top 0, bottom 99), the range is
// rows 2 to 8. Row 8 lies past the bottom, and RowRect clips it.
void JGridList::VisibleRows(int rowCount, int& first, int& end) const
{
    first = 0;
    end = 0;
    const int h = mMetrics.mRowHeight;
    if (rowCount <= 0 || mMetrics.mColumnCount <= 0 || h <= 0)
        return;
    const int64_t v = mVerticalScrollBar->Value();
    first = int(v / h);
    end = int(std::min<int64_t>(rowCount, (h + v + mRowsArea.bottom - mRowsArea.top) / h + 1));
}

// With rows area top 0, row 2, height 20 and scroll value 50, the top is -10, and the rectangle
// -10..9 is clipped to 0..9. Rows wholly outside come back empty.
JRect JGridList::RowRect(int row) const
{
    const int h = mMetrics.mRowHeight;
    const int64_t top = int64_t(mRowsArea.top) + int64_t(row) * h - mVerticalScrollBar->Value();
    return JRect{mRowsArea.left, ClampToInt(top), mRowsArea.right, ClampToInt(top + h - 1)} & mRowsArea;
}

// Returns false with no model, nothing painted yet or the widget hidden, as well as when the view
// or header differs. The lock covers every read, and every path after locking unlocks.
bool JGridList::RepaintChangedRows()
{
    if (mModel == nullptr || !mPainted.Known() || !Visible(true))
        return false;
    mModel->Lock();
    bool same = CurrentView() == mPainted.PaintedView();
    if (same && mMetrics.mColumnCount > 0 && mMetrics.mColumnHeaderHeight > 0)
        same = JGridPaintedRows::ReadHeader(*mModel, mMetrics.mColumnCount) == mPainted.Header();
    if (!same) {
        mModel->Unlock();
        return false;
    }
    int first = 0;
    int end = 0;
    // Rows the model no longer has are not read, even if the last snapshot still counts them.
    VisibleRows(std::min(mMetrics.mRowCount, mModel->RowCount()), first, end);
    for (int row = first; row < end; ++row) {
        const JGridPaintedRows::Row* painted = mPainted.Find(row);
        if (painted == nullptr || !(JGridPaintedRows::ReadRow(*mModel, row, mMetrics.mColumnCount) == *painted))
            RequestUpdate(RowRect(row), false);
    }
    mModel->Unlock();
    return true;
}

// Turning it on clears the scrolled-up flag, so the next UpdateModel follows the bottom again.
void JGridList::SetAutoScrollToBottom(bool on)
{
    mAutoScrollToBottom = on;
    mUserScrolledUp = false;
    if (!on)
        mScrollToBottomPending = false;
}

void JGridList::SetCheckIndicatorColor(JColor color)
{
    if (color == mCheckIndicatorColor)
        return;
    mCheckIndicatorColor = color;
    mCheckIndicator =
        Resources::Recoloured(Resources::CheckIndicatorNormalBitmaps, Resources::Image_CheckIndicator, color);
    Repaint();
}

// The caller keeps column in range. The total is adjusted by the difference: with total 300, a
// column going from 100 to 150 makes it 350.
void JGridList::SetStoredWidth(int column, int width)
{
    int& stored = mMetrics.mColumnWidths[column];
    if (width == stored)
        return;
    mMetrics.mTotalWidth = ClampToInt(int64_t(mMetrics.mTotalWidth) + width - stored);
    stored = width;
    if (mModel != nullptr)
        mModel->SetColumnWidth(column, width);
    RequestRelayout(false);
}

void JGridList::ResizeColumn(int column, int width)
{
    if (column < 0 || column >= mMetrics.mColumnCount)
        return;
    SetStoredWidth(column, std::max(width, MinimumColumnWidth));
}

// A user is scrolled up whenever the value is below the maximum, and reaching the maximum again
// resumes following.
void JGridList::VerticalValueChanged(int value)
{
    if (mAutoScrollToBottom) {
        mUserScrolledUp = value < mVerticalScrollBar->Maximum();
        if (mUserScrolledUp)
            mScrollToBottomPending = false;
    }
    Repaint();
}

void JGridList::HorizontalValueChanged(int)
{
    Repaint();
}

void JGridList::Relayout()
{
    JRect area;
    JLayout::CalculateContentArea(this, area);
    // The header band takes the top of the content area, and the scroll bars are placed in what is
    // left.
    area.top += mMetrics.mColumnHeaderHeight;
    mRowsArea = ScrollBarPair{mVerticalScrollBar, mHorizontalScrollBar}.Place(
        area, {mMetrics.mTotalWidth, mMetrics.mTotalHeight}, mMetrics.mRowHeight);
    if (mScrollToBottomPending) {
        mScrollToBottomPending = false;
        mVerticalScrollBar->SetValue(mVerticalScrollBar->Maximum());
    }
    Repaint();
}

// With rows area 0..399 and widths 100 and 150 (total 250), the last column gets 150 + 399 - 250 +
// 1 = 300, filling all 400 pixels. Out-of-range columns give 0.
int JGridList::EffectiveColumnWidth(int column) const
{
    if (column < 0 || column >= mMetrics.mColumnCount)
        return 0;
    int width = mMetrics.mColumnWidths[column];
    int span = mRowsArea.right - mRowsArea.left;
    if (column == mMetrics.mColumnCount - 1 && mMetrics.mTotalWidth <= span)
        width += span - mMetrics.mTotalWidth + 1;
    return width;
}

// An x outside the rows area gives (-1, -1). Any y above the rows area gives row -2, and a y below
// the last row gives -1. An x past the last column leaves column -1.
void JGridList::GetCellPosition(int x, int y, int& row, int& column)
{
    row = -1;
    column = -1;
    if (mMetrics.mColumnCount == 0 || x < mRowsArea.left || x > mRowsArea.right)
        return;
    if (y < mRowsArea.top) {
        row = -2;
    } else if (mMetrics.mRowHeight > 0) {
        int64_t index = (int64_t(y) + mVerticalScrollBar->Value() - mRowsArea.top) / mMetrics.mRowHeight;
        row = index < mMetrics.mRowCount ? int(index) : -1;
    }
    int64_t offset = int64_t(mHorizontalScrollBar->Value()) + x - mRowsArea.left;
    for (int c = 0; c < mMetrics.mColumnCount; ++c) {
        int width = EffectiveColumnWidth(c);
        if (width >= offset) {
            column = c;
            return;
        }
        offset -= width;
    }
}

// Only the header band counts, and the first edge in range wins: with one 100-pixel column and no
// scrolling, x 97 to 103 gives column 0.
int JGridList::GetColumnResizeIndex(int x, int y) const
{
    if (mMetrics.mColumnCount == 0 || y < mRowsArea.top - mMetrics.mColumnHeaderHeight ||
        y >= mRowsArea.top || x < mRowsArea.left || x > mRowsArea.right)
        return -1;
    int64_t edge = int64_t(mRowsArea.left) - mHorizontalScrollBar->Value();
    for (int c = 0; c < mMetrics.mColumnCount; ++c) {
        edge += EffectiveColumnWidth(c);
        if (edge - ResizeZone <= x && x <= edge + ResizeZone)
            return c;
    }
    return -1;
}

void JGridList::SetCursorByHotZone(int x, int y)
{
    Platform::SetCursor(GetColumnResizeIndex(x, y) >= 0 ? Platform::SizeWE : Platform::Arrow);
}

bool JGridList::Event(JEvent* event)
{
    switch (event->Type()) {
    case JEvent::MouseWheel: {
        if (ScrollBarPair{mVerticalScrollBar, mHorizontalScrollBar}.ForwardWheel(event))
            return true;
        break;
    }
    case JEvent::MouseLeave:
        // During a drag the resize cursor stays even when the pointer leaves the widget.
        if (mResizeColumn < 0)
            Platform::SetCursor(Platform::Arrow);
        break;
    default:
        break;
    }
    return JContainer::Event(event);
}

void JGridList::MouseEvent(JMouseEvent* event)
{
    int x = event->mPoint.x;
    int y = event->mPoint.y;
    int button = event->mButton;
    switch (event->Type()) {
    case JEvent::MousePress: {
        // A left press on a header edge starts a drag and neither selects nor emits anything.
        if (button == JMouseButtonLeft) {
            int hot = GetColumnResizeIndex(x, y);
            if (hot >= 0) {
                Platform::SetCursor(Platform::SizeWE);
                mResizeColumn = hot;
                mResizeStartX = x;
                mResizeStartWidth = EffectiveColumnWidth(hot);
                return;
            }
        }
        int row = -1;
        int column = -1;
        GetCellPosition(x, y, row, column);
        mLastPressRow = row;
        // The selection follows every press that does not start a drag, including presses below
        // the rows (-1) and on the header (-2).
        if (row != mSelectedRow) {
            mSelectedRow = row;
            Repaint();
        }
        if (button == JMouseButtonLeft && row == -2 && column >= 0) {
            mColumnHeaderPressed(column);
        } else if (button == JMouseButtonLeft && mModel != nullptr && row >= 0 && column >= 0) {
            if (mModel->MouseClickEvent(row, column))
                Repaint();
        } else if (button == JMouseButtonRight) {
            // Emitted for any right press, whatever column was hit.
            mRowRightPressed(mSelectedRow);
        }
        return;
    }
    case JEvent::MouseMove:
        if (mResizeColumn < 0) {
            SetCursorByHotZone(x, y);
            return;
        }
        Platform::SetCursor(Platform::SizeWE);
        // Checked because the model may have shrunk during the drag. Starting at width 120 at x
        // 300 and moving to x 280 gives 100, never under 20.
        if (mResizeColumn < mMetrics.mColumnCount)
            SetStoredWidth(mResizeColumn, std::max(ClampToInt(int64_t(x) + mResizeStartWidth - mResizeStartX),
                                                   MinimumColumnWidth));
        return;
    case JEvent::MouseRelease:
        if (button == JMouseButtonLeft) {
            mResizeColumn = -1;
            SetCursorByHotZone(x, y);
        }
        return;
    case JEvent::MouseDoubleClick: {
        int row = -1;
        int column = -1;
        GetCellPosition(x, y, row, column);
        // The second press on another row (a tick in the next row's box) is
        // a press of its own.
        if (row != mLastPressRow) {
            event->mType = JEvent::MousePress;
            MouseEvent(event);
            return;
        }
        // A later double-click with no press between them never matches -3, so it is handled as a
        // press.
        mLastPressRow = NoPressRow;
        if (row >= 0 && row < mMetrics.mRowCount)
            mRowDoubleClicked(row);
        return;
    }
    default:
        return;
    }
}
