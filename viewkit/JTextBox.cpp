/*
 * Edits one line of text, filtered byte by byte according to the box's type, and draws it scrolled
 * horizontally inside an inset. An edit changes mText at once but only records a pending span.
 * UpdateText later re-measures the layout, over that span when it can, bumps a generation counter
 * and re-places the caret. The caret and the other end of the selection are character indexes with
 * cached x positions, and moving either may scroll the view. Painting draws only the glyphs near
 * the visible columns, cached per generation, scroll and width, split around the selection.
 */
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

// Every filter rejects bytes of 0x80 and above, so a multi-byte UTF-8 character is dropped whole
// rather than cut. Normal, password and any other type accept every byte.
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

// Filtering happens before the comparison, so text that filters to the current text changes
// nothing.
void JTextBox::SetText(const JString& text)
{
    JString checked = CheckText(text);
    if (checked == mText)
        return;
    mText = checked;
    // The cached index-to-byte anchor refers to the old text, so it is reset together with caret
    // and selection.
    mAnchorIndex = 0;
    mAnchorByte = 0;
    mCaretIndex = 0;
    mSelectedIndex = 0;
    // A full re-measure is forced, because a whole-text change cannot be merged as an edit span.
    mMeasureAll = true;
    UpdateText();
    Repaint();
}

