#include <app/common/Language.h>
#include <app/shell/Resources.h>
#include <app/shell/Skin.h>
#include <app/shell/TipWindow.h>

#include <viewkit/JFontMetrics.h>
#include <viewkit/JImageButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JPainter.h>

#include <algorithm>

namespace {

constexpr int IconSize = 50;
constexpr int IconTop = 10;
constexpr int LabelTop = 60;
// Room beside the text, both sides together.
constexpr int TextMargin = 40;
constexpr JColor TextColor = 0xFF505050;

JWidget* TopOf(JWidget* widget)
{
    return widget != nullptr ? widget->GetTopParent() : nullptr;
}

} // namespace

TipWindow::TipWindow(JWidget* parent) : JWindow(parent)
{
    SetSystemButtonSize({0, 0});
    SetCaptionHeight(0);
    SetMovable(false);
    SetResizable(false);
    SetBackColor(0xFFFFFFFF);
    // SDL draws no drop shadow: a thin frame keeps the tip apart from a
    // white window beneath.
    SetBorder({1, 1, 1, 1});
    SetBorderColor(Skin::Instance()->BorderColor);
    JRect place = Geometry();
    SetGeometry({place.left, place.top, place.left + MinimumWidth - 1, place.top + TipHeight - 1});

    mIcon = new JImageButton(this);
    mIcon->SetGeometry({35, IconTop, 35 + IconSize - 1, IconTop + IconSize - 1});
    mIcon->SetMouseTransparent(true);
    mIcon->SetBackColor(0);

    mLabel = new JLabel(this);
    mLabel->SetGeometry({0, LabelTop, MinimumWidth - 1, TipHeight - 1});
    mLabel->SetFont(JFont("Microsoft YaHei", 12, JFont::Normal, 80));
    mLabel->SetForeColor(TextColor);
    mLabel->SetAlign(JAlign(JAlignHCenter | JAlignVCenter));

    mTimer.Timeout.Connect(this, &TipWindow::OnTimeout);
}

TipWindow::~TipWindow()
{
    mTimer.StopTimer();
    mTimer.Join();
}

void TipWindow::Show(JWidget* widget, bool ok, const JString& text)
{
    (new TipWindow(TopOf(widget)))->Open(ok, text);
}

void TipWindow::ShowResult(JWidget* widget, bool ok, const JList<JString>& messages)
{
    const Language* language = Language::Instance();
    JString text;
    if (ok)
        text = language->TranslateWord("OperationSucceeded");
    else if (language->CurrentLanguage == Language::SimplifiedChinese && messages.Size() >= 2)
        text = messages[1];
    else if (language->CurrentLanguage != Language::SimplifiedChinese && messages.Size() >= 1)
        text = messages[0];
    else if (messages.Size() == 1)
        text = messages[0];
    else
        text = language->TranslateWord("NetworkRequestFailed");
    Show(widget, ok, text);
}

void TipWindow::Open(bool ok, const JString& text)
{
    JRect bounds = JFontMetrics(mLabel->Font()).BoundingRect(text, true);
    int width = std::max(bounds.right - bounds.left + 1 + TextMargin, MinimumWidth);
    JRect place = Geometry();
    SetGeometry({place.left, place.top, place.left + width - 1, place.top + TipHeight - 1});
    int iconLeft = (width - IconSize) / 2;
    mIcon->SetGeometry({iconLeft, IconTop, iconLeft + IconSize - 1, IconTop + IconSize - 1});
    mLabel->SetGeometry({0, LabelTop, width - 1, TipHeight - 1});
    mLabel->SetText(text);
    mIcon->SetImageNormal(ok ? Resources::TipWindowCorrect : Resources::TipWindowError);
    if (ParentWidget() != nullptr)
        CenterTo(GetTopParent());
    else
        CenterToScreen();
    SetVisible(true);
    // A timer that cannot start leaves the tip to its parent, or to a close.
    (void)mTimer.StartTimer(ok ? SuccessDuration : FailureDuration);
}

void TipWindow::OnTimeout()
{
    Close();
}

void TipWindow::PaintEvent(JPaintEvent* event)
{
    JWindow::PaintEvent(event);
    JPainter painter(this);
    DrawBorder(painter, BorderColor());
}

bool TipWindow::Event(JEvent* event)
{
    if (event->Type() == JEvent::Close)
        mTimer.StopTimer();
    return JWindow::Event(event);
}
