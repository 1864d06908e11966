/*
 * Tests how a Skin colours the toolkit. Each test gets its own OffscreenApplication from the
 * fixture, so widgets and windows can be built while it exists. A Skin starts from a fixed grey
 * palette. SetBackgroundColor derives the hover, pressed and on-accent text colours and fires
 * Changed. Apply walks a widget tree and skips marked subtrees, while ApplyToWidget colours a
 * single widget by its kind. The last test checks that the first accent tints three images in
 * place.
 */
#include <app/shell/Resources.h>
#include <app/shell/Skin.h>

#include "TintedImages.h"
#include "support/OffscreenApplication.h"

#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JContainer.h>
#include <viewkit/JDateTimeEditor.h>
#include <viewkit/JGridList.h>
#include <viewkit/JItemList.h>
#include <viewkit/JLabel.h>
#include <viewkit/JMenu.h>
#include <viewkit/JProgressBar.h>
#include <viewkit/JScrollBar.h>
#include <viewkit/JTextBox.h>
#include <viewkit/JTimeRangeEditor.h>
#include <viewkit/JTrackBar.h>
#include <viewkit/JWindow.h>
#include <viewkit/SdlWindow.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Its red 0x52, green 0xB2 and blue 0xFA are the bytes the tint test checks in every tinted pixel.
constexpr JColor Accent = 0xFF52B2FA;
// A marker colour set on widgets before the skin runs, so a field that still holds it shows the
// skin did not write that field.
constexpr JColor Unset = 0x12345678;

class SkinTest : public ::testing::Test
{
protected:
    // Constructed before and destroyed after each test body, so every widget a test creates lives
    // inside it.
    OffscreenApplication mApplication;
};

} // namespace

TEST_F(SkinTest, StartsWithTheGreysAndNoAccent)
{
    // A fresh Skin with no accent set yet: the accent, hover, pressed, accent-text and double-row
    // fields start at zero.
    Skin skin;
    // Font is static, so it is read through the class; only its family and size are compared.
    EXPECT_EQ(Skin::Font().Family(), JFont("Microsoft YaHei", 12, JFont::Normal, 80).Family());
    EXPECT_EQ(Skin::Font().Size(), 12);
    const std::vector<std::pair<JColor, uint32_t>> colours = {
        {skin.AccentColor, 0},          {skin.HoverColor, 0},
        {skin.PressedColor, 0},         {skin.DisabledColor, 0xFFC8C8C8},
        {skin.BorderColor, 0xFFE6E6E6}, {skin.AccentTextColor, 0},
        {skin.ForeColor, 0xFF646464},   {skin.SingleRowBackColor, 0xFFFAFAFA},
        {skin.DoubleRowBackColor, 0},   {skin.SelectedRowBackColor, 0xFFF0F0F0},
    };
    // The index in the message names which entry of the list failed.
    for (size_t i = 0; i < colours.size(); ++i)
        EXPECT_EQ(colours[i].first.Value(), colours[i].second) << "field " << i;
}

