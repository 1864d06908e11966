#include "Canvas.h"
#include "InputDriver.h"

#include <viewkit/JPainter.h>
#include <viewkit/JTextBox.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H

#include <functional>
#include <string>

// Glyph look-ups on their way to FreeType's cache, counted: the work of
// measuring and laying out text. The program's own calls reach this first.
namespace {
long gGlyphLookups = 0;
}

extern "C" FT_Error FTC_SBitCache_Lookup(FTC_SBitCache cache, FTC_ImageType type, FT_UInt glyph,
                                         FTC_SBit* sbit, FTC_Node* node)
{
    using Lookup = FT_Error (*)(FTC_SBitCache, FTC_ImageType, FT_UInt, FTC_SBit*, FTC_Node*);
    static const auto real = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "FTC_SBitCache_Lookup"));
    ++gGlyphLookups;
    return real(cache, type, glyph, sbit, node);
}

namespace {

constexpr uint8_t Shift = JModifierShift;
constexpr uint8_t Ctrl = JModifierCtrl;

// The box sits at (10, 20) in the window, 200 x 30, so its visible text is
// 200 - 17 = 183 pixels wide and starts at window x 10 + 8. DejaVu Sans Mono
// at 16 pixels: every advance 10 pixels, a line 19 pixels high (ascent 15,
// descent 4), so the line's top lies at y 20 + (30 - 19) / 2 = 25. Its
// Chinese characters come from WenQuanYi Micro Hei, 16 pixels wide. The ink of
// "0", "a" and "中" starts 1 pixel right of the pen, and the box takes the
// first character's bearing off: position i > 0 lies at 10 i - 1. (Pillow
// draws these glyphs with the same advances and bearings.)
constexpr int TextLeft = 18;
constexpr int LineTop = 25;
constexpr int Advance = 10;
constexpr int LineHeight = 19;
constexpr int HanAdvance = 16;
constexpr int FirstBearing = 1;
constexpr int VisibleWidth = 183;

// x of position i in a line of those characters.
constexpr int XOf(int index)
{
    return index == 0 ? 0 : index * Advance - FirstBearing;
}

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

// Which characters each type takes: the digits' neighbours in ASCII ('/'
// and ':') and the marks that one type takes and the others do not.
TEST_F(TextBoxTest, EachTypeTakesItsOwnCharacters)
{
    const JTextBox::Types types[] = {JTextBox::TypeNormal,   JTextBox::TypeAscii,   JTextBox::TypeDigits,
                                     JTextBox::TypePassword, JTextBox::TypeDecimal, JTextBox::TypeDial};
    struct Row
    {
        const char* character;
        // One mark per type in the order above: 'x' taken, '-' refused.
        const char* taken;
    };
    const Row rows[] = {
        {"0", "xxxxxx"},  {"9", "xxxxxx"},  {"/", "xx-x--"}, {":", "xx-x--"},    {".", "xx-xx-"},
        {"*", "xx-x-x"},  {"#", "xx-x-x"},  {",", "xx-x--"}, {"-", "xx-x--"},    {"+", "xx-x--"},
        {" ", "xx-x--"},  {"a", "xx-x--"},  {"e", "xx-x--"}, {"\x7f", "xx-x--"}, {"é", "x--x--"},
        {"中", "x--x--"}, {"０", "x--x--"},
    };
    for (const Row& row : rows) {
        for (size_t type = 0; type < std::size(types); ++type) {
            SCOPED_TRACE(std::string(row.character) + " in type " + std::to_string(int(types[type])));
            mBox->SetType(types[type]);
            EXPECT_EQ(mBox->CheckText(row.character), row.taken[type] == 'x' ? row.character : "");
        }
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
    SetText("0123456789012345678901234567890123456789", 0);

    mBox->ChangeCaretIndex(40, false);
    EXPECT_EQ(mBox->ScrollX(), XOf(40) - VisibleWidth);
    EXPECT_EQ(mBox->ComputeCaretPos(40), XOf(40));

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
    EXPECT_EQ(mBox->ScrollX(), XOf(30) - VisibleWidth);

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
    const int a = Advance;
    auto at = [](int chars, int past) { return TextLeft + XOf(chars) + past; };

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
    EXPECT_EQ(rect.left, TextLeft + HanAdvance - FirstBearing);
    EXPECT_EQ(rect.top, LineTop);
    EXPECT_EQ(rect.Height(), LineHeight);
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
    const int y = LineTop + 1;
    const int selectedX = TextLeft + XOf(1) + 1;
    const int plainX = TextLeft + XOf(4) + 1;
    const JVector<uint32_t>& pixels = mDriver.Native()->mFrameBuffer;
    EXPECT_EQ(pixels[y * 640 + selectedX], 0xFF0000FFu);
    EXPECT_EQ(pixels[y * 640 + plainX], 0xFFFFFFFFu);
}

// Only the visible part of a long line is laid out: the pixels equal those of
// the whole line drawn as one, scrolled, with the selection's parts in their
// colours over it.
TEST_F(TextBoxTest, VisiblePartPaintsLikeTheWholeLine)
{
    std::string line;
    for (int i = 0; i < 300; ++i)
        line += i % 7 == 3 ? "\xE5\xBD\x95" : std::string(1, char('a' + i % 26));
    const JString text(line);
    mBox->SetBackColor(0xFFFFFFFF);
    mBox->SetForeColor(0xFF000000);
    mBox->SetSelectedTextBackColor(0xFF0000FF);
    mBox->SetSelectedTextForeColor(0xFFFFFFFF);
    const JFont font = mBox->Font();
    JTextMetrics whole;
    JFontMetrics(font).GetTextMetrics(text, whole, true);
    auto xOf = [&](int index) {
        int x = 0;
        for (int i = 0; i < index; ++i)
            x += whole.mGlyphs[i].mAdvance;
        return x;
    };
    struct Case
    {
        const char* name;
        int caret;
        int selected;
    };
    for (const Case& c : {Case{"caret", 150, 150}, Case{"selection across the left edge", 150, 135},
                          Case{"selection across the right edge", 140, 160}, Case{"end", 300, 300}}) {
        SCOPED_TRACE(c.name);
        mBox->SetText("");
        SetText(line.c_str(), c.caret);
        mBox->ChangeSelectedIndex(c.selected);
        mDriver.Flush();

        Canvas expected(640, 480);
        JPainter painter(&expected.buffer);
        painter.FillRect({TextLeft, 20, 10 + 200 - 1 - 8, 49}, 0xFFFFFFFF);
        painter.SetClipRect({TextLeft, 20, 10 + 200 - 1 - 8, 49});
        painter.Translate(TextLeft - mBox->ScrollX(), LineTop);
        const int lo = std::min(c.caret, c.selected), hi = std::max(c.caret, c.selected);
        painter.SetPen(0xFF000000);
        if (lo == hi) {
            painter.DrawText(JPoint{0, 0}, font, text);
            // Focused since it was made, the box shows its caret.
            painter.FillRect({xOf(lo), 0, xOf(lo), LineHeight - 1}, 0xFF000000);
        } else {
            painter.FillRect({xOf(lo), 0, xOf(hi) - 1, LineHeight - 1}, 0xFF0000FF);
            painter.DrawText(JPoint{0, 0}, font, text.Left(lo));
            if (hi < text.Count())
                painter.DrawText(JPoint{xOf(hi) + whole.mGlyphs[hi].mLeft, 0}, font,
                                 text.Mid(hi, text.Count()));
            painter.SetPen(0xFFFFFFFF);
            painter.DrawText(JPoint{xOf(lo) + whole.mGlyphs[lo].mLeft, 0}, font, text.Mid(lo, hi - lo));
        }

        const JVector<uint32_t>& pixels = mDriver.Native()->mFrameBuffer;
        int differences = 0;
        for (int y = 20; y <= 49; ++y)
            for (int x = TextLeft; x <= 10 + 200 - 1 - 8; ++x)
                differences += pixels[y * 640 + x] != expected.At(x, y);
        EXPECT_EQ(differences, 0);
    }
}

// Typing, erasing, moving and blinking in a long text measure only what an
// edit changed and lay out only what the box shows: the glyph look-ups stay
// those of a few dozen characters, not of the 100,000 in the box.
TEST_F(TextBoxTest, KeystrokesAndBlinksLayOutOnlyWhatChangesOrShows)
{
    std::string line;
    for (int i = 0; i < 100'000; ++i)
        line += char('a' + i % 26);
    SetText(line.c_str(), 50'000);
    mDriver.Flush();
    struct Step
    {
        const char* name;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"blink", [&] { JApplication::Notify(mBox, JEvent::CaretBlink); }},
        {"type", [&] { mDriver.Type("k"); }},
        {"backspace", [&] { mDriver.Key(JKeyBackspace); }},
        {"left", [&] { mDriver.Key(JKeyLeft); }},
        {"shift right", [&] { mDriver.Key(JKeyRight, Shift); }},
        {"type over the selection", [&] { mDriver.Type("z"); }},
        {"delete", [&] { mDriver.Key(JKeyDelete); }},
        {"click", [&] { mDriver.Click(TextLeft + 55, 30); }},
        {"blink again", [&] { JApplication::Notify(mBox, JEvent::CaretBlink); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        gGlyphLookups = 0;
        step.act();
        mDriver.Flush();
        EXPECT_LT(gGlyphLookups, 500);
    }
    // One typed and erased, one typed over the selection, one deleted.
    EXPECT_EQ(mBox->Text().Count(), 99'999);
}

} // namespace
