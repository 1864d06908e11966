#pragma once

#include <corekit/JString.h>
#include <viewkit/JFontMetrics.h>
#include <viewkit/JWidget.h>

#include <cstdint>

// A single-line text editor: a caret that blinks while the box has the focus,
// a selection by mouse or Shift and the arrows, clipboard copy and paste, a
// read-only mode and an input type that filters what is typed, pasted or set.
// Wider text scrolls horizontally so that the moving end stays in view.
// Positions count characters; x values are pixels from the start of the
// text, which lies 8 pixels inside the box and is shifted left by the scroll.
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
    const JString& DisplayText() const { return mDisplayText; }
    const JTextMetrics& TextMetrics() const { return mTextMetrics; }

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
    // Measures the text again and puts the caret back in place.
    void UpdateText();

protected:
    bool Event(JEvent* event) override;
    void PaintEvent(JPaintEvent* event) override;
    void MouseEvent(JMouseEvent* event) override;

private:
    void KeyPress(JKeyEvent* event);
    void Paste();
    void InsertText(const JString& text);
    int GlyphCount() const { return mTextMetrics.mGlyphs.Size(); }
    int LeftBearing(int index) const;
    int VisibleWidth() const { return Width() - 17; }
    // Tells the input method where the caret is, while the box has the focus.
    void UpdateInputRect();
    void DrawRange(JPainter& painter, int from, int to, int x, int y);

    JColor mForeColorDisabled = 0;
    JColor mBorderColorHovering = 0;
    JColor mSelectedTextBackColor = 0;
    JColor mSelectedTextForeColor = 0;
    JString mText;
    JString mDisplayText;
    JTextMetrics mTextMetrics;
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
