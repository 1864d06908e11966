#include <viewkit/JApplication.h>
#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JLabel.h>
#include <viewkit/JProgressBar.h>
#include <viewkit/JWindow.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

// A full repaint of a 1280 x 800 window holding 200 widgets (labels, buttons,
// check boxes and progress bars in a 20 x 10 grid) on SDL's offscreen driver:
// erase, paint every widget, present. The time per frame divided by the
// loop's 20 ms tick is its share of the tick.

namespace {

void FullRepaint(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    JApplication application;
    JWindow window;
    window.SetGeometry({0, 0, 1279, 799});
    window.SetTitle("Repaint");
    window.SetFont(JFont("DejaVu Sans", 14, JFont::Normal, 80));
    constexpr int Columns = 10, Rows = 20, CellWidth = 128, CellHeight = 38;
    for (int index = 0; index < Columns * Rows; ++index) {
        int left = (index % Columns) * CellWidth + 4, top = 32 + (index / Columns) * CellHeight + 3;
        JRect cell{left, top, left + CellWidth - 9, top + CellHeight - 7};
        JWidget* widget = nullptr;
        switch (index % 4) {
        case 0: {
            auto* label = new JLabel(&window);
            label->SetText("Channel 12");
            widget = label;
            break;
        }
        case 1: {
            auto* button = new JButton(&window);
            button->SetText("Play");
            button->SetBorder({1, 1, 1, 1});
            button->SetBorderColor(0xFF808080);
            button->SetBackColor(0xFFE0E0E0);
            widget = button;
            break;
        }
        case 2: {
            auto* box = new JCheckBox(&window);
            box->SetText("Backup");
            box->SetBoxBorderColorNormal(0xFF404040);
            box->SetCheckIndicatorColorNormal(0xFF2D7FF9);
            box->SetChecked(true);
            widget = box;
            break;
        }
        default: {
            auto* bar = new JProgressBar(&window);
            bar->SetBackColor(0xFFDDDDDD);
            bar->SetForeColor(0xFF2D7FF9);
            bar->SetRadius(4);
            bar->SetValue(index % 100);
            widget = bar;
            break;
        }
        }
        widget->SetGeometry(cell);
    }
    for (auto _ : state)
        window.RequestUpdate(window.LocalRect(), true);
}

BENCHMARK(FullRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
