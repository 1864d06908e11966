#include <viewkit/JApplication.h>
#include <viewkit/JEvent.h>
#include <viewkit/JTextBox.h>
#include <viewkit/JWindow.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

// A keystroke and a caret blink in a 400-pixel text box holding 1 KB, 100 KB
// and 1 MB of text, on SDL's offscreen driver, the caret in the middle of the
// text. The clock runs from the event the native window hands to the
// application until the box is repainted: a keystroke alternately types a
// character and erases it with Backspace, so the text keeps its size. The
// cost must follow what is visible, not the text: reported is the time as a
// ratio to the 1 KB box of the same action, measured first (x_1kb).

namespace {

enum Action
{
    Keystroke = 0,
    Blink = 1,
};

double gBaselineSeconds[2] = {0, 0};

// Words of a recorder's notes, ASCII and Chinese, cut to a byte count.
JString Text(int bytes)
{
    const std::string words = "Call 0755-2871 from the front desk, 录音 kept for review. ";
    std::string text;
    while (int(text.size()) + int(words.size()) <= bytes)
        text += words;
    text.append(size_t(bytes) - text.size(), 'x');
    return JString(std::move(text));
}

void TextBox(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const int bytes = int(state.range(0));
    const auto action = Action(state.range(1));
    JApplication application;
    JWindow window;
    window.SetGeometry({0, 0, 599, 99});
    window.SetTitle("Text box");
    auto* box = new JTextBox(&window);
    box->SetFont(JFont("Microsoft YaHei", 14, JFont::Normal, 80));
    box->SetGeometry({20, 40, 419, 69});
    box->SetForeColor(0xFF202020);
    box->SetBackColor(0xFFFFFFFF);
    box->SetBorder({1, 1, 1, 1});
    box->SetBorderColor(0xFF909090);
    box->SetText(Text(bytes));
    JApplication::SetFocus(box);
    box->ChangeCaretIndex(box->Text().Count() / 2, true);
    window.RequestUpdate(window.LocalRect(), true);

    JTextEvent typed("k");
    JKeyEvent backspace(JEvent::KeyPress, JKeyBackspace, 0);
    bool erase = false;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (action == Blink)
            JApplication::Notify(box, JEvent::CaretBlink);
        else
            JApplication::EventHandle(&window, erase ? static_cast<JEvent*>(&backspace) : &typed);
        erase = !erase;
        JApplication::RefreshAll();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           double(state.iterations());
    if (box->Text().ByteCount() < bytes || box->Text().ByteCount() > bytes + 1)
        state.SkipWithError("the text changed its size");
    if (bytes == 1000)
        gBaselineSeconds[action] = seconds;
    else if (gBaselineSeconds[action] > 0)
        state.counters["x_1kb"] = seconds / gBaselineSeconds[action];
}

BENCHMARK(TextBox)
    ->ArgNames({"bytes", "blink"})
    ->Args({1000, Keystroke})
    ->Args({100'000, Keystroke})
    ->Args({1'000'000, Keystroke})
    ->Args({1000, Blink})
    ->Args({100'000, Blink})
    ->Args({1'000'000, Blink})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
