#include <viewkit/JApplication.h>
#include <viewkit/JClipBoard.h>
#include <viewkit/JPainter.h>
#include <viewkit/JTextBox.h>
#include <viewkit/PlatformWindow.h>

#include <algorithm>

namespace {

// The text area starts this far inside the box's left edge.
constexpr int TextInset = 8;

bool IsDigit(unsigned char byte)
{
    return byte >= '0' && byte <= '9';
}

bool Accepts(JTextBox::Types type, unsigned char byte)
{
    switch (type) {
    case JTextBox::TypeAscii:
        return byte < 0x80;
    case JTextBox::TypeDigits:
        return IsDigit(byte);
    case JTextBox::TypeDecimal:
        return IsDigit(byte) || byte == '.';
    case JTextBox::TypeDial:
        return IsDigit(byte) || byte == '*' || byte == '#';
    default:
        return true;
    }
}

} // namespace

JTextBox::JTextBox(JWidget* parent) : JWidget(parent)
{
    SetFocusPolicy(FocusOnPress);
}

JTextBox::~JTextBox() = default;

void JTextBox::SetText(const JString& text)
{
    JString checked = CheckText(text);
    if (checked == mText)
        return;
    mText = checked;
    mCaretIndex = 0;
    mSelectedIndex = 0;
    UpdateText();
    Repaint();
}

void JTextBox::SetType(Types type)
{
    bool hidingChanged = (type == TypePassword) != (mType == TypePassword);
    mType = type;
    if (hidingChanged) {
        UpdateText();
        Repaint();
    }
}

void JTextBox::SetForeColorDisabled(JColor color)
{
    if (color == mForeColorDisabled)
        return;
    mForeColorDisabled = color;
    if (!Enabled())
        Repaint();
}

void JTextBox::SetBorderColorHovering(JColor color)
{
    if (color == mBorderColorHovering)
        return;
    mBorderColorHovering = color;
    if (mHovering)
        Repaint();
}

void JTextBox::SetSelectedTextBackColor(JColor color)
{
    if (color == mSelectedTextBackColor)
        return;
    mSelectedTextBackColor = color;
    if (HasSelection())
        Repaint();
}

void JTextBox::SetSelectedTextForeColor(JColor color)
{
    if (color == mSelectedTextForeColor)
        return;
    mSelectedTextForeColor = color;
    if (HasSelection())
        Repaint();
}

JString JTextBox::GetSelectedText() const
{
    if (!HasSelection())
        return {};
    int lo = std::min(mCaretIndex, mSelectedIndex);
    return mText.Mid(lo, std::abs(mCaretIndex - mSelectedIndex));
}

JString JTextBox::CheckText(const JString& text) const
{
    if (mType == TypeNormal || mType == TypePassword)
        return text;
    std::string kept;
    for (unsigned char byte : text.StdString()) {
        if (Accepts(mType, byte))
            kept.push_back(char(byte));
    }
    return JString(std::move(kept));
}

void JTextBox::SelectAll()
{
    bool moved = ChangeCaretIndex(0, false);
    moved = ChangeSelectedIndex(mText.Count()) || moved;
    if (moved)
        Repaint();
}

bool JTextBox::DeleteSelectedText()
{
    if (!HasSelection())
        return false;
    int lo = std::min(mCaretIndex, mSelectedIndex);
    mText.Erase(lo, std::abs(mCaretIndex - mSelectedIndex));
    mCaretIndex = lo;
    mSelectedIndex = lo;
    return true;
}

void JTextBox::DeleteCurrentCharacter()
{
    mText.Erase(mCaretIndex, 1);
}

bool JTextBox::ChangeCaretIndex(int index, bool force)
{
    index = std::clamp(index, 0, GlyphCount());
    if (!force && index == mCaretIndex)
        return false;
    mCaretIndex = index;
    mSelectedIndex = index;
    mCaretX = ComputeCaretPos(index);
    UpdateInputRect();
    return true;
}

bool JTextBox::ChangeSelectedIndex(int index)
{
    index = std::clamp(index, 0, GlyphCount());
    if (index == mSelectedIndex)
        return false;
    mSelectedIndex = index;
    if (index != mCaretIndex)
        mSelectedX = ComputeCaretPos(index);
    return true;
}

