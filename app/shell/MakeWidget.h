#pragma once

#include <app/shell/Skin.h>

#include <viewkit/JCheckBox.h>
#include <viewkit/JImageButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JWidget.h>

#include <type_traits>

// A control of a form built in code: named for the window texts, placed at
// its rectangle in the parent's coordinates (inclusive), and framed by a
// 1-pixel border on every side unless it is a label or a check box, which
// the forms draw without one.
template <typename Widget> Widget* MakeWidget(JWidget* parent, const char* name, const JRect& rect)
{
    auto* widget = new Widget(parent);
    widget->mName = name;
    widget->SetGeometry(rect);
    if constexpr (!std::is_same_v<Widget, JLabel> && !std::is_same_v<Widget, JCheckBox>)
        widget->SetBorder(Skin::ThinBorder);
    return widget;
}

// A button that shows only its image, placed at its rectangle.
inline JImageButton* MakeImageButton(JWidget* parent, const JRect& rect, const JImage& image)
{
    auto* button = new JImageButton(parent);
    button->SetGeometry(rect);
    button->SetImageNormal(image);
    return button;
}
