/*
 * Keeps the box's value, an index or an item text, apart from its selection, which only shows that
 * value. ShowIndex, ShowText and ShowNone set the value, and ShowValue selects its item with
 * mSelecting raised, so the box's own selections are not taken as picks. OnSelectedIndexChanged
 * stores a pick and emits mChosen only when neither a program selection nor a language change is
 * under way. The two connections to the language change bracket it: the direct one raises
 * mLanguageChanging, the queued one lowers it and shows the value again.
 */
#include <app/pages/settings/SettingComboBox.h>

#include <app/common/Language.h>

SettingComboBox::SettingComboBox(JWidget* parent) : JComboBox(parent)
{
    // Recorded so that texts replaced later count as a change in progress in ApplyingTexts.
    mTexts = &Language::Instance()->Texts();
    mSelectedIndexChanged.Connect(this, &SettingComboBox::OnSelectedIndexChanged);
    Language::Instance()->Changed.Connect(this, &SettingComboBox::OnLanguageChanging);
    // Queued: runs after every listener of the change, the applier included.
    Language::Instance()->Changed.Connect(this, &SettingComboBox::OnLanguageChanged, QueuedConnection);
}

SettingComboBox::~SettingComboBox() = default;

void SettingComboBox::ShowIndex(int index)
{
    mIndex = index;
    mByText = false;
    // An index beyond the items keeps mIndex as read, so ChosenIndex still returns it, while mText
    // stays empty.
    mText = index >= 0 && index < Items().Size() ? Items()[index] : JString();
    ShowValue();
}

void SettingComboBox::ShowText(const JTextList& items, const JString& text)
{
    SetItems(items);
    mIndex = items.IndexOf(text);
    mText = text;
    mByText = true;
    ShowValue();
}

void SettingComboBox::ShowItems(const JTextList& items)
{
    SetItems(items);
    ShowValue();
    Repaint();
}

void SettingComboBox::ShowNone()
{
    mIndex = -1;
    mText = JString();
    ShowValue();
}

void SettingComboBox::ClearAll()
{
    ShowNone();
    // Raised so that selection changes fired while the items are removed cannot write into the
    // value just cleared.
    mSelecting = true;
    Clear();
    mSelecting = false;
}

void SettingComboBox::OnSelectedIndexChanged(int index)
{
    // A cleared selection (index below 0) never erases the value.
    if (mSelecting || ApplyingTexts() || index < 0)
        return;
    mIndex = index;
    mText = SelectedText();
    mChosen(index);
}

void SettingComboBox::OnLanguageChanging()
{
    mLanguageChanging = true;
}

void SettingComboBox::OnLanguageChanged()
{
    mLanguageChanging = false;
    ShowValue();
}

int SettingComboBox::ShownIndex() const
{
    // Looked up in the current items each time, so a refill that reorders them still selects the
    // named item.
    if (mByText)
        return mText.IsEmpty() ? -1 : Items().IndexOf(mText);
    return mIndex >= 0 && mIndex < Items().Size() ? mIndex : -1;
}

void SettingComboBox::ShowValue()
{
    // Updated before selecting, so ApplyingTexts turns false once the value has been shown under
    // the new texts.
    mTexts = &Language::Instance()->Texts();
    mSelecting = true;
    SetSelectedIndex(ShownIndex());
    mSelecting = false;
}

bool SettingComboBox::ApplyingTexts() const
{
    // The applier may run before this box hears of the change: new texts
    // that the box has not shown its value under tell the same.
    return mLanguageChanging || &Language::Instance()->Texts() != mTexts;
}
