#include <viewkit/JApplication.h>
#include <viewkit/JGridList.h>
#include <viewkit/JGridListModel.h>
#include <viewkit/JScrollBar.h>
#include <viewkit/JWindow.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

// One repaint of a 1280 x 760 grid list of 11 columns on SDL's offscreen
// driver, with 100 rows and with 100,000 rows, at the top and in the middle.
// The cost must follow the visible rows, not the model: reported are the time
// as a ratio to the 100-row grid measured first (x_100_rows) and the cells the
// grid read per paint, counted by the model.

namespace {

constexpr int Columns = 11;

class CountingModel : public JGridListModel
{
public:
    explicit CountingModel(int rows) : mRows(rows) {}

    int RowCount() const override { return mRows; }
    int ColumnCount() const override { return Columns; }
    int RowHeight() const override { return 24; }
    int ColumnHeaderHeight() const override { return 30; }
    int ColumnWidth(int) const override { return 110; }
    JColor GridLineColor() const override { return 0xFFD0D0D0; }
    JColor SingleRowBackColor() const override { return 0xFFF4F4F4; }
    JColor DoubleRowBackColor() const override { return 0xFFFFFFFF; }
    JColor SelectedRowBackColor() const override { return 0xFF2D7FF9; }
    JVariant RowData(int row, int column) const override
    {
        ++mCellReads;
        switch (column % 4) {
        case 0:
            return JVariant(row);
        case 1:
            return JVariant("Incoming call");
        case 2:
            return JVariant(row * 0.5);
        default:
            return JVariant(row % 3 == 0);
        }
    }
    JVariant ColumnHeaderData(int column) const override { return JVariant("Column"); }

    int mRows;
    mutable long mCellReads = 0;
};

double gBaselineSeconds = 0;

void GridPaint(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const int rows = int(state.range(0));
    const bool middle = state.range(1) != 0;
    JApplication application;
    JWindow window;
    window.SetGeometry({0, 0, 1279, 799});
    window.SetTitle("Grid");
    window.SetFont(JFont("DejaVu Sans", 14, JFont::Normal, 80));
    CountingModel model(rows);
    auto* grid = new JGridList(&window);
    grid->SetGeometry({0, 40, 1279, 799});
    grid->SetCheckIndicatorColor(0xFF2D7FF9);
    grid->SetModel(&model);
    grid->Relayout();
    if (middle)
        grid->VerticalScrollBar()->SetValue(grid->VerticalScrollBar()->Maximum() / 2);
    grid->RequestUpdate(grid->LocalRect(), true);

    model.mCellReads = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        grid->RequestUpdate(grid->LocalRect(), true);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                     double(state.iterations());
    if (rows == 100 && !middle)
        gBaselineSeconds = seconds;
    else if (gBaselineSeconds > 0)
        state.counters["x_100_rows"] = seconds / gBaselineSeconds;
    state.counters["cell_reads_per_paint"] = double(model.mCellReads) / double(state.iterations());
}

BENCHMARK(GridPaint)
    ->ArgNames({"rows", "middle"})
    ->Args({100, 0})
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
