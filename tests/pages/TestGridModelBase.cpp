/*
 * Tests the shared grid-model base through a minimal three-column subclass that counts its cell
 * calls. The base supplies the metrics, the skin colours, the column widths and headers, the range
 * checks before any cell is asked for, and the size and percent texts. The subclass supplies only
 * its row count and cell values. The last test checks that a signal connected to the model no
 * longer calls it once the model is deleted.
 */
#include <app/pages/GridModelBase.h>
#include <app/shell/Skin.h>

#include "support/OffscreenApplication.h"

#include <corekit/JSignal.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The smallest model: a name and a computed size per row.
class FileModel : public GridModelBase
{
public:
    // Count is the number of columns, not a column, so Cell returns null for it.
    enum Column
    {
        Name,
        Size,
        Percent,
        Count
    };

    // One starting width per column, in column order.
    FileModel() : GridModelBase({120, 80, 60}) {}

    int RowCount() const override { return int(mNames.size()); }
    void Poke() { ++mPokes; }

    std::vector<const char*> mNames;
    std::vector<uint64_t> mSizes;
    int mCellCalls = 0;
    int mPokes = 0;

protected:
    // Every call is counted, so a test can show that the base answers out-of-range cells without
    // reaching here. The const_cast is needed because Cell is const.
    JVariant Cell(int row, int column) const override
    {
        ++const_cast<FileModel*>(this)->mCellCalls;
        switch (Column(column)) {
        case Name:
            return mNames[row];
        case Size:
            // Computed texts pass through CellText with their row and column, which keeps each
            // cell's text apart from the others.
            return CellText(row, column, FormatSize(mSizes[row]));
        case Percent:
            // Row 0 gives 0% and row 1 gives 50%.
            return CellText(row, column, FormatPercent(int(row * 50)));
        case Count:
            break;
        }
        return {};
    }
};

class GridModelBaseTest : public ::testing::Test
{
protected:
    OffscreenApplication mApplication;
};

TEST_F(GridModelBaseTest, FiguresAndColoursComeFromTheBaseAndTheSkin)
{
    FileModel model;
    EXPECT_EQ(model.ColumnCount(), int(FileModel::Count));
    EXPECT_EQ(model.RowHeight(), 25);
    EXPECT_EQ(model.ColumnHeaderHeight(), 30);
    const Skin* skin = Skin::Instance();
    EXPECT_EQ(model.GridLineColor(), skin->BorderColor);
    EXPECT_EQ(model.SingleRowBackColor(), skin->SingleRowBackColor);
    EXPECT_EQ(model.DoubleRowBackColor(), skin->DoubleRowBackColor);
    EXPECT_EQ(model.SelectedRowBackColor(), skin->SelectedRowBackColor);
    EXPECT_EQ(model.RowForeColor(0), skin->ForeColor);
}

TEST_F(GridModelBaseTest, WidthsStartAsGivenAndFollowTheOperator)
{
    FileModel model;
    const int widths[] = {120, 80, 60};
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(model.ColumnWidth(column), widths[column]);
    // Widths set outside columns 0 to 2 are ignored, and such columns read back as 0.
    model.SetColumnWidth(1, 33);
    model.SetColumnWidth(3, 99);
    model.SetColumnWidth(-1, 99);
    EXPECT_EQ(model.ColumnWidth(1), 33);
    EXPECT_EQ(model.ColumnWidth(3), 0);
    EXPECT_EQ(model.ColumnWidth(-1), 0);
}

TEST_F(GridModelBaseTest, HeadersTakeStringsAndAnythingElseEmpties)
{
    FileModel model;
    // Headers start as empty strings, not null.
    EXPECT_STREQ(model.ColumnHeaderData(0).GetString(), "");
    model.SetColumnHeaderData(0, JVariant("名称"));
    // A non-string header is stored as an empty string, and index 7 is ignored. Reads outside the
    // columns give null rather than an empty string.
    model.SetColumnHeaderData(1, JVariant(42));
    model.SetColumnHeaderData(7, JVariant("ignored"));
    EXPECT_STREQ(model.ColumnHeaderData(0).GetString(), "名称");
    EXPECT_TRUE(model.ColumnHeaderData(1).IsString());
    EXPECT_STREQ(model.ColumnHeaderData(1).GetString(), "");
    EXPECT_TRUE(model.ColumnHeaderData(3).IsNull());
    EXPECT_TRUE(model.ColumnHeaderData(-1).IsNull());
}

TEST_F(GridModelBaseTest, CellsOutOfRangeAreNullWithoutAskingTheModel)
{
    FileModel model;
    model.mNames = {"a.wav", "b.wav"};
    model.mSizes = {1, 2};
    // Negative and past-the-end rows and columns, including column 3, which equals the column
    // count.
    const int outside[][2] = {{-1, 0}, {2, 0}, {0, -1}, {0, 3}, {100000, 1}};
    for (const auto& cell : outside)
        EXPECT_TRUE(model.RowData(cell[0], cell[1]).IsNull()) << cell[0] << "," << cell[1];
    // No cell calls at all shows that the base rejected every one of these before Cell.
    EXPECT_EQ(model.mCellCalls, 0);
    EXPECT_STREQ(model.RowData(1, FileModel::Name).GetString(), "b.wav");
}

TEST_F(GridModelBaseTest, SizeAndPercentTexts)
{
    struct Case
    {
        uint64_t bytes;
        const char* text;
    };
    // Expected texts worked out by hand: bytes / 1024 or / 1048576, two places.
    const Case cases[] = {
        {0, "-"},
        {1, "0.00 KB"},
        {512, "0.50 KB"},
        {1536, "1.50 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {5 * 1048576 + 524288, "5.50 MB"},
        {uint64_t(8) << 40, "8388608.00 MB"},
    };
    // Zero bytes gives a dash. Below 1048576 the size is divided by 1024 (1536 / 1024 = 1.50 KB),
    // and from there up by 1048576. 8 << 40 bytes gives 8388608 MB, so no larger unit follows.
    for (const Case& c : cases)
        EXPECT_EQ(GridModelBase::FormatSize(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(GridModelBase::FormatPercent(0), "0%");
    EXPECT_EQ(GridModelBase::FormatPercent(100), "100%");
}

TEST_F(GridModelBaseTest, ComputedTextsOfDifferentCellsDoNotShareABuffer)
{
    FileModel model;
    model.mNames = {"a", "b"};
    model.mSizes = {1536, 5 * 1048576 + 524288};
    // All three cells are asked before any text is read, so a buffer shared between cells would
    // show the last text in each.
    JVariant first = model.RowData(0, FileModel::Size);
    JVariant second = model.RowData(1, FileModel::Size);
    JVariant percent = model.RowData(1, FileModel::Percent);
    EXPECT_STREQ(first.GetString(), "1.50 KB");
    EXPECT_STREQ(second.GetString(), "5.50 MB");
    EXPECT_STREQ(percent.GetString(), "50%");
    // Asking a cell again with the same text keeps the text the grid holds.
    JVariant again = model.RowData(0, FileModel::Size);
    // Compares the pointers, not the contents.
    EXPECT_EQ(again.GetString(), first.GetString());
}

TEST_F(GridModelBaseTest, ConnectionsToTheModelEndWithIt)
{
    // The signal outlives the model it calls.
    JSignal<> changed;
    auto* model = new FileModel;
    changed.Connect(model, &FileModel::Poke);
    changed();
    EXPECT_EQ(model->mPokes, 1);
    delete model;
    changed(); // would touch the freed model without the slot owner
}

} // namespace