void JTextBox::SetType(Types type)
{
    // Only a switch into or out of password mode changes the displayed glyphs, so other type
    // changes skip re-measuring. The existing text is not filtered again.
    bool hidingChanged = (type == TypePassword) != (mType == TypePassword);
    mType = type;
    if (hidingChanged) {
        mMeasureAll = true;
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
    // The selection runs between the two indexes in either order: caret 7 and selected end 3 give
    // Mid(3, 4).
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
    // The call comes before the ||, so it always runs even when the caret already moved.
    moved = ChangeSelectedIndex(mText.Count()) || moved;
    if (moved)
        Repaint();
}

bool JTextBox::DeleteSelectedText()
{
    if (!HasSelection())
        return false;
    int lo = std::min(mCaretIndex, mSelectedIndex);
    // The edit is only recorded here, and the caller must run UpdateText before the layout
    // matches.
    EditText(lo, std::abs(mCaretIndex - mSelectedIndex), {});
    mCaretIndex = lo;
    mSelectedIndex = lo;
    return true;
}

void JTextBox::DeleteCurrentCharacter()
{
    EditText(mCaretIndex, 1, {});
}

void JTextBox::EditText(int pos, int removed, const JString& inserted)
{
    pos = std::clamp(pos, 0, mText.Count());
    // The removed count is cut to what follows pos, so deleting past the end removes nothing more.
    removed = std::clamp(removed, 0, mText.Count() - pos);
    if (removed == 0 && inserted.IsEmpty())
        return;
    // The bytes before the edit stay: the anchor moves to it.
    const size_t at = TextByte(pos);
    if (removed > 0)
        mText.EraseAtByte(at, removed);
    if (!inserted.IsEmpty())
        mText.InsertAtByte(at, inserted);
    const int added = inserted.Count();
    // A first pending edit is stored as it is: start, characters removed from the measured text
    // and characters inserted into the current text.
    if (!mEditPending) {
        mEditPending = true;
        mEditStart = pos;
        mEditRemoved = removed;
        mEditInserted = added;
        return;
    }
    // Two edits before a measure make one span that covers both.
    const int start = std::min(mEditStart, pos);
    // Both spans are in current-text coordinates. From "abcdef", replacing "c" by "XY" stores 2,
    // 1, 2. Then inserting "Z" at 5 gives start 2 and end max(4, 5) = 5.
    const int end = std::max(mEditStart + mEditInserted, pos + removed);
    // Continuing the example: removed is 3 - (2 - 1) = 2, the span "cd" of the measured text, and
    // inserted is 3 - 0 + 1 = 4, the span "XYdZ" of "abXYdZef".
    mEditRemoved = end - start - (mEditInserted - mEditRemoved);
    mEditInserted = end - start - removed + added;
    mEditStart = start;
}

// Moving the caret always collapses the selection onto it. With force, the x position and scroll
// are recomputed even when the index is unchanged, as after a re-measure.
bool JTextBox::ChangeCaretIndex(int index, bool force)
{
    index = std::clamp(index, 0, GlyphCount());
    if (!force && index == mCaretIndex)
        return false;
    mCaretIndex = index;
    mSelectedIndex = index;
    // Computing the x position may scroll so the caret stays in view, and the input-method
    // rectangle follows it.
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
    // When the end meets the caret the selection is empty, and mSelectedX is left as it was.
    if (index != mCaretIndex)
        mSelectedX = ComputeCaretPos(index);
    return true;
}

int JTextBox::ComputeCaretPos(int index)
{
    const int x = mLayout.XOf(index);
    const int visible = VisibleWidth();
    const int maxScroll = std::max(0, mLayout.Width() - visible);
    // Scrolls only as far as needed to bring x into view. With visible width 100, scroll 0 and x
    // 150, the scroll becomes 50.
    if (x - mScrollX > visible)
        mScrollX = x - visible;
    else if (x - mScrollX < 0)
        mScrollX = x;
    // The scroll never goes past the layout's end, so after text shrinks no empty space is left on
    // the right.
    mScrollX = std::min(mScrollX, maxScroll);
    return x;
}

int JTextBox::ComputeCaretIndex(int x) const
{
    const int p = x + mScrollX;
    // A glyph that ends 190 pixels before p lies wholly before it (a bearing is
    // at most 127 pixels, half an advance 63): the walk starts after those.
    JLineLayout::Boundary walk = mLayout.BoundaryBefore(p - 190);
    // Returns the first glyph whose middle, its start plus its left bearing plus half its advance,
    // lies right of p. A click on a glyph's left half puts the caret before it and a click on its
    // right half puts it after.
    for (; walk.index < GlyphCount(); ++walk.index) {
        const JTextMetrics::Glyph& glyph = mLayout.Glyph(walk.index);
        if (walk.x + glyph.mLeft + glyph.mAdvance / 2 > p)
            return walk.index;
        walk.x += glyph.mAdvance;
    }
    return GlyphCount();
}

void JTextBox::UpdateText()
{
    // A password shows one star per character, so glyph indexes in the display match character
    // indexes in mText.
    if (mType == TypePassword)
        mDisplayText = JString(std::string(size_t(mText.Count()), '*'));
    else
        mDisplayText.Clear();
    // An incremental Replace over the pending span is tried unless a full measure is due. If
    // Replace fails, the whole line is measured again.
    if (mMeasureAll || !mEditPending ||
        !mLayout.Replace(Font(), DisplayText(), mEditStart, mEditRemoved, mEditInserted,
                         DisplayByte(mEditStart)))
        mLayout.Measure(Font(), DisplayText());
    mMeasureAll = false;
    mEditPending = false;
    // The new generation invalidates the cached visible run.
    ++mGeneration;
    // Forced so that the caret is clamped to the new glyph count and its x and the scroll are
    // taken from the new layout. This also collapses any selection.
    ChangeCaretIndex(mCaretIndex, true);
}

void JTextBox::UpdateInputRect()
{
    // The rectangle is only reported while this box has focus in a window.
    if (JApplication::FocusWidget() != this || Window() == nullptr)
        return;
    const int lineHeight = mLayout.Height();
    JPoint top{TextInset - mScrollX + mCaretX, (Height() - lineHeight) / 2};
    // The caret's top is mapped up through each parent to the widget that owns the window, giving
    // window coordinates for a one-pixel-wide rectangle a line high.
    for (const JWidget* widget = this; widget != nullptr && !widget->OwnsWindow();
         widget = widget->ParentWidget())
        top = widget->MapToParent(top);
    Window()->SetTextInputRect({top.x, top.y, top.x, top.y + lineHeight - 1});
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
    // The caret does not blink while text is selected, and the event is consumed.
    case JEvent::CaretBlink:
        if (!HasSelection()) {
            mCaretVisible = !mCaretVisible;
            Repaint();
        }
        return true;
    case JEvent::FocusIn:
        UpdateInputRect();
        break;
    // Losing focus drops the caret and selection to the start. The scroll offset is kept.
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
            // Typed text replaces the selection, and both edits merge into one pending span that
            // InsertText's UpdateText measures once.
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
    // A new font changes every glyph, so the whole line is measured again.
    case JEvent::FontChanged:
        mMeasureAll = true;
        UpdateText();
        break;
    default:
        break;
    }
    return JWidget::Event(event);
}

void JTextBox::InsertText(const JString& text)
{
    EditText(mCaretIndex, 0, text);
    // The caret moves past the inserted characters before UpdateText, whose forced caret update
    // also clears the selection.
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
        // Control bytes below 0x20 and DEL are dropped, while bytes of 0x80 and above are kept, so
        // multi-byte characters survive the paste.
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
        // Copy is refused in password mode.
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
            // Backspace moves the caret back one and deletes the character now at it. Delete
            // removes the character at the caret when one follows.
            if (event->mKey == JKeyBackspace && mCaretIndex > 0) {
                --mCaretIndex;
                DeleteCurrentCharacter();
            } else if (event->mKey == JKeyDelete && mCaretIndex < mText.Count()) {
                DeleteCurrentCharacter();
            }
        }
        // UpdateText runs even when nothing was deleted, which also re-places the caret.
        UpdateText();
        Repaint();
        break;
    case JKeyLeft:
    case JKeyRight: {
        const int step = event->mKey == JKeyLeft ? -1 : 1;
        bool changed = false;
        // Shift moves only the selection's far end. Without shift, an existing selection collapses
        // to its left or right end instead of stepping. That needs force, because the caret may
        // already be at that end with the selection still open.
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
        // Pointer x is taken relative to the text area by subtracting the inset.
        int index = ComputeCaretIndex(event->mPoint.x - TextInset);
        mSelecting = true;
        // With Shift held, the press extends the selection from the caret. Otherwise it places the
        // caret, forced, so that any selection collapses even at the same index.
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
    // A double click selects the whole text.
    case JEvent::MouseDoubleClick:
        SelectAll();
        return;
    default:
        return;
    }
}