int JTextBox::ComputeCaretPos(int index)
{
    int x = 0;
    if (index >= GlyphCount()) {
        x = index > 0 ? mTextMetrics.mWidth : 0;
    } else {
        for (int i = 0; i < index; ++i)
            x += mTextMetrics.mGlyphs[i].mAdvance;
    }
    const int visible = VisibleWidth();
    const int maxScroll = std::max(0, mTextMetrics.mWidth - visible);
    if (x - mScrollX > visible)
        mScrollX = x - visible;
    else if (x - mScrollX < 0)
        mScrollX = x;
    mScrollX = std::min(mScrollX, maxScroll);
    return x;
}

int JTextBox::ComputeCaretIndex(int x) const
{
    int p = x + mScrollX;
    for (int i = 0; i < GlyphCount(); ++i) {
        const JTextMetrics::Glyph& glyph = mTextMetrics.mGlyphs[i];
        if (glyph.mLeft + glyph.mAdvance / 2 > p)
            return i;
        p -= glyph.mAdvance;
    }
    return GlyphCount();
}

void JTextBox::UpdateText()
{
    mDisplayText = mType == TypePassword ? JString(std::string(size_t(mText.Count()), '*')) : mText;
    JFontMetrics(Font()).GetTextMetrics(mDisplayText, mTextMetrics, true);
    ChangeCaretIndex(mCaretIndex, true);
}

int JTextBox::LeftBearing(int index) const
{
    return index < GlyphCount() ? mTextMetrics.mGlyphs[index].mLeft : 0;
}

void JTextBox::UpdateInputRect()
{
    if (JApplication::FocusWidget() != this || Window() == nullptr)
        return;
    JPoint top{TextInset - mScrollX + mCaretX, (Height() - mTextMetrics.mHeight) / 2};
    for (const JWidget* widget = this; widget != nullptr && !widget->OwnsWindow();
         widget = widget->ParentWidget())
        top = widget->MapToParent(top);
    Window()->SetTextInputRect({top.x, top.y, top.x, top.y + mTextMetrics.mHeight - 1});
}

bool JTextBox::Event(JEvent* event)
{
    switch (event->Type()) {
    case JEvent::Hide:
        mCaretVisible = false;
        mHovering = false;
        break;
    case JEvent::MouseEnter:
    case JEvent::MouseLeave:
        mHovering = event->Type() == JEvent::MouseEnter;
        Repaint();
        break;
    case JEvent::CaretBlink:
        if (!HasSelection()) {
            mCaretVisible = !mCaretVisible;
            Repaint();
        }
        return true;
    case JEvent::FocusIn:
        UpdateInputRect();
        break;
    case JEvent::FocusOut:
        mCaretVisible = false;
        mCaretIndex = 0;
        mSelectedIndex = 0;
        mCaretX = 0;
        mSelectedX = 0;
        Repaint();
        break;
    case JEvent::KeyPress:
        KeyPress(static_cast<JKeyEvent*>(event));
        return true;
    case JEvent::TextInput:
        if (!mReadOnly) {
            DeleteSelectedText();
            InsertText(CheckText(static_cast<JTextEvent*>(event)->mText));
        }
        return true;
    case JEvent::EnabledChanged:
        if (!Enabled()) {
            mCaretVisible = false;
            mHovering = false;
        }
        break;
    case JEvent::FontChanged:
        UpdateText();
        break;
    default:
        break;
    }
    return JWidget::Event(event);
}

void JTextBox::InsertText(const JString& text)
{
    mText.Insert(mCaretIndex, text);
    mCaretIndex += text.Count();
    UpdateText();
    Repaint();
}

void JTextBox::Paste()
{
    DeleteSelectedText();
    // One line: line breaks and tabs from the clipboard are dropped.
    const JString pasted = JClipBoard::Text();
    std::string line;
    for (char byte : pasted.StdString()) {
        if (static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7F)
            line.push_back(byte);
    }
    InsertText(CheckText(JString(std::move(line))));
}

