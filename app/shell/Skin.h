#pragma once

#include <corekit/JSignal.h>
#include <viewkit/JColor.h>
#include <viewkit/JFont.h>
#include <viewkit/JLayoutTypes.h>

class JWidget;

// The process-wide colour scheme: one font family, the accent colour with the
// colours made from it, and fixed greys. Apply colours a widget tree by
// widget kind; a widget marked with SkipAutoApply colours itself and keeps
// Apply out of its subtree. Setting the accent emits Changed, on which every
// window and page colours itself again. GUI thread only; the colours are read
// directly.
class Skin
{
public:
    // Built on first use, once the application object exists (the font needs
    // it).
    static Skin* Instance();

    Skin();
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    // The accent and its variants, the text colour on it, the three tinted
    // application images; then Changed.
    void SetBackgroundColor(JColor color);
    // Colours the widget and its subtree unless the widget is marked.
    void Apply(JWidget* widget) const;
    // Colours this one widget by its kind: no mark check, no recursion.
    void ApplyToWidget(JWidget* widget) const;
    // Apply leaves the widget and everything under it alone from now on.
    static void SkipAutoApply(JWidget* widget);

    // The frame of a box or button.
    static constexpr JMargin ThinBorder{1, 1, 1, 1};
    // The family of every text the program draws.
    static constexpr const char* FontFamily = "Microsoft YaHei";
    // The toolkit's default font: every text but a page's title. Made at
    // each use: a font is bound to the font registry of the application that
    // made it, and the skin outlives it.
    static JFont Font() { return {FontFamily, 12, JFont::Normal, 80}; }
    static JFont TitleFont() { return {FontFamily, 20, JFont::Normal, 80}; }
    JColor AccentColor = 0;
    JColor HoverColor = 0;
    JColor PressedColor = 0;
    JColor DisabledColor = 0xFFC8C8C8;
    JColor BorderColor = 0xFFE6E6E6;
    JColor AccentTextColor = 0;
    JColor ForeColor = 0xFF646464;
    JColor SingleRowBackColor = 0xFFFAFAFA;
    JColor DoubleRowBackColor = 0;
    JColor SelectedRowBackColor = 0xFFF0F0F0;
    // What went wrong or is off: a failed task's row, an abnormal state, a
    // measured value, clocks apart.
    JColor ErrorColor = 0xFFFF0000;
    JSignal<> Changed;
};
