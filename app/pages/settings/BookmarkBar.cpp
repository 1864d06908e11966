/*
 * Builds a column of section buttons, each named by its section's place, and reports a click as
 * the button's row. Buttons stack 30 pixels apart from y 20. The bar skips the automatic skin
 * pass, so the buttons' colours are set on each skin change.
 */
#include <app/pages/settings/BookmarkBar.h>

#include <app/shell/Skin.h>

#include <viewkit/JButton.h>

namespace {

constexpr int ButtonHeight = 30;
// Wide enough for the longest section name of every language, right-aligned
// towards the sections.
constexpr int ButtonWidth = 120;

} // namespace

BookmarkBar::BookmarkBar(JWidget* parent, const JVector<int>& places) : JWidget(parent)
{
    mName = "BookmarkBar";
    Skin::SkipAutoApply(this);
    for (int row = 0; row < places.Size(); ++row) {
        auto* button = new JButton(this);
        // Named by place, not by row: places {0, 3} give rows 0 and 1, named "BookMarkButton0" and
        // "BookMarkButton3".
        button->mName = "BookMarkButton" + JString::Format("%d", places[row]);
        const int top = 20 + ButtonHeight * row;
        button->SetGeometry({20, top, 20 + ButtonWidth - 1, top + ButtonHeight - 1});
        button->SetAlign(JAlignRight | JAlignVCenter);
        button->mClicked.Connect(this, &BookmarkBar::OnButtonClicked);
        mButtons.Append(button);
    }
    Skin::Instance()->Changed.Connect(this, &BookmarkBar::OnSkinChanged);
}

BookmarkBar::~BookmarkBar() = default;

void BookmarkBar::OnSkinChanged()
{
    const Skin* skin = Skin::Instance();
    for (JButton* button : mButtons) {
        button->SetForeColor(skin->ForeColor);
        button->SetForeColorHovering(skin->AccentColor);
    }
}

void BookmarkBar::OnButtonClicked(JButton* button)
{
    // IndexOf turns the clicked button back into its row.
    BookmarkClicked(mButtons.IndexOf(button));
}
