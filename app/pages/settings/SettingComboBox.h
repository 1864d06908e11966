#pragma once

#include <viewkit/JComboBox.h>

// A combo box that stands for one value: of a device record on a settings
// page (an item index, or the text of an item: a play-back file name), or
// the record page's query target.
//
// The box shows the value when it can. A value it cannot show (an index
// beyond its items, a name missing from them) selects nothing, and the box
// gives that value back as it was read until the operator picks an item, so
// that a save never replaces it by another device's selection or by nothing.
//
// NOTE: a language change refills a named combo box and selects its first
// item. The box ignores selections made while the new texts are being
// applied and, once the change is through (a queued call, after every
// listener of the change has run, in whatever order), shows its own value
// again: a refill is not the operator's choice.
class SettingComboBox : public JComboBox
{
public:
    explicit SettingComboBox(JWidget* parent);
    ~SettingComboBox() override;

    // An index read from the device.
    void ShowIndex(int index);
    // The items, and the item equal to the text read from the device. Boxes
    // given one list share it.
    void ShowText(const JTextList& items, const JString& text);
    // Other items, the value kept: a page's own list in a new language.
    void ShowItems(const JTextList& items);
    // No value: nothing selected; the items stay.
    void ShowNone();
    // No value and no items.
    void ClearAll();

    // The operator's pick, else the value as read; -1 and "" for none.
    int ChosenIndex() const { return mIndex; }
    const JString& ChosenText() const { return mText; }

    // The operator's pick: a selection that neither the program nor a
    // language change made.
    JSignal<int> mChosen;

    void OnSelectedIndexChanged(int index);
    void OnLanguageChanging();
    void OnLanguageChanged();

private:
    // The item that shows the value, -1 for none.
    int ShownIndex() const;
    void ShowValue();
    bool ApplyingTexts() const;

    int mIndex = -1;
    JString mText;
    // The value is the text (a file name), not the index.
    bool mByText = false;
    bool mSelecting = false;
    bool mLanguageChanging = false;
    // The language texts in force when the box last showed its value.
    const void* mTexts = nullptr;
};
