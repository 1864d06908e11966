#include "InTurns.h"

#include <viewkit/JApplication.h>
#include <viewkit/JEvent.h>
#include <viewkit/JTextBox.h>
#include <viewkit/JWindow.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

// A keystroke and a caret blink in a 400-pixel text box holding 100 KB and
// 1 MB of text, on SDL's offscreen driver, the caret in the middle of the
// text. The clock runs from the event the native window hands to the
// application until the box is repainted: a keystroke alternately types a
// character and erases it with Backspace, so the text keeps its size. The
// cost must follow what is visible, not the text: every iteration measures
// the same action on a 1 KB box of the same window too, the two in turns, so
// that both see the same warm caches and the same machine. Reported is the
// large box's time and its ratio to the 1 KB box's (x_1kb).

namespace {

enum Action
{
    Keystroke = 0,
    Blink = 1,
};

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

// A box of the window holding that many bytes, and the state of its
// keystrokes.
struct Box
{
    JTextBox* Widget;
    int Bytes;
    bool Erase = false;
};

JTextBox* MakeBox(JWindow& window, int top, int bytes)
{
    auto* box = new JTextBox(&window);
    box->SetFont(JFont("Microsoft YaHei", 14, JFont::Normal, 80));
    box->SetGeometry({20, top, 419, top + 29});
    box->SetForeColor(0xFF202020);
    box->SetBackColor(0xFFFFFFFF);
    box->SetBorder({1, 1, 1, 1});
    box->SetBorderColor(0xFF909090);
    box->SetText(Text(bytes));
    return box;
}

// One action on the box, timed; the focus and the caret in the middle are
// set before the clock starts (a box that loses the focus puts its caret at
// the start).
double TimedAction(JWindow& window, Box& box, Action action)
{
    static JTextEvent typed("k");
    static JKeyEvent backspace(JEvent::KeyPress, JKeyBackspace, 0);
    JApplication::SetFocus(box.Widget);
    box.Widget->ChangeCaretIndex(box.Widget->Text().Count() / 2, true);
    JApplication::RefreshAll();
    const auto start = std::chrono::steady_clock::now();
    if (action == Blink)
        JApplication::Notify(box.Widget, JEvent::CaretBlink);
    else
        JApplication::EventHandle(&window, box.Erase ? static_cast<JEvent*>(&backspace) : &typed);
    box.Erase = !box.Erase;
    JApplication::RefreshAll();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void TextBox(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const auto action = Action(state.range(1));
    JApplication application;
    JWindow window;
    window.SetGeometry({0, 0, 599, 129});
    window.SetTitle("Text box");
    Box small{MakeBox(window, 20, 1000), 1000};
    Box large{MakeBox(window, 70, int(state.range(0))), int(state.range(0))};
    window.RequestUpdate(window.LocalRect(), true);
    JApplication::RefreshAll();

    const InTurnsSeconds seconds = TimeInTurns(
        state, [&] { return TimedAction(window, small, action); },
        [&] { return TimedAction(window, large, action); });
    for (const Box& box : {small, large}) {
        const int bytes = box.Widget->Text().ByteCount();
        if (bytes < box.Bytes || bytes > box.Bytes + 1)
            state.SkipWithError("the text changed its size");
    }
    state.counters["x_1kb"] = seconds.Measured / seconds.Baseline;
    state.counters["1kb_us"] = seconds.Baseline * 1e6 / double(state.iterations());
}

BENCHMARK(TextBox)
    ->ArgNames({"bytes", "blink"})
    ->Args({100'000, Keystroke})
    ->Args({1'000'000, Keystroke})
    ->Args({100'000, Blink})
    ->Args({1'000'000, Blink})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(200);

} // namespace
