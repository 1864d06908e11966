/*
 * Holds the program-wide colours in one Skin object and pushes them onto widgets.
 * SetBackgroundColor derives the hover, pressed and text colours from one accent, recolours the
 * white images and emits Changed. Subscribers then call Apply, which walks a widget tree
 * depth-first and hands each unmarked widget to ApplyToWidget. There the first widget kind that
 * matches picks the set of colours.
 */
#include <app/shell/Resources.h>
#include <app/shell/Skin.h>

#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JFieldEditor.h>
#include <viewkit/JGridList.h>
#include <viewkit/JItemList.h>
#include <viewkit/JMenu.h>
#include <viewkit/JProgressBar.h>
#include <viewkit/JScrollBar.h>
#include <viewkit/JTextBox.h>
#include <viewkit/JTrackBar.h>
#include <viewkit/JWindow.h>

namespace {

constexpr JColor White = 0xFFFFFFFF;
constexpr JColor Grey = 0xFF646464;
// Above this luma the accent is light enough for grey text on it.
constexpr double LightAccent = 0.7;
// Any nonzero mark stops Apply, not only this value.
constexpr uint64_t SkipMark = 1;

JColor WithAlpha(JColor color, uint8_t alpha)
{
    return JColor(color.Red(), color.Green(), color.Blue(), alpha);
}

// Null when the widget is of another kind, which lets the else-if chain go on to the next kind.
template <typename Kind> Kind* As(JWidget* widget)
{
    return dynamic_cast<Kind*>(widget);
}

} // namespace

Skin* Skin::Instance()
{
    // Built on the first call and kept until the program exits.
    static Skin instance;
    return &instance;
}

Skin::Skin() = default;

void Skin::SetBackgroundColor(JColor color)
{
    AccentColor = color;
    // Hover keeps the accent's colour at alpha 200 and pressed at 100, out of 255.
    HoverColor = WithAlpha(color, 200);
    PressedColor = WithAlpha(color, 100);
    // Pure yellow, 255,255,0, gives about 0.886, above 0.7, so its text is grey; pure blue gives
    // 0.114 and white text.
    double luma = (color.Red() * 0.299 + color.Green() * 0.587 + color.Blue() * 0.114) / 255;
    AccentTextColor = luma > LightAccent ? Grey : White;
    // In place: once tinted they hold no white, so they keep the first accent.
    for (JImage* image : {&Resources::TrackBarButton, &Resources::PlayBackIcon, &Resources::MonitoringIcon})
        image->ReplaceColor(White, AccentColor, true);
    // Emitted after the images are tinted, so widgets that reapply on it pick up both.
    Changed();
}

void Skin::SkipAutoApply(JWidget* widget)
{
    // A marked widget and every widget under it are left alone by Apply.
    widget->mMark = SkipMark;
}

void Skin::Apply(JWidget* widget) const
{
    // Returning here also skips the widget's children.
    if (widget->mMark != 0)
        return;
    ApplyToWidget(widget);
    for (JObject* child : widget->Children()) {
        // Only children that are widgets are walked; other objects in the child list are skipped.
        if (child->IsWidget())
            Apply(static_cast<JWidget*>(child));
    }
}

void Skin::ApplyToWidget(JWidget* widget) const
{
    if (widget == nullptr)
        return;
    // Order matters: a widget that matches an earlier kind never reaches a later branch.
    if (auto* button = As<JButton>(widget)) {
        button->SetForeColor(ForeColor);
        button->SetBorderColor(BorderColor);
        button->SetForeColorDisabled(DisabledColor);
        button->SetForeColorHovering(AccentColor);
        button->SetBorderColorHovering(AccentColor);
    } else if (auto* checkBox = As<JCheckBox>(widget)) {
        checkBox->SetForeColor(ForeColor);
        checkBox->SetCheckIndicatorColorNormal(AccentColor);
        checkBox->SetCheckIndicatorColorDisabled(DisabledColor);
        checkBox->SetBoxBackColorDisabled(BorderColor);
        checkBox->SetBoxBorderColorNormal(DisabledColor);
        checkBox->SetBoxBorderColorDisabled(DisabledColor);
        checkBox->SetBoxBorderColorHovering(AccentColor);
    } else if (auto* comboBox = As<JComboBox>(widget)) {
        comboBox->SetForeColor(ForeColor);
        comboBox->SetBorderColor(BorderColor);
        comboBox->SetBorderColorHovering(AccentColor);
        comboBox->SetDropDownArrowColorNormal(AccentColor);
        comboBox->SetItemBackColorHovering(AccentColor);
        comboBox->SetItemForeColorHovering(AccentTextColor);
    } else if (auto* textBox = As<JTextBox>(widget)) {
        textBox->SetForeColor(ForeColor);
        textBox->SetForeColorDisabled(DisabledColor);
        textBox->SetBorderColor(BorderColor);
        textBox->SetSelectedTextBackColor(AccentColor);
        textBox->SetSelectedTextForeColor(AccentTextColor);
        textBox->SetBorderColorHovering(AccentColor);
    } else if (auto* progressBar = As<JProgressBar>(widget)) {
        progressBar->SetBackColor(BorderColor);
        progressBar->SetForeColor(AccentColor);
    } else if (auto* trackBar = As<JTrackBar>(widget)) {
        trackBar->SetMainLineBackColor(BorderColor);
        trackBar->SetMainLineFillColor1(AccentColor);
        trackBar->SetMainLineFillColor2(ForeColor);
        trackBar->SetButtonColor(AccentColor);
        // The tinted image, so the knob follows the accent of the first SetBackgroundColor.
        trackBar->SetButtonImage(Resources::TrackBarButton);
    } else if (auto* editor = As<JFieldEditor>(widget)) {
        // The date-time and the time-range editor alike.
        editor->SetForeColor(ForeColor);
        editor->SetBorderColor(BorderColor);
        editor->SetButtonColorNormal(AccentColor);
        editor->SetButtonColorDisable(DisabledColor);
        editor->SetSelectedItemBackColor(AccentColor);
        editor->SetSelectedItemForeColor(AccentTextColor);
    } else if (auto* itemList = As<JItemList>(widget)) {
        itemList->SetForeColor(ForeColor);
        itemList->SetBorderColor(BorderColor);
    } else if (auto* gridList = As<JGridList>(widget)) {
        // Only grid lists get the skin's font here.
        gridList->SetFont(Font());
        gridList->SetForeColor(ForeColor);
        gridList->SetBorderColor(BorderColor);
        gridList->SetCheckIndicatorColor(AccentColor);
    } else if (auto* scrollBar = As<JScrollBar>(widget)) {
        scrollBar->SetSliderColor(BorderColor);
        scrollBar->SetSliderColorHover(AccentColor);
    } else if (auto* menu = As<JMenu>(widget)) {
        menu->SetForeColor(ForeColor);
        // The edge drawn where the platform draws no shadow, as a drop-down
        // list has.
        menu->SetBorderColor(BorderColor);
        menu->SetItemBackColorHovering(AccentColor);
        menu->SetItemForeColorHovering(AccentTextColor);
        menu->SetItemForeColorDisabled(DisabledColor);
    } else if (auto* window = As<JWindow>(widget)) {
        // Windows take the accent for the caption and the accent-text colour for their text, so
        // the caption text stays readable.
        window->SetCaptionColor(AccentColor);
        window->SetForeColor(AccentTextColor);
    } else if (As<JLabel>(widget)) {
        // A label only gets its text colour.
        widget->SetForeColor(ForeColor);
    }
}
