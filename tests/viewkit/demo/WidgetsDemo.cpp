// A window with the basic controls, for trying the toolkit by hand and for
// the test that drives it from outside through X. It reports on standard
// output, one line each:
//   "at <name> <x> <y>"   the centre of a control, in screen pixels
//   "ready"               the window has been painted and presented
//   "toggled <name> <0|1>", "copied <text>", "pasted <text>"
// Controls lie more than SDL's double-click radius (32 pixels) apart, so
// quick clicks on two of them stay single clicks.
// The "Copy" button puts the copy label's text on the clipboard; "Paste"
// shows the clipboard's text in the paste label.

#include <corekit/JSignalSlot.h>
#include <viewkit/JApplication.h>
#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JClipBoard.h>
#include <viewkit/JLabel.h>
#include <viewkit/JProgressBar.h>
#include <viewkit/JWindow.h>

#include <cstdio>

namespace {

constexpr JColor Accent = 0xFF2D7FF9;

void Report(const JString& line)
{
    std::printf("%s\n", line.Data());
    std::fflush(stdout);
}

void ReportPosition(const char* name, JWidget* widget)
{
    JPoint centre = widget->MapToGlobal({widget->Width() / 2, widget->Height() / 2});
    std::printf("at %s %d %d\n", name, centre.x, centre.y);
}

class DemoWindow : public JWindow
{
public:
    DemoWindow()
    {
        SetFont(JFont("DejaVu Sans", 14, JFont::Normal, 80));
        SetTitle("Widgets demo");
        SetForeColor(0xFFFFFFFF);
        SetCaptionPadding({8, 0, 10, 0});
        SetGeometry({40, 40, 519, 399});

        auto* heading = MakeLabel("Recorder channels", {16, 48, 300, 71});
        heading->SetFont(JFont("DejaVu Sans", 16, JFont::Normal, 200));
        mRecord = MakeCheckBox("Record incoming calls", {16, 80, 300, 103});
        mBackup = MakeCheckBox("Back up every night", {16, 120, 300, 143});
        auto* locked = MakeCheckBox("Locked by the administrator", {16, 160, 300, 183});
        locked->SetChecked(true);
        locked->SetEnabled(false);

        mCopyText = MakeLabel("Copied from the demo", {140, 204, 460, 231});
        mCopy = MakeButton("Copy", {16, 204, 125, 231});
        mPasteText = MakeLabel("(nothing pasted)", {140, 250, 460, 277});
        mPaste = MakeButton("Paste", {16, 250, 125, 277});

        MakeLabel("Backup progress", {16, 300, 200, 319});
        auto* progress = new JProgressBar(this);
        progress->SetGeometry({16, 326, 463, 339});
        progress->SetBackColor(0xFFDDDDDD);
        progress->SetForeColor(Accent);
        progress->SetRadius(4);
        progress->SetValue(60);

        mRecord->mToggled.Connect([](bool on) { Report(JString("toggled record ") + (on ? "1" : "0")); });
        mBackup->mToggled.Connect([](bool on) { Report(JString("toggled backup ") + (on ? "1" : "0")); });
        mCopy->mClicked.Connect([this](JButton*) {
            if (JClipBoard::SetText(mCopyText->Text()))
                Report("copied " + mCopyText->Text());
        });
        mPaste->mClicked.Connect([this](JButton*) {
            mPasteText->SetText(JClipBoard::Text());
            Report("pasted " + mPasteText->Text());
        });
    }

    void ReportPositions()
    {
        ReportPosition("record", mRecord);
        ReportPosition("backup", mBackup);
        ReportPosition("copy", mCopy);
        ReportPosition("paste", mPaste);
    }

protected:
    void PaintEvent(JPaintEvent* event) override
    {
        JWindow::PaintEvent(event);
        // The slot calls of the next tick run after this paint is presented.
        if (!mPainted)
            JSignalSlot::Push([] { Report("ready"); });
        mPainted = true;
    }

private:
    JLabel* MakeLabel(const JString& text, const JRect& rect)
    {
        auto* label = new JLabel(this);
        label->SetText(text);
        label->SetForeColor(0xFF202020);
        label->SetGeometry(rect);
        return label;
    }

    JCheckBox* MakeCheckBox(const JString& text, const JRect& rect)
    {
        auto* box = new JCheckBox(this);
        box->SetText(text);
        box->SetForeColor(0xFF202020);
        box->SetBoxBackColorNormal(0xFFFFFFFF);
        box->SetBoxBackColorDisabled(0xFFEEEEEE);
        box->SetBoxBorderColorNormal(0xFF606060);
        box->SetBoxBorderColorHovering(Accent);
        box->SetBoxBorderColorDisabled(0xFFB0B0B0);
        box->SetCheckIndicatorColorNormal(Accent);
        box->SetCheckIndicatorColorDisabled(0xFFA0A0A0);
        box->SetGeometry(rect);
        return box;
    }

    JButton* MakeButton(const JString& text, const JRect& rect)
    {
        auto* button = new JButton(this);
        button->SetText(text);
        button->SetAlign(JAlignCenter);
        button->SetForeColor(0xFF202020);
        button->SetBackColor(0xFFE4E4E4);
        button->SetBackColorHovering(0xFFD0E2FC);
        button->SetBackColorPressed(0xFFB0CCF5);
        button->SetForeColorHovering(0xFF000000);
        button->SetBorderColorHovering(Accent);
        button->SetBorder({1, 1, 1, 1});
        button->SetBorderColor(0xFF909090);
        button->SetGeometry(rect);
        return button;
    }

    JCheckBox* mRecord = nullptr;
    JCheckBox* mBackup = nullptr;
    JButton* mCopy = nullptr;
    JButton* mPaste = nullptr;
    JLabel* mCopyText = nullptr;
    JLabel* mPasteText = nullptr;
    bool mPainted = false;
};

} // namespace

int main()
{
    JApplication application;
    auto* window = new DemoWindow;
    window->SetVisible(true);
    window->ReportPositions();
    // Closing the window deletes it; the last window gone ends the loop.
    JApplication::Exec(nullptr);
    return 0;
}