void JTextBox::KeyPress(JKeyEvent* event)
{
    const bool shift = (event->mModifiers & JModifierShift) != 0;
    const bool ctrl = (event->mModifiers & JModifierCtrl) != 0;
    switch (event->mKey) {
    case JKeyA:
        if (ctrl)
            SelectAll();
        break;
    case JKeyC:
        if (ctrl && mType != TypePassword) {
            JString selected = GetSelectedText();
            if (!selected.IsEmpty())
                (void)JClipBoard::SetText(selected);
        }
        break;
    case JKeyV:
        if (ctrl && !mReadOnly)
            Paste();
        break;
    case JKeyBackspace:
    case JKeyDelete:
        if (mReadOnly)
            break;
        if (!DeleteSelectedText()) {
            if (event->mKey == JKeyBackspace && mCaretIndex > 0) {
                --mCaretIndex;
                DeleteCurrentCharacter();
            } else if (event->mKey == JKeyDelete && mCaretIndex < mText.Count()) {
                DeleteCurrentCharacter();
            }
        }
        UpdateText();
        Repaint();
        break;
    case JKeyLeft:
    case JKeyRight: {
        const int step = event->mKey == JKeyLeft ? -1 : 1;
        bool changed = false;
        if (shift)
            changed = ChangeSelectedIndex(mSelectedIndex + step);
        else if (!HasSelection())
            changed = ChangeCaretIndex(mCaretIndex + step, false);
        else if (step < 0)
            changed = ChangeCaretIndex(std::min(mCaretIndex, mSelectedIndex), true);
        else
            changed = ChangeCaretIndex(std::max(mCaretIndex, mSelectedIndex), true);
        if (changed)
            Repaint();
        break;
    }
    default:
        break;
    }
}

void JTextBox::MouseEvent(JMouseEvent* event)
{
    switch (event->Type()) {
    case JEvent::MousePress: {
        if (event->mButton != JMouseButtonLeft)
            return;
        int index = ComputeCaretIndex(event->mPoint.x - TextInset);
        mSelecting = true;
        if ((JApplication::GetKeyboardModifiers() & JModifierShift) != 0) {
            if (ChangeSelectedIndex(index))
                Repaint();
        } else {
            ChangeCaretIndex(index, true);
            Repaint();
        }
        return;
    }
    case JEvent::MouseMove:
        if (mSelecting && ChangeSelectedIndex(ComputeCaretIndex(event->mPoint.x - TextInset)))
            Repaint();
        return;
    case JEvent::MouseRelease:
        mSelecting = false;
        return;
    case JEvent::MouseDoubleClick:
        SelectAll();
        return;
    default:
        return;
    }
}

void JTextBox::DrawRange(JPainter& painter, int from, int to, int x, int y)
{
    if (from < to)
        painter.DrawText(JPoint{x, y}, Font(), mDisplayText.Mid(from, to - from));
}

void JTextBox::PaintEvent(JPaintEvent*)
{
    if (mTextMetrics.mHeight == 0)
        UpdateText();
    const int lineHeight = mTextMetrics.mHeight;
    const int y = (Height() - lineHeight) / 2;
    JPainter painter(this);
    DrawBackground(painter, LocalRect(), BackColor());
    DrawBorder(painter, mHovering ? mBorderColorHovering : BorderColor());
    painter.SetClipRect({TextInset, 0, Width() - 1 - TextInset, Height() - 1});
    painter.Translate(TextInset - mScrollX, 0);
    const JColor pen = Enabled() ? ForeColor() : mForeColorDisabled;
    painter.SetPen(pen);
    if (!HasSelection()) {
        painter.DrawText(JPoint{0, y}, Font(), mDisplayText);
        if (mCaretVisible)
            painter.FillRect({mCaretX, y, mCaretX, y + lineHeight - 1}, ForeColor());
        return;
    }
    const int lo = std::min(mCaretIndex, mSelectedIndex);
    const int hi = std::max(mCaretIndex, mSelectedIndex);
    const int xlo = std::min(mCaretX, mSelectedX);
    const int xhi = std::max(mCaretX, mSelectedX);
    painter.FillRect({xlo, y, xhi - 1, y + lineHeight - 1}, mSelectedTextBackColor);
    DrawRange(painter, 0, lo, 0, y);
    DrawRange(painter, hi, mDisplayText.Count(), xhi + LeftBearing(hi), y);
    painter.SetPen(mSelectedTextForeColor);
    DrawRange(painter, lo, hi, xlo + LeftBearing(lo), y);
}
