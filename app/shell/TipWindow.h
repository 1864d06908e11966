#pragma once

#include <app/shell/TipWindowTimer.h>

#include <corekit/JList.h>
#include <viewkit/JWindow.h>

class JImageButton;
class JLabel;

// A small window that reports an outcome and closes by itself: a tick and
// the text for 2 s after success, a cross for 3 s after a failure. It lives
// in its parent's widget tree, goes with its parent, and nobody keeps a
// pointer to it: the toolkit deletes it once it has closed.
class TipWindow : public JWindow
{
public:
    static constexpr int TipHeight = 100;
    static constexpr int MinimumWidth = 120;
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

    // Sizes the tip to the text, fills, centres and shows it, and starts the
    // timer that closes it.
    void Open(bool ok, const JString& text);
    void OnTimeout();

    JImageButton* Icon() const { return mIcon; }
    JLabel* TextLabel() const { return mLabel; }

    bool Event(JEvent* event) override;

protected:
    void PaintEvent(JPaintEvent* event) override;

private:
    JImageButton* mIcon = nullptr;
    JLabel* mLabel = nullptr;
    TipWindowTimer mTimer;
};
