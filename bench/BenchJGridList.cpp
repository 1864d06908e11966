#include "InTurns.h"

#include <viewkit/JApplication.h>
#include <viewkit/JGridList.h>
#include <viewkit/JGridListModel.h>
#include <viewkit/JScrollBar.h>
#include <viewkit/JWindow.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

// One repaint of a 1280 x 760 grid list of 11 columns on SDL's offscreen
// driver, with 100,000 rows at the top and in the middle, and with 100 rows in
// the middle. The cost must follow the visible rows, not the model: every
// iteration repaints a 100-row grid at the top too, the two in turns, and
// reported are the time as a ratio to that grid's (x_100_rows) and the cells
// the grid read per paint, counted by its model.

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

// A grid of that many rows in a window of its own, scrolled to the middle or
// not.
struct PaintedGrid
{
    PaintedGrid(int rows, bool middle) : model(rows)
    {
        window.SetGeometry({0, 0, 1279, 799});
        window.SetTitle("Grid");
        window.SetFont(JFont("DejaVu Sans", 14, JFont::Normal, 80));
        grid = new JGridList(&window);
        grid->SetGeometry({0, 40, 1279, 799});
        grid->SetCheckIndicatorColor(0xFF2D7FF9);
        grid->SetModel(&model);
        grid->Relayout();
        if (middle)
            grid->VerticalScrollBar()->SetValue(grid->VerticalScrollBar()->Maximum() / 2);
        grid->RequestUpdate(grid->LocalRect(), true);
    }

    double TimedPaint()
    {
        const auto start = std::chrono::steady_clock::now();
        grid->RequestUpdate(grid->LocalRect(), true);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    CountingModel model;
    JWindow window;
    JGridList* grid = nullptr;
};

void GridPaint(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    JApplication application;
    PaintedGrid baseline(100, false);
    PaintedGrid measured(int(state.range(0)), state.range(1) != 0);
    measured.model.mCellReads = 0;
    const InTurnsSeconds seconds = TimeInTurns(
        state, [&] { return baseline.TimedPaint(); }, [&] { return measured.TimedPaint(); });
    state.counters["x_100_rows"] = seconds.Measured / seconds.Baseline;
    state.counters["cell_reads_per_paint"] = double(measured.model.mCellReads) / double(state.iterations());
}

BENCHMARK(GridPaint)
    ->ArgNames({"rows", "middle"})
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace
