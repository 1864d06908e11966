#include <app/shell/ContactPopupWindow.h>

#include <app/shell/LanguageApplier.h>
#include <app/shell/Skin.h>

#include <app/common/ContactManager.h>
#include <app/common/Language.h>
#include <viewkit/JButton.h>
#include <viewkit/JFontMetrics.h>
#include <viewkit/JLabel.h>
#include <viewkit/JPainter.h>
#include <viewkit/JTextBox.h>
#include <viewkit/Platform.h>

#include <cmath>

namespace {

// The gap between the popup and the work area's edges.
constexpr int CornerGap = 10;

// Popup, always on top and drop shadow; shown until closed, which a press
// in another window would otherwise undo; and a notice, which takes the
// keyboard from no list, menu or editor the operator is using.
void InitializePopup(JWindow* window)
{
    window->SetWindowFlags(JWindowFlags(JWindowFlagPopup | JWindowFlagAlwaysOnTop | JWindowFlagDrawShadow |
                                        JWindowFlagStayShown | JWindowFlagNotice));
    window->SetSystemButtonSize({0, 0});
    window->SetCaptionHeight(30);
    window->SetTitleAlign(JAlignHCenter | JAlignVCenter);
    window->SetMovable(false);
    window->SetResizable(false);
    window->SetBackColor(0xFFFFFFFF);
    const JRect place = window->Geometry();
    window->SetGeometry({place.left, place.top, place.left + ContactPopupWindow::PopupSize.width - 1,
                         place.top + ContactPopupWindow::PopupSize.height - 1});
}

// The work area of the primary screen, in screen pixels, where the window's
// top-left corner lies too; the window's size is in logical pixels, which
// the display's scale turns into screen pixels.
void MoveToPopupLocation(JWindow* window, int location)
{
    const JRect work = Platform::GetWorkArea({0, 0});
    if (!work.IsValid()) {
        window->CenterTo(window->GetTopParent());
        return;
    }
    const double scale = window->Window() != nullptr ? window->Window()->mScaleFactor : 1.0;
    const int width = int(std::lround(window->Width() * scale));
    const int height = int(std::lround(window->Height() * scale));
    const int left = location == 0 ? work.left + CornerGap : work.right - CornerGap - (width - 1);
    const int top = work.bottom - CornerGap - (height - 1);
    window->SetGeometry({left, top, left + window->Width() - 1, top + window->Height() - 1});
}

} // namespace

ContactPopupWindow::ContactPopupWindow(JWidget* parent, int buttonTop)
    : JWindow(parent), mButtonTop(buttonTop)
{
    InitializePopup(this);
    // SDL draws no drop shadow: a thin frame keeps the popup apart from a
    // white window beneath.
    SetBorder(Skin::ThinBorder);
    AddLabel({20, 50, 109, 75}, "NameTitleLabel");
    AddLabel({20, 80, 109, 105}, "PhoneNumberTitleLabel");
    AddLabel({20, 110, 109, 135}, "CompanyTitleLabel");
    mNameLabel = AddLabel({110, 50, 409, 75}, nullptr);
    mNumberLabel = AddLabel({110, 80, 409, 105}, nullptr);
    mCompanyLabel = AddLabel({110, 110, 409, 135}, nullptr);
    mCloseButton = AddButton(240, "CloseButton");
    mCloseButton->mClicked.Connect(this, &ContactPopupWindow::OnCloseClicked);
    mTimer->Timeout.Connect(this, &ContactPopupWindow::OnTimeout);
    Skin::Instance()->Changed.Connect(this, &ContactPopupWindow::OnSkinChanged);
    Language::Instance()->Changed.Connect(this, &ContactPopupWindow::OnLanguageChanged);
}

ContactPopupWindow::~ContactPopupWindow()
{
    mTimer->Stop(mTimerId);
    mTimer->Timeout.Disconnect(this);
}

JLabel* ContactPopupWindow::AddLabel(const JRect& rect, const char* name)
{
    auto* label = new JLabel(this);
    if (name != nullptr)
        label->mName = name;
    label->SetGeometry(rect);
    return label;
}

JButton* ContactPopupWindow::AddButton(int left, const char* name)
{
    auto* button = new JButton(this);
    button->mName = name;
    button->SetGeometry({left, mButtonTop, left + 99, mButtonTop + 29});
    button->SetBorder(Skin::ThinBorder);
    return button;
}

bool ContactPopupWindow::ShowContact(const JString& number, JTextBox* notes)
{
    ContactItem contact;
    const bool found = ContactManager::Instance()->FindContact(number, contact);
    // The phone book's texts are the operator's own, of any length.
    auto show = [](JLabel* label, const JString& text) {
        label->SetText(JFontMetrics(label->Font()).ElidedText(text, label->InnerRect().Width()));
    };
    show(mNumberLabel, number);
    show(mNameLabel, found ? contact.Name : JString());
    show(mCompanyLabel, found ? contact.CompanyName : JString());
    if (notes != nullptr)
        notes->SetText(found ? contact.Note : JString());
    return found;
}

void ContactPopupWindow::Present(const char* titleWord, int location, int seconds)
{
    mTitleWord = titleWord;
    OnSkinChanged();
    OnLanguageChanged();
    MoveToPopupLocation(this, location);
    SetVisible(true);
    mTimer->Start(mTimerId, seconds);
}

void ContactPopupWindow::HoldOpen()
{
    mHeld = true;
    StopTimer();
}

void ContactPopupWindow::ClosePopup()
{
    StopTimer();
    Close();
}

void ContactPopupWindow::OnCloseClicked(JButton*)
{
    ClosePopup();
}

void ContactPopupWindow::OnTimeout(std::uint64_t id)
{
    if (id == mTimerId)
        Close();
}

void ContactPopupWindow::OnSkinChanged()
{
    Skin::Instance()->Apply(this);
    SetBorderColor(Skin::Instance()->BorderColor);
}

void ContactPopupWindow::OnLanguageChanged()
{
    // A title in the window's own texts takes precedence.
    if (*mTitleWord != '\0')
        SetTitle(Language::Instance()->TranslateWord(mTitleWord));
    LanguageApplier::Apply(this);
}

void ContactPopupWindow::PaintEvent(JPaintEvent* event)
{
    JWindow::PaintEvent(event);
    JPainter painter(this);
    DrawBorder(painter, BorderColor());
}

bool ContactPopupWindow::Event(JEvent* event)
{
    if (event->Type() == JEvent::Close)
        StopTimer();
    return JWindow::Event(event);
}