// The text on the accent is grey above a luma of 0.7 and white at or below.
TEST_F(SkinTest, AccentSetsItsVariantsAndTheTextOnIt)
{
    struct Case
    {
        uint32_t accent;
        uint32_t text;
    };
    // Lumas, by (0.299 R + 0.587 G + 0.114 B) / 255: 0.618, 0.886, 0.701,
    // 0.698, 1, 0.
    const Case cases[] = {
        {0xFF52B2FA, 0xFFFFFFFF}, {0xFFFFFF00, 0xFF646464}, {0xFFB3B3B3, 0xFF646464},
        {0xFFB2B2B2, 0xFFFFFFFF}, {0xFFFFFFFF, 0xFF646464}, {0xFF000000, 0xFFFFFFFF},
    };
    // The two greys straddle the 0.7 threshold: 179 of 255 gives grey text and 178 of 255 gives
    // white, since the weights sum to one.
    for (const Case& c : cases) {
        // A new Skin for each case, so the change count starts at zero and every accent starts
        // from the defaults.
        Skin skin;
        int changes = 0;
        JColor textWhenChanged = 0;
        // The handler reads AccentTextColor while the signal runs, which proves the text colour is
        // already updated when Changed fires.
        skin.Changed.Connect([&] {
            ++changes;
            textWhenChanged = skin.AccentTextColor;
        });
        skin.SetBackgroundColor(c.accent);
        SCOPED_TRACE(testing::Message() << std::hex << c.accent);
        EXPECT_EQ(skin.AccentColor.Value(), c.accent);
        // The hover colour keeps the accent's RGB and sets alpha to 0xC8, so 0xFF52B2FA gives
        // 0xC852B2FA. The pressed colour uses alpha 0x64, giving 0x6452B2FA.
        EXPECT_EQ(skin.HoverColor.Value(), (c.accent & 0xFFFFFF) | 0xC8000000);
        EXPECT_EQ(skin.PressedColor.Value(), (c.accent & 0xFFFFFF) | 0x64000000);
        EXPECT_EQ(skin.AccentTextColor.Value(), c.text);
        // One SetBackgroundColor call fires Changed exactly once, even though it sets four fields.
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(textWhenChanged.Value(), c.text);
    }
}

// Each kind of widget takes its own colours; a label's kind wins only where
// no more special kind matches.
TEST_F(SkinTest, ColoursEachKindOfWidget)
{
    using Colours = std::vector<std::pair<std::string, uint32_t>>;
    // These match the default palette from the first test. The value unset means the skin leaves
    // that field alone for that kind.
    const uint32_t accent = Accent, fore = 0xFF646464, border = 0xFFE6E6E6, disabled = 0xFFC8C8C8,
                   onAccent = 0xFFFFFFFF, unset = Unset;
    auto plain = [](JWidget* w) {
        return Colours{{"fore", w->ForeColor().Value()}, {"border", w->BorderColor().Value()}};
    };
    auto editor = [](JWidget* w) {
        // Both editor kinds are read through JFieldEditor, so they share editorColours.
        auto* e = static_cast<JFieldEditor*>(w);
        return Colours{{"fore", w->ForeColor().Value()},
                       {"border", w->BorderColor().Value()},
                       {"arrows", e->ButtonColorNormal().Value()},
                       {"arrows disabled", e->ButtonColorDisable().Value()},
                       {"selected back", e->SelectedItemBackColor().Value()},
                       {"selected fore", e->SelectedItemForeColor().Value()}};
    };
    const Colours editorColours = {{"fore", fore},
                                   {"border", border},
                                   {"arrows", accent},
                                   {"arrows disabled", disabled},
                                   {"selected back", accent},
                                   {"selected fore", onAccent}};
    struct Case
    {
        std::string kind;
        std::function<JWidget*(JWidget*)> make;
        std::function<Colours(JWidget*)> read;
        Colours expected;
    };
    // The label, check box and window keep their border, and the container keeps both colours. The
    // window's fore colour is the white text-on-accent. A progress bar takes the border grey as
    // its back colour and the accent as its fore colour.
    const Case cases[] = {
        {"label", [](JWidget* p) { return new JLabel(p); }, plain, {{"fore", fore}, {"border", unset}}},
        {"button",
         [](JWidget* p) { return new JButton(p); },
         [](JWidget* w) {
             auto* b = static_cast<JButton*>(w);
             return Colours{{"fore", w->ForeColor().Value()},
                            {"border", w->BorderColor().Value()},
                            {"disabled", b->ForeColorDisabled().Value()},
                            {"hover fore", b->ForeColorHovering().Value()},
                            {"hover border", b->BorderColorHovering().Value()}};
         },
         {{"fore", fore},
          {"border", border},
          {"disabled", disabled},
          {"hover fore", accent},
          {"hover border", accent}}},
        {"check box",
         [](JWidget* p) { return new JCheckBox(p); },
         plain,
         {{"fore", fore}, {"border", unset}}},
        {"combo box",
         [](JWidget* p) { return new JComboBox(p); },
         plain,
         {{"fore", fore}, {"border", border}}},
        {"text box", [](JWidget* p) { return new JTextBox(p); }, plain, {{"fore", fore}, {"border", border}}},
        {"progress bar",
         [](JWidget* p) { return new JProgressBar(p); },
         [](JWidget* w) {
             return Colours{{"back", w->BackColor().Value()}, {"fore", w->ForeColor().Value()}};
         },
         {{"back", border}, {"fore", accent}}},
        {"date-time editor", [](JWidget* p) { return new JDateTimeEditor(p); }, editor, editorColours},
        {"time-range editor", [](JWidget* p) { return new JTimeRangeEditor(p); }, editor, editorColours},
        {"item list",
         [](JWidget* p) { return new JItemList(p); },
         plain,
         {{"fore", fore}, {"border", border}}},
        {"grid list",
         [](JWidget* p) { return new JGridList(p); },
         [&](JWidget* w) {
             // The grid list also reports its font size, which must match the skin's font size of
             // 12.
             Colours colours = plain(w);
             colours.push_back({"font size", uint32_t(w->Font().Size())});
             return colours;
         },
         {{"fore", fore}, {"border", border}, {"font size", 12}}},
        {"scroll bar",
         [](JWidget* p) { return new JScrollBar(JScrollBar::Vertical, p); },
         [](JWidget* w) {
             auto* bar = static_cast<JScrollBar*>(w);
             return Colours{{"slider", bar->SliderColor().Value()},
                            {"slider hovered", bar->SliderColorHover().Value()},
                            {"fore", w->ForeColor().Value()}};
         },
         {{"slider", border}, {"slider hovered", accent}, {"fore", unset}}},
        {"menu", [](JWidget* p) { return new JMenu(p); }, plain, {{"fore", fore}, {"border", border}}},
        {"window", [](JWidget* p) { return new JWindow(p); }, plain, {{"fore", onAccent}, {"border", unset}}},
        {"container",
         [](JWidget* p) { return new JContainer(p); },
         plain,
         {{"fore", unset}, {"border", unset}}},
    };
    Skin skin;
    // The accent is set once before the loop, so every kind is coloured from the same palette.
    skin.SetBackgroundColor(Accent);
    JWindow host;
    for (const Case& c : cases) {
        // Each widget is parented to host.
        JWidget* widget = c.make(&host);
        // All three colours are preset to Unset, so any field the skin does not write still reads
        // Unset.
        widget->SetForeColor(Unset);
        widget->SetBorderColor(Unset);
        widget->SetBackColor(Unset);
        skin.ApplyToWidget(widget);
        EXPECT_EQ(c.read(widget), c.expected) << c.kind;
    }
}

