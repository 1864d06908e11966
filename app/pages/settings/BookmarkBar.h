#pragma once

#include <corekit/JSignal.h>
#include <corekit/JVector.h>
#include <viewkit/JWidget.h>

class JButton;

// The column of bookmarks left of the settings sections: one button per
// section, top to bottom in the sections' order, each jumping to its
// section. A button is named after its section's place among the settings
// sections ("BookMarkButton3" for the channels), which names its text in the
// language files. The bar colours its buttons itself.
class BookmarkBar : public JWidget
{
public:
    static constexpr int BarWidth = 150;

    // One button per section place listed, in that order.
    BookmarkBar(JWidget* parent, const JVector<int>& places);
    ~BookmarkBar() override;

    const JVector<JButton*>& Buttons() const { return mButtons; }
    void OnSkinChanged();

    // The clicked button's row, which is its section's row.
    JSignal<int> BookmarkClicked;

private:
    void OnButtonClicked(JButton* button);

    JVector<JButton*> mButtons;
};
