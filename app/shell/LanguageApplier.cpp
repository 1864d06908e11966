/*
 * Looks up the dictionary named after a window in the language's texts and walks it member by
 * member. A member whose value is an object recurses into the child of that name, and any other
 * value is applied as text by SetText. SetText picks what to set by the widget's runtime type, and
 * the helpers here write a text or a list into labels, combo boxes, grid headers and menus. Values
 * that are not strings are skipped before TextOf reads them.
 */
#include <app/common/Language.h>
#include <app/shell/LanguageApplier.h>

#include <viewkit/JComboBox.h>
#include <viewkit/JGridList.h>
#include <viewkit/JGridListModel.h>
#include <viewkit/JLabel.h>
#include <viewkit/JMenu.h>
#include <viewkit/JMenuItem.h>
#include <viewkit/JScrollContainer.h>
#include <viewkit/JWindow.h>

#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

JString TextOf(const json& value)
{
    // get_ref throws on a value that is not a string, so every caller checks is_string first.
    return JString(value.get_ref<const std::string&>());
}

// The widget whose children a dictionary names: a scroll container's are
// those of its content.
const JWidget* NamesFrom(const JWidget* widget)
{
    if (auto* scroll = dynamic_cast<const JScrollContainer*>(widget); scroll && scroll->ScrollableContent())
        return scroll->ScrollableContent();
    return widget;
}

void SetItems(JComboBox* comboBox, const json& list)
{
    // The old items go first, so the list replaces them; entries that are not strings add nothing.
    comboBox->Clear();
    for (const json& item : list) {
        if (item.is_string())
            comboBox->AddItem(TextOf(item));
    }
    if (comboBox->SelectedIndex() < 0)
        comboBox->SetSelectedIndex(0);
}

void SetHeaders(JGridListModel* model, const json& list)
{
    // The column advances for every entry, so a non-string keeps its column's header and later
    // ones stay aligned: ["A", null, "C"] sets columns 0 and 2.
    int column = 0;
    for (const json& header : list) {
        // The language's tables are never freed, so the variant's text stays.
        if (header.is_string())
            model->SetColumnHeaderData(column, JVariant(header.get_ref<const std::string&>().c_str()));
        ++column;
    }
}

void SetItems(JMenu* menu, const json& list)
{
    const JVector<JMenuItem*>& items = menu->Items();
    // Texts pair with items by position up to the shorter of the two, so extra texts or extra
    // items are left as they are.
    for (size_t index = 0; index < list.size() && index < size_t(items.Size()); ++index) {
        if (list[index].is_string())
            items[int(index)]->mText = TextOf(list[index]);
    }
}

} // namespace

void LanguageApplier::Apply(JWindow* window)
{
    Apply(window, *Language::Instance());
}

void LanguageApplier::Apply(JWindow* window, const Language& language)
{
    const json& texts = language.Texts();
    // Texts that are not an object have no window dictionaries, so nothing changes.
    if (!texts.is_object())
        return;
    auto dictionary = texts.find(window->mName.StdString());
    if (dictionary != texts.end())
        ApplyToWidget(window, *dictionary);
}

void LanguageApplier::ApplyToWidget(JWidget* widget, const json& dictionary)
{
    if (!dictionary.is_object())
        return;
    // Members come in ascending byte order of their names.
    for (auto& [name, value] : dictionary.items()) {
        // "Text" names the widget itself, not a child, so it never goes to FindChild.
        if (name == "Text") {
            SetText(widget, value);
            continue;
        }
        JObject* child = NamesFrom(widget)->FindChild(JString(name));
        // A name with no child, or a child that is not a widget, is skipped so the rest of the
        // dictionary still applies.
        if (child == nullptr || !child->IsWidget())
            continue;
        if (value.is_object())
            ApplyToWidget(static_cast<JWidget*>(child), value);
        else
            SetText(static_cast<JWidget*>(child), value);
    }
}

void LanguageApplier::SetText(JWidget* widget, const json& value)
{
    if (value.is_string()) {
        if (auto* label = dynamic_cast<JLabel*>(widget))
            label->SetText(TextOf(value));
        else if (auto* window = dynamic_cast<JWindow*>(widget))
            window->SetTitle(TextOf(value));
    } else if (value.is_array()) {
        if (auto* comboBox = dynamic_cast<JComboBox*>(widget)) {
            SetItems(comboBox, value);
        } else if (auto* grid = dynamic_cast<JGridList*>(widget)) {
            if (grid->Model() != nullptr) {
                SetHeaders(grid->Model(), value);
                grid->Repaint();
            }
        } else if (auto* menu = dynamic_cast<JMenu*>(widget)) {
            SetItems(menu, value);
        }
    }
}