// The caption band is painted in the accent.
TEST_F(SkinTest, WindowCaptionTakesTheAccent)
{
    Skin skin;
    // A green accent that appears nowhere in the defaults, so the pixel cannot match by chance.
    skin.SetBackgroundColor(0xFF00AA00);
    JWindow window;
    window.SetGeometry({10, 10, 209, 109});
    window.SetVisible(true);
    // Apply runs before the repaint. RequestUpdate with true forces the paint into the SdlWindow
    // pixel buffer read below.
    skin.Apply(&window);
    JApplication::RequestUpdate(&window, window.LocalRect(), true);
    const uint32_t* pixels = static_cast<SdlWindow*>(window.Window())->mPixels;
    ASSERT_NE(pixels, nullptr);
    // The buffer is row-major, so index 5 * width + 5 is the pixel at (5, 5), which lies inside
    // the caption band.
    EXPECT_EQ(pixels[5 * window.Width() + 5], 0xFF00AA00u);
}

// A marked widget keeps its colours, and so does all beneath it, even an
// unmarked button; an unmarked sibling subtree is coloured, a button inside
// it as a button, not as the label it also is.
TEST_F(SkinTest, MarkedSubtreeIsLeftAlone)
{
    Skin skin;
    skin.SetBackgroundColor(Accent);
    JWindow window;
    // The tree is window → marked → { markedLabel, container → deepButton } and window → open → {
    // openButton, openLabel }.
    auto* marked = new JContainer(&window);
    auto* markedLabel = new JLabel(marked);
    auto* deepButton = new JButton(new JContainer(marked));
    auto* open = new JContainer(&window);
    auto* openButton = new JButton(open);
    auto* openLabel = new JLabel(open);
    for (JWidget* widget : {static_cast<JWidget*>(markedLabel), static_cast<JWidget*>(deepButton),
                            static_cast<JWidget*>(openButton), static_cast<JWidget*>(openLabel)}) {
        widget->SetForeColor(Unset);
        widget->SetBorderColor(Unset);
    }
    // The mark must be set before Apply walks down from the window.
    Skin::SkipAutoApply(marked);
    skin.Apply(&window);

    EXPECT_EQ(markedLabel->ForeColor().Value(), Unset.Value());
    EXPECT_EQ(deepButton->ForeColor().Value(), Unset.Value());
    EXPECT_EQ(deepButton->BorderColor().Value(), Unset.Value());
    // The hover colour stays at its zero default because the skin never reached this button.
    EXPECT_EQ(deepButton->ForeColorHovering().Value(), 0u);
    EXPECT_EQ(openButton->ForeColor().Value(), 0xFF646464u);
    EXPECT_EQ(openButton->BorderColor().Value(), 0xFFE6E6E6u);
    EXPECT_EQ(openButton->ForeColorHovering().Value(), Accent.Value());
    EXPECT_EQ(openLabel->ForeColor().Value(), 0xFF646464u);
    // The label kind writes no border, so the border keeps Unset here too.
    EXPECT_EQ(openLabel->BorderColor().Value(), Unset.Value());
    EXPECT_EQ(window.ForeColor().Value(), 0xFFFFFFFFu);

    // Any non-zero mark skips; ApplyToWidget checks none.
    JLabel other;
    // The mark is set directly rather than through SkipAutoApply.
    other.mMark = 42;
    other.SetForeColor(Unset);
    skin.Apply(&other);
    EXPECT_EQ(other.ForeColor().Value(), Unset.Value());
    skin.ApplyToWidget(&other);
    EXPECT_EQ(other.ForeColor().Value(), 0xFF646464u);
    // With a null widget, the test only requires that the call returns.
    skin.ApplyToWidget(nullptr);
}

