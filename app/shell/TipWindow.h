#pragma once

#include <app/shell/TipWindowTimer.h>

#include <corekit/JList.h>
#include <viewkit/JWindow.h>

class JImageButton;
class JLabel;
class TipText;

// A small window that reports an outcome and closes by itself: a tick and
// the text for 2 s after success, a cross for 3 s after a failure, counted
// from when it is on screen, however long it took to appear. A notice, it
// takes the keyboard from nobody. It lives
// in its parent's widget tree, goes with its parent, and nobody keeps a
// pointer to it: the toolkit deletes it once it has closed.
class TipWindow : public JWindow
{
public:
    static constexpr int TipHeight = 100;
    static constexpr int MinimumWidth = 120;
    // A longer text wraps within the screen's width and ends in an ellipsis
    // after this many lines, each adding a line's pitch to the tip.
    static constexpr int MaxLines = 4;
    // Kept free between a tip as wide as the screen and the screen's edges.
    static constexpr int ScreenMargin = 20;
    static constexpr unsigned SuccessDuration = 2000;
    static constexpr unsigned FailureDuration = 3000;

    explicit TipWindow(JWidget* parent);
    ~TipWindow() override;

    // Opens a tip on the widget's top-level window (none when null).
    static void Show(JWidget* widget, bool ok, const JString& text);
    // "OperationSucceeded" when ok; else the device's message in the UI
    // language (a device keeps English, Simplified, Traditional Chinese: the
    // Simplified Chinese one for Simplified Chinese, the first for the
    // others, a lone one for all), or "NetworkRequestFailed" without one.
    static void ShowResult(JWidget* widget, bool ok, const JList<JString>& messages);
    // The text ShowResult shows.
    static JString ResultText(bool ok, const JList<JString>& messages);

    // Sizes the tip to the text, fills, centres and shows it, and starts the
    // timer that closes it. The tip stays within the screen's work area.
    void Open(bool ok, const JString& text);
    void OnTimeout();

    JImageButton* Icon() const { return mIcon; }
    // Its Text() is the whole text; the lines shown come from TextLines.
    JLabel* TextLabel() const;
    const JVector<JString>& TextLines() const;

    bool Event(JEvent* event) override;

protected:
    void PaintEvent(JPaintEvent* event) override;

private:
    // The work area the tip must fit, in screen pixels; empty when unknown.
    JRect WorkArea();
    double Scale() const;
    void KeepWithin(const JRect& work);

    JImageButton* mIcon = nullptr;
    TipText* mLabel = nullptr;
    TipWindowTimer mTimer;
    // Milliseconds to show, until the tip is on screen.
    unsigned mDuration = 0;
};
