/*
 * Show makes a tip on the widget's top window and Open fills it. Open wraps the text within the
 * screen's work area, sizes the window, icon and label to it, centres it, keeps it on screen and
 * records the duration. Event starts the timer once the window is mapped. The timer's Timeout
 * calls OnTimeout, which closes the tip, and a Close event stops the timer. The destructor stops
 * and joins the timer before the window goes.
 */
#include <app/common/Language.h>
#include <app/shell/Resources.h>
#include <app/shell/Skin.h>
#include <app/shell/TipText.h>
#include <app/shell/TipWindow.h>

#include <viewkit/JImageButton.h>
#include <viewkit/JPainter.h>
#include <viewkit/Platform.h>
#include <viewkit/PlatformWindow.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int IconSize = 50;
constexpr int IconTop = 10;
// The label begins where the icon ends: 10 + 50 = 60.
constexpr int LabelTop = 60;
// Room beside the text, both sides together.
constexpr int TextMargin = 40;
constexpr JColor TextColor = 0xFF505050;
// The widest tip where the screen's size is unknown.
constexpr int FallbackMaximumWidth = 800;

JWidget* TopOf(JWidget* widget)
{
    // A null widget stays null, so the tip has no parent and Open centres it on the screen.
    return widget != nullptr ? widget->GetTopParent() : nullptr;
}

} // namespace

TipWindow::TipWindow(JWidget* parent) : JWindow(parent)
{
    // A notice: the keyboard stays where the operator is typing.
    SetWindowFlags(JWindowFlags(WindowFlags() | JWindowFlagNotice));
    SetSystemButtonSize({0, 0});
    SetCaptionHeight(0);
    SetMovable(false);
    SetResizable(false);
    SetBackColor(0xFFFFFFFF);
    // SDL draws no drop shadow: a thin frame keeps the tip apart from a
    // white window beneath.
    SetBorder(Skin::ThinBorder);
    SetBorderColor(Skin::Instance()->BorderColor);
    // Starts at MinimumWidth by TipHeight, 120 x 100, until Open sizes it to the text.
    JRect place = Geometry();
    SetGeometry({place.left, place.top, place.left + MinimumWidth - 1, place.top + TipHeight - 1});

    mIcon = new JImageButton(this);
    // 35 = (120 - 50) / 2 centres the icon in the minimum width; Open centres it again in the
    // final width.
    mIcon->SetGeometry({35, IconTop, 35 + IconSize - 1, IconTop + IconSize - 1});
    mIcon->SetMouseTransparent(true);
    mIcon->SetBackColor(0);

    mLabel = new TipText(this);
    mLabel->SetGeometry({0, LabelTop, MinimumWidth - 1, TipHeight - 1});
    mLabel->SetFont(Skin::Font());
    mLabel->SetForeColor(TextColor);
    mLabel->SetAlign(JAlign(JAlignHCenter | JAlignVCenter));

    mTimer.Timeout.Connect(this, &TipWindow::OnTimeout);
}

TipWindow::~TipWindow()
{
    // A stop wakes the timer thread at once, so Join does not wait out the rest of the duration.
    mTimer.StopTimer();
    mTimer.Join();
}

void TipWindow::Show(JWidget* widget, bool ok, const JString& text)
{
    (new TipWindow(TopOf(widget)))->Open(ok, text);
}

void TipWindow::ShowResult(JWidget* widget, bool ok, const JList<JString>& messages)
{
    Show(widget, ok, ResultText(ok, messages));
}

JString TipWindow::ResultText(bool ok, const JList<JString>& messages)
{
    const Language* language = Language::Instance();
    if (ok)
        return language->TranslateWord("OperationSucceeded");
    // The messages come as English, Simplified and Traditional Chinese. In Simplified Chinese
    // three messages give messages[1] and a single one falls through to the lone-message case; in
    // any other language messages[0] is used; no messages give NetworkRequestFailed.
    if (language->CurrentLanguage == Language::SimplifiedChinese && messages.Size() >= 2)
        return messages[1];
    if (language->CurrentLanguage != Language::SimplifiedChinese && messages.Size() >= 1)
        return messages[0];
    if (messages.Size() == 1)
        return messages[0];
    return language->TranslateWord("NetworkRequestFailed");
}

JLabel* TipWindow::TextLabel() const
{
    return mLabel;
}

const JVector<JString>& TipWindow::TextLines() const
{
    return mLabel->Lines();
}