// The three tinted images take the accent's red, green and blue where they
// were white and keep each pixel's own alpha, in place; once tinted they hold
// no white, so a second accent leaves them in the first.
TEST_F(SkinTest, TintsItsThreeImagesInPlaceOnce)
{
    // Each pair holds a tinted image and the path of the file it was read from.
    const std::vector<std::pair<JImage*, std::string>> images = TintedImages();
    ReadTintedImagesAgain();
    // The logo is taken before any accent is set, and it is compared by pixel pointer at the end.
    JImage untinted = Resources::Logo;

    Skin skin;
    skin.SetBackgroundColor(Accent);
    // A second, green accent; the checks below still expect the first accent's bytes.
    skin.SetBackgroundColor(0xFF00FF00);
    for (auto& [image, path] : images) {
        SCOPED_TRACE(path);
        // The file is read again from disk as the reference for the size and each pixel's alpha.
        JImage file{JString(path)};
        ASSERT_FALSE(file.IsEmpty());
        ASSERT_EQ(image->Width(), file.Width());
        ASSERT_EQ(image->Height(), file.Height());
        const uint8_t* tinted = image->Pixel();
        const uint8_t* read = file.Pixel();
        int mismatches = 0;
        // Bytes blue, green, red, alpha; the files are pure white.
        for (int i = 0; i < file.Width() * file.Height(); ++i) {
            const uint8_t* p = tinted + 4 * i;
            // A pixel counts as a mismatch if its blue, green or red differs from Accent, or its
            // alpha differs from the file's alpha at the same pixel.
            mismatches += p[0] != 0xFA || p[1] != 0xB2 || p[2] != 0x52 || p[3] != read[4 * i + 3];
        }
        EXPECT_EQ(mismatches, 0);
    }
    // Another image is not touched.
    EXPECT_EQ(Resources::Logo.Pixel(), untinted.Pixel());
}
