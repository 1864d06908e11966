#pragma once

#include <corekit/JString.h>
#include <viewkit/JLineLayout.h>
#include <viewkit/JWidget.h>

#include <cstdint>

// A single-line text editor: a caret that blinks while the box has the focus,
// a selection by mouse or Shift and the arrows, clipboard copy and paste, a
// read-only mode and an input type that filters what is typed, pasted or set.
// Wider text scrolls horizontally so that the moving end stays in view.
// Positions count characters; x values are pixels from the start of the
// text, which lies 8 pixels inside the box and is shifted left by the scroll.
// The glyph advances are kept: an edit measures only the characters it
// changed, and painting and the caret's blink lay out only the visible part,
// so a keystroke costs about the same in a long text as in a short one.
class VIEWKIT_API JTextBox : public JWidget
{
public:
    enum Types : uint8_t
    {
        TypeNormal = 0,
        // ASCII characters only.
        TypeAscii = 1,
        TypeDigits = 2,
        // Drawn as one '*' per character and never copied.
        TypePassword = 3,
        // Digits and '.'.
        TypeDecimal = 4,
        // Digits, '*' and '#'.
        TypeDial = 5,
    };

    explicit JTextBox(JWidget* parent = nullptr);
    ~JTextBox() override;

    // Filtered by the type; another text puts the caret at the start.
    void SetText(const JString& text);
    const JString& Text() const { return mText; }
    // Applies to later input; the current text is not filtered again, but a
    // password box hides it at once.
    void SetType(Types type);
    Types Type() const { return mType; }
    void SetReadOnly(bool readOnly) { mReadOnly = readOnly; }
    bool ReadOnly() const { return mReadOnly; }
    void SetForeColorDisabled(JColor color);
    void SetBorderColorHovering(JColor color);
    void SetSelectedTextBackColor(JColor color);
    void SetSelectedTextForeColor(JColor color);

    JString GetSelectedText() const;
    JString CheckText(const JString& text) const;

    int CaretIndex() const { return mCaretIndex; }
    int SelectedIndex() const { return mSelectedIndex; }
    bool HasSelection() const { return mCaretIndex != mSelectedIndex; }
    int ScrollX() const { return mScrollX; }
    // The text as drawn: the text itself, or one '*' per character of it.
    const JString& DisplayText() const { return mType == TypePassword ? mDisplayText : mText; }

    // Editing steps. The Delete operations neither measure nor repaint, and
    // the index changes do not repaint: their callers do.
    void SelectAll();
    bool DeleteSelectedText();
    void DeleteCurrentCharacter();
    // Collapses the selection onto the caret. Without force an unchanged
    // index does nothing and gives false.
    bool ChangeCaretIndex(int index, bool force);
    bool ChangeSelectedIndex(int index);
    // The x of a position; scrolls so that it is in view.
    int ComputeCaretPos(int index);
    // The position nearest to x, in text coordinates before scrolling.
    int ComputeCaretIndex(int x) const;
    // Brings the measurements up to the text (only the edited characters when
    // the editing steps above changed it, else all of it) and puts the caret
    // back in place.
    void UpdateText();

protected:
    bool Event(JEvent* event) override;
    void PaintEvent(JPaintEvent* event) override;
    void MouseEvent(JMouseEvent* event) override;

private:
    // The characters whose glyphs a paint lays out: first to last - 1, the
    // first one starting at x. Kept until the text, the scroll or the width
    // changes, so that a blink lays nothing out anew.
    struct VisibleRun
    {
        int first = 0;
        int last = 0;
        int x = 0;
        JString text;
        unsigned generation = 0;
        int scroll = -1;
        int width = -1;
    };

    void KeyPress(JKeyEvent* event);
    void Paste();
    void InsertText(const JString& text);
    // Every change of the text passes here, which notes what to measure.
    void EditText(int pos, int removed, const JString& inserted);
    int GlyphCount() const { return mLayout.Count(); }
    int VisibleWidth() const { return Width() - 17; }
    // Tells the input method where the caret is, while the box has the focus.
    void UpdateInputRect();
    const VisibleRun& CurrentRun();
    void DrawRange(JPainter& painter, int from, int to, int x, int y);
    // Where a character of the text, or of the text as drawn, begins: walked
    // from the last one found, which edits and the caret keep near.
    size_t TextByte(int index);
    size_t DisplayByte(int index);

    JColor mForeColorDisabled = 0;
    JColor mBorderColorHovering = 0;
    JColor mSelectedTextBackColor = 0;
    JColor mSelectedTextForeColor = 0;
    JString mText;
    // One '*' per character, in a password box only.
    JString mDisplayText;
    JLineLayout mLayout;
    // The characters of the text that differ from the measured ones: from
    // mEditStart, mEditInserted of them in place of mEditRemoved.
    bool mEditPending = false;
    bool mMeasureAll = true;
    int mEditStart = 0;
    int mEditRemoved = 0;
    int mEditInserted = 0;
    // Counts the measurements: a run laid out under an earlier one is stale.
    unsigned mGeneration = 0;
    // A character of mText and the byte it begins at.
    int mAnchorIndex = 0;
    size_t mAnchorByte = 0;
    VisibleRun mRun;
    int mCaretIndex = 0;
    int mSelectedIndex = 0;
    int mCaretX = 0;
    int mSelectedX = 0;
    int mScrollX = 0;
    bool mSelecting = false;
    bool mCaretVisible = false;
    bool mHovering = false;
    bool mReadOnly = false;
    Types mType = TypeNormal;
};
