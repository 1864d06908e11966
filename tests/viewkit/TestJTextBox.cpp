#include "InputDriver.h"

#include <viewkit/JTextBox.h>

#include <gtest/gtest.h>

namespace {

constexpr uint8_t Shift = JModifierShift;
constexpr uint8_t Ctrl = JModifierCtrl;

// The box sits at (10, 20) in the window, 200 x 30, so its visible text is
// 200 - 17 = 183 pixels wide. A monospaced font makes every advance equal.
class TextBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mBox = new JTextBox(mDriver.Window());
        mBox->SetGeometry({10, 20, 209, 49});
        mBox->SetFont(JFont("DejaVu Sans Mono", 16, JFont::Normal, 80));
        JApplication::SetFocus(mBox);
    }

    void SetText(const char* text, int caret)
    {
        mBox->SetText(text);
        mBox->ChangeCaretIndex(caret, true);
    }
    int Advance() const { return mBox->TextMetrics().mGlyphs[1].mAdvance; }
    JString Clipboard() const { return mDriver.mPlatform.mClipBoard.mText; }
    void SetClipboard(const char* text) { (void)mDriver.mPlatform.mClipBoard.SetText(text); }

    InputDriver mDriver;
    JTextBox* mBox = nullptr;
};

TEST_F(TextBoxTest, FiltersWhatIsPastedTypedAndSet)
{
    struct Case
    {
        JTextBox::Types type;
        const char* input;
        const char* kept;
    };
    const Case cases[] = {
        {JTextBox::TypeDigits, "12a3", "123"},
        {JTextBox::TypeDial, "*1#a", "*1#"},
        {JTextBox::TypeDecimal, "1.5e3", "1.53"},
        {JTextBox::TypeDigits, "é12", "12"},
        {JTextBox::TypeNormal, "中文 text", "中文 text"},
        {JTextBox::TypePassword, "pä ss", "pä ss"},
        {JTextBox::TypeAscii, "aé b", "a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        mBox->SetType(c.type);
        mBox->SetText("");
        SetClipboard(c.input);
        mDriver.Key(JKeyV, Ctrl);
        EXPECT_EQ(mBox->Text(), c.kept);
        EXPECT_EQ(mBox->CaretIndex(), JString(c.kept).Count());

        mBox->SetText("");
        for (int i = 0; i < JString(c.input).Count(); ++i)
            mDriver.Type(JString(c.input).Mid(i, 1));
        EXPECT_EQ(mBox->Text(), c.kept);

        mBox->SetText(c.input);
        EXPECT_EQ(mBox->Text(), c.kept);
    }
}

TEST_F(TextBoxTest, PastedLineBreaksAndTabsAreDropped)
{
    SetText("<>", 1);
    SetClipboard("a\r\nb\tc\n");
    mDriver.Key(JKeyV, Ctrl);
    EXPECT_EQ(mBox->Text(), "<abc>");
    EXPECT_EQ(mBox->CaretIndex(), 4);
}

TEST_F(TextBoxTest, KeySequences)
{
    struct Press
    {
        uint32_t key;
        uint8_t modifiers;
    };
    struct Case
    {
        const char* name;
        const char* text;
        int caret;
        std::vector<Press> keys;
        const char* after;
        int caretAfter;
        int selectedAfter;
    };
    const Case cases[] = {
        {"backspace", "hello", 5, {{JKeyBackspace, 0}}, "hell", 4, 4},
        {"backspace at start", "hello", 0, {{JKeyBackspace, 0}}, "hello", 0, 0},
        {"delete", "hello", 0, {{JKeyDelete, 0}}, "ello", 0, 0},
        {"delete at end", "hello", 5, {{JKeyDelete, 0}}, "hello", 5, 5},
        {"shift left selects", "hello", 5, {{JKeyLeft, Shift}, {JKeyLeft, Shift}}, "hello", 5, 3},
        {"backspace erases selection",
         "hello",
         5,
         {{JKeyLeft, Shift}, {JKeyLeft, Shift}, {JKeyBackspace, 0}},
         "hel",
         3,
         3},
        {"delete erases selection", "hello", 1, {{JKeyRight, Shift}, {JKeyDelete, 0}}, "hllo", 1, 1},
        {"left collapses to start",
         "hello",
         4,
         {{JKeyLeft, Shift}, {JKeyLeft, Shift}, {JKeyLeft, 0}},
         "hello",
         2,
         2},
        {"right collapses to end",
         "hello",
         1,
         {{JKeyRight, Shift}, {JKeyRight, Shift}, {JKeyRight, 0}},
         "hello",
         3,
         3},
        {"left moves", "hello", 2, {{JKeyLeft, 0}}, "hello", 1, 1},
        {"right stops at end", "hello", 5, {{JKeyRight, 0}}, "hello", 5, 5},
        {"select all", "hello", 2, {{JKeyA, Ctrl}}, "hello", 0, 5},
        {"chinese", "中文字", 3, {{JKeyLeft, 0}, {JKeyBackspace, 0}}, "中字", 1, 1},
        {"unhandled key", "hello", 2, {{93, 0}, {88, 0}}, "hello", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetText(c.text, c.caret);
        for (const Press& press : c.keys)
            mDriver.Key(press.key, press.modifiers);
        EXPECT_EQ(mBox->Text(), c.after);
        EXPECT_EQ(mBox->CaretIndex(), c.caretAfter);
        EXPECT_EQ(mBox->SelectedIndex(), c.selectedAfter);
    }
}

TEST_F(TextBoxTest, ShiftRightAtTheEndDoesNotRepaint)
{
    SetText("abc", 3);
    mDriver.Flush();
    mDriver.Key(JKeyRight, Shift);
    EXPECT_FALSE(mDriver.RepaintPending());
    mDriver.Key(JKeyLeft, Shift);
    EXPECT_TRUE(mDriver.RepaintPending());
}

TEST_F(TextBoxTest, CopyAndPasteThroughTheClipboard)
{
    SetText("hello", 1);
    mDriver.Key(JKeyRight, Shift);
    mDriver.Key(JKeyRight, Shift);
    mDriver.Key(JKeyRight, Shift);
    mDriver.Key(JKeyC, Ctrl);
    EXPECT_EQ(Clipboard(), "ell");
    EXPECT_EQ(mBox->GetSelectedText(), "ell");

    // Pasting replaces the selection and leaves the caret after the text.
    SetClipboard("ipp");
    mDriver.Key(JKeyA, Ctrl);
    mDriver.Key(JKeyV, Ctrl);
    EXPECT_EQ(mBox->Text(), "ipp");
    EXPECT_EQ(mBox->CaretIndex(), 3);

    // Copy without a selection leaves the clipboard alone; an empty clipboard
    // still erases the selection.
    mDriver.Key(JKeyC, Ctrl);
    EXPECT_EQ(Clipboard(), "ipp");
    SetClipboard("");
    mDriver.Key(JKeyLeft, Shift);
    mDriver.Key(JKeyV, Ctrl);
    EXPECT_EQ(mBox->Text(), "ip");
}

TEST_F(TextBoxTest, ReadOnlyBoxSelectsAndCopiesButNeverChanges)
{
    SetText("fixed", 5);
    mBox->SetReadOnly(true);
    mDriver.Key(JKeyA, Ctrl);
    mDriver.Key(JKeyC, Ctrl);
    EXPECT_EQ(Clipboard(), "fixed");
    SetClipboard("new");
    mDriver.Key(JKeyBackspace);
    mDriver.Key(JKeyDelete);
    mDriver.Type("x");
    mDriver.Key(JKeyV, Ctrl);
    EXPECT_EQ(mBox->Text(), "fixed");
}

TEST_F(TextBoxTest, PasswordBoxHidesItsTextAndNeverCopiesIt)
{
    SetText("abc", 3);
    mBox->SetType(JTextBox::TypePassword);
    EXPECT_EQ(mBox->DisplayText(), "***");
    EXPECT_EQ(mBox->Text(), "abc");
    SetClipboard("before");
    mDriver.Key(JKeyA, Ctrl);
    mDriver.Key(JKeyC, Ctrl);
    EXPECT_EQ(Clipboard(), "before");
    mDriver.Type("d");
    EXPECT_EQ(mBox->DisplayText(), "*");
    EXPECT_EQ(mBox->Text(), "d");

    mBox->SetType(JTextBox::TypeNormal);
    EXPECT_EQ(mBox->DisplayText(), "d");
}

TEST_F(TextBoxTest, RefusedCharacterStillReplacesTheSelection)
{
    mBox->SetType(JTextBox::TypeDigits);
    SetText("1234", 4);
    mDriver.Key(JKeyLeft, Shift);
    mDriver.Key(JKeyLeft, Shift);
    mDriver.Type("x");
    EXPECT_EQ(mBox->Text(), "12");
    EXPECT_EQ(mBox->CaretIndex(), 2);
}

TEST_F(TextBoxTest, SetTextMovesTheCaretOnlyForAnotherText)
{
    SetText("same", 3);
    mBox->SetText("same");
    EXPECT_EQ(mBox->CaretIndex(), 3);
    mBox->SetText("other");
    EXPECT_EQ(mBox->CaretIndex(), 0);
}

TEST_F(TextBoxTest, WideTextScrollsToKeepTheCaretInView)
{
    const int visible = 183;
    SetText("0123456789012345678901234567890123456789", 0);
    const int total = mBox->TextMetrics().mWidth;
    ASSERT_GT(total, visible);

    mBox->ChangeCaretIndex(40, false);
    EXPECT_EQ(mBox->ScrollX(), total - visible);
    EXPECT_EQ(mBox->ComputeCaretPos(40) - mBox->ScrollX(), visible);

    // Walking left stays put until the caret reaches the left edge.
    const int scrolled = mBox->ScrollX();
    mDriver.Key(JKeyLeft);
    EXPECT_EQ(mBox->ScrollX(), scrolled);
    mBox->ChangeCaretIndex(0, false);
    EXPECT_EQ(mBox->ScrollX(), 0);

    // Erasing from the end never leaves the offset past the new width.
    mBox->ChangeCaretIndex(40, false);
    for (int i = 0; i < 10; ++i)
        mDriver.Key(JKeyBackspace);
    EXPECT_EQ(mBox->ScrollX(), std::max(0, mBox->TextMetrics().mWidth - visible));
    EXPECT_LE(mBox->ScrollX(), mBox->TextMetrics().mWidth - visible);

    // A focus change drops the caret to the start but keeps the view.
    const int kept = mBox->ScrollX();
    JApplication::SetFocus(nullptr);
    EXPECT_EQ(mBox->CaretIndex(), 0);
    EXPECT_EQ(mBox->ScrollX(), kept);
}

TEST_F(TextBoxTest, MouseSetsTheCaretAndDragsASelection)
{
    JApplication::SetFocus(nullptr);
    SetText("abcdefgh", 0);
    const int a = Advance();
    // Window x of the text start is 10 + 8.
    auto at = [a](int chars, int past) { return 18 + chars * a + past; };

    mDriver.Mouse(JEvent::MousePress, at(2, 1), 30);
    EXPECT_EQ(JApplication::FocusWidget(), mBox);
    EXPECT_EQ(mBox->CaretIndex(), 2);
    // Past the middle of a glyph, the caret goes after it.
    mDriver.Mouse(JEvent::MouseMove, at(4, a / 2 + 2), 30);
    EXPECT_EQ(mBox->SelectedIndex(), 5);
    mDriver.Mouse(JEvent::MouseRelease, at(4, a / 2 + 2), 30);
    EXPECT_EQ(mBox->GetSelectedText(), "cde");

    // Moves without a press select nothing; Shift and a press extend.
    mDriver.Mouse(JEvent::MouseMove, at(7, 1), 30);
    EXPECT_EQ(mBox->SelectedIndex(), 5);
    mDriver.mPlatform.mModifiers = Shift;
    mDriver.Mouse(JEvent::MousePress, at(7, 1), 30);
    mDriver.Mouse(JEvent::MouseRelease, at(7, 1), 30);
    mDriver.mPlatform.mModifiers = 0;
    EXPECT_EQ(mBox->CaretIndex(), 2);
    EXPECT_EQ(mBox->SelectedIndex(), 7);

    mDriver.Mouse(JEvent::MouseDoubleClick, at(1, 0), 30);
    EXPECT_EQ(mBox->GetSelectedText(), "abcdefgh");
    // A right press moves nothing.
    mDriver.Mouse(JEvent::MousePress, at(3, 1), 30, JMouseButtonRight);
    EXPECT_EQ(mBox->GetSelectedText(), "abcdefgh");
}

TEST_F(TextBoxTest, CaretBlinksOnlyWithoutASelection)
{
    SetText("abc", 1);
    mDriver.Flush();
    JApplication::Notify(mBox, JEvent::CaretBlink);
    EXPECT_TRUE(mDriver.RepaintPending());
    mDriver.Key(JKeyRight, Shift);
    mDriver.Flush();
    JApplication::Notify(mBox, JEvent::CaretBlink);
    EXPECT_FALSE(mDriver.RepaintPending());
}

TEST_F(TextBoxTest, InputMethodFollowsTheCaret)
{
    SetText("ab", 0);
    mDriver.Type("中");
    const JRect rect = mDriver.Native()->mTextInputRect;
    const int lineHeight = mBox->TextMetrics().mHeight;
    EXPECT_EQ(rect.left, 10 + 8 + mBox->ComputeCaretPos(1));
    EXPECT_EQ(rect.top, 20 + (30 - lineHeight) / 2);
    EXPECT_EQ(rect.Height(), lineHeight);
}

TEST_F(TextBoxTest, PaintsTheSelectionInItsColours)
{
    mBox->SetBackColor(0xFFFFFFFF);
    mBox->SetSelectedTextBackColor(0xFF0000FF);
    mBox->SetSelectedTextForeColor(0xFFFFFFFF);
    SetText("abcdef", 1);
    mDriver.Key(JKeyRight, Shift);
    mDriver.Key(JKeyRight, Shift);
    mDriver.Flush();
    const int lineHeight = mBox->TextMetrics().mHeight;
    const int y = 20 + (30 - lineHeight) / 2 + 1;
    const int selectedX = 10 + 8 + mBox->ComputeCaretPos(1) + 1;
    const int plainX = 10 + 8 + mBox->ComputeCaretPos(4) + 1;
    const JVector<uint32_t>& pixels = mDriver.Native()->mFrameBuffer;
    EXPECT_EQ(pixels[y * 640 + selectedX], 0xFF0000FFu);
    EXPECT_EQ(pixels[y * 640 + plainX], 0xFFFFFFFFu);
}

} // namespace