const JTextBox::VisibleRun& JTextBox::CurrentRun()
{
    // The cached run is reused while the text generation, scroll and width are unchanged.
    if (mRun.generation == mGeneration && mRun.scroll == mScrollX && mRun.width == Width())
        return mRun;
    // A glyph's ink lies at most 128 pixels left of where it starts and 382
    // right of it (FreeType's small bitmaps: bearings from -128, widths up to
    // 255): glyphs farther from the visible columns draw nothing there.
    const JLineLayout::Boundary first = mLayout.BoundaryBefore(mScrollX - 382);
    mRun.first = first.index;
    mRun.x = first.x;
    mRun.last = mLayout.IndexReaching(first, mScrollX + VisibleWidth() + 129);
    // The run's text is cut from the display text by the first glyph's byte offset and its glyph
    // count.
    mRun.text = DisplayText().MidAtByte(DisplayByte(mRun.first), mRun.last - mRun.first);
    mRun.generation = mGeneration;
    mRun.scroll = mScrollX;
    mRun.width = Width();
    return mRun;
}

size_t JTextBox::TextByte(int index)
{
    // The previous index and byte offset are passed to ByteOffset as a starting point, so nearby
    // lookups in sequence need not scan from the start.
    mAnchorByte = mText.ByteOffset(index, mAnchorIndex, mAnchorByte);
    mAnchorIndex = std::clamp(index, 0, mText.Count());
    return mAnchorByte;
}

size_t JTextBox::DisplayByte(int index)
{
    // One byte per star.
    return mType == TypePassword ? size_t(std::clamp(index, 0, mDisplayText.Count())) : TextByte(index);
}

// Characters from..to - 1 of the visible run, the first starting at x.
void JTextBox::DrawRange(JPainter& painter, int from, int to, int x, int y)
{
    // When from is not below to nothing is drawn, so parts of the selection split that fall
    // outside the run vanish.
    if (from < to)
        painter.DrawText(JPoint{x + mLayout.LeftBearing(from), y}, Font(),
                         mRun.text.Mid(from - mRun.first, to - from));
}

void JTextBox::PaintEvent(JPaintEvent*)
{
    // The layout is measured lazily here when it never was or an edit is still pending.
    if (mLayout.Height() == 0 || mEditPending)
        UpdateText();
    const int lineHeight = mLayout.Height();
    const int y = (Height() - lineHeight) / 2;
    JPainter painter(this);
    DrawBackground(painter, LocalRect(), BackColor());
    DrawBorder(painter, mHovering ? mBorderColorHovering : BorderColor());
    // The clip keeps the inset free on both sides. The translation lets layout x positions and the
    // cached caret x be used directly.
    painter.SetClipRect({TextInset, 0, Width() - 1 - TextInset, Height() - 1});
    painter.Translate(TextInset - mScrollX, 0);
    // Disabled text uses mForeColorDisabled, while the caret keeps ForeColor.
    const JColor pen = Enabled() ? ForeColor() : mForeColorDisabled;
    painter.SetPen(pen);
    const VisibleRun& run = CurrentRun();
    if (!HasSelection()) {
        DrawRange(painter, run.first, run.last, run.x, y);
        if (mCaretVisible)
            painter.FillRect({mCaretX, y, mCaretX, y + lineHeight - 1}, ForeColor());
        return;
    }
    const int lo = std::min(mCaretIndex, mSelectedIndex);
    const int hi = std::max(mCaretIndex, mSelectedIndex);
    const int xlo = std::min(mCaretX, mSelectedX);
    const int xhi = std::max(mCaretX, mSelectedX);
    // The highlight covers the pixel columns from xlo to xhi - 1.
    painter.FillRect({xlo, y, xhi - 1, y + lineHeight - 1}, mSelectedTextBackColor);
    // Each part clipped to the run, from the run's start when it begins before.
    DrawRange(painter, run.first, std::min(lo, run.last), run.x, y);
    // With run 10..40 and selection 5..20, the text before draws nothing, the text after runs from
    // 20 at xhi, and the selected part runs from 10 at run.x, since the selection starts before
    // the run.
    DrawRange(painter, std::max(hi, run.first), run.last, hi >= run.first ? xhi : run.x, y);
    painter.SetPen(mSelectedTextForeColor);
    // The selected characters are drawn last, in the selected-text colour over the highlight.
    DrawRange(painter, std::max(lo, run.first), std::min(hi, run.last), lo >= run.first ? xlo : run.x, y);
}