JRect TipWindow::WorkArea()
{
    // A parentless tip uses the point (0, 0) to pick the screen.
    JWidget* over = ParentWidget() != nullptr ? GetTopParent() : nullptr;
    const JRect place = over != nullptr ? over->Geometry() : JRect{0, 0, 0, 0};
    return Platform::GetWorkArea({(place.left + place.right) / 2, (place.top + place.bottom) / 2});
}

double TipWindow::Scale() const
{
    // Before the platform window exists the scale is 1.
    return Window() != nullptr ? Window()->mScaleFactor : 1.0;
}

void TipWindow::Open(bool ok, const JString& text)
{
    const JRect work = WorkArea();
    // The work area is in screen pixels, so it is divided by the scale. For example, 1920 at scale
    // 1.5 gives 1280 - 40 = 1240; the result is never below MinimumWidth.
    const int maximumWidth = std::max(
        work.IsValid() ? int(work.Width() / Scale()) - 2 * ScreenMargin : FallbackMaximumWidth, MinimumWidth);
    const JFont font = mLabel->Font();
    // The text is wrapped to the tip's width less the room kept beside it.
    const JVector<JString> lines = TipText::Wrap(text, font, maximumWidth - TextMargin, MaxLines);
    int textWidth = 0;
    for (const JString& line : lines)
        textWidth = std::max(textWidth, TipText::LineWidth(line, font));
    // For example, a widest line of 200 gives 240; a line of 30 gives 70, raised to 120.
    const int width = std::clamp(textWidth + TextMargin, MinimumWidth, maximumWidth);
    // Three lines add two pitches to 100; no lines count as one.
    const int height = TipHeight + (std::max(lines.Size(), 1) - 1) * TipText::LinePitch(font);
    JRect place = Geometry();
    SetGeometry({place.left, place.top, place.left + width - 1, place.top + height - 1});
    int iconLeft = (width - IconSize) / 2;
    mIcon->SetGeometry({iconLeft, IconTop, iconLeft + IconSize - 1, IconTop + IconSize - 1});
    mLabel->SetGeometry({0, LabelTop, width - 1, height - 1});
    // The label keeps the whole text while showing only the wrapped lines.
    mLabel->SetText(text);
    mLabel->SetLines(lines);
    mIcon->SetImageNormal(ok ? Resources::TipWindowCorrect : Resources::TipWindowError);
    if (ParentWidget() != nullptr)
        CenterTo(GetTopParent());
    else
        CenterToScreen();
    if (work.IsValid())
        KeepWithin(work);
    // Its time counts once it is on screen (Event).
    mDuration = ok ? SuccessDuration : FailureDuration;
    SetVisible(true);
}

// Centred over a window near the screen's edge, a wide tip would reach past it.
void TipWindow::KeepWithin(const JRect& work)
{
    const double scale = Scale();
    // The size is scaled to screen pixels to compare with the work area. For example, left 1800
    // and width 300 on a work area ending at 1919 gives min(1800, 1620) = 1620; max is applied
    // last, so a tip larger than the area stays at its left or top edge.
    const int screenWidth = int(std::lround(Width() * scale));
    const int screenHeight = int(std::lround(Height() * scale));
    const JRect place = Geometry();
    const int left = std::max(std::min(place.left, work.right + 1 - screenWidth), work.left);
    const int top = std::max(std::min(place.top, work.bottom + 1 - screenHeight), work.top);
    if (left != place.left || top != place.top)
        SetGeometry({left, top, left + Width() - 1, top + Height() - 1});
}

void TipWindow::OnTimeout()
{
    Close();
}

void TipWindow::PaintEvent(JPaintEvent* event)
{
    // The border is drawn after the window's own painting, so nothing covers it.
    JWindow::PaintEvent(event);
    JPainter painter(this);
    DrawBorder(painter, BorderColor());
}

bool TipWindow::Event(JEvent* event)
{
    // A closed tip's timer is stopped.
    if (event->Type() == JEvent::Close)
        mTimer.StopTimer();
    // A timer that cannot start leaves the tip to its parent, or to a close.
    if (event->Type() == JEvent::WindowEvent &&
        static_cast<JWindowEvent*>(event)->mKind == JWindowEvent::Mapped && mDuration != 0)
        (void)mTimer.StartTimer(std::exchange(mDuration, 0u));
    return JWindow::Event(event);
}
