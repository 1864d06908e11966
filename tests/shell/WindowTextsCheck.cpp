/*
 * Runs two checks over a window's widget tree, each returning problem lines. CheckWindowTexts
 * walks the dictionary alongside the tree: it resolves each member to a child widget and tests the
 * kind of its value, then walks the tree for named labels left empty. CheckTextsFit visits every
 * widget and measures each text it shows with that widget's font. It scales both the text and its
 * room the way painting does, then compares them. Check boxes, combo boxes, menus and grids each
 * compute their room differently.
 */
#include "shell/WindowTextsCheck.h"

#include <viewkit/JCheckBox.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JFontMetrics.h>
#include <viewkit/JGridList.h>
#include <viewkit/JGridListModel.h>
#include <viewkit/JImageButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JMenu.h>
#include <viewkit/JScrollContainer.h>
#include <viewkit/JWindow.h>

#include <cmath>

namespace {

using json = nlohmann::json;

const JWidget* NamesFrom(const JWidget* widget)
{
    auto* scroll = dynamic_cast<const JScrollContainer*>(widget);
    return scroll && scroll->ScrollableContent() ? scroll->ScrollableContent() : widget;
}

// Empty when the value suits the widget: a string needs a label (check boxes pass as labels) or a
// window, and an array needs a combo box, a menu or a grid list with a model; a number or boolean
// is always a problem.
std::string KindProblem(const JWidget* widget, const json& value)
{
    if (value.is_string()) {
        if (!dynamic_cast<const JLabel*>(widget) && !dynamic_cast<const JWindow*>(widget))
            return "a text for a widget that shows none";
        return {};
    }
    if (!value.is_array())
        return "neither a text, a list nor a dictionary";
    if (dynamic_cast<const JComboBox*>(widget) || dynamic_cast<const JMenu*>(widget))
        return {};
    if (auto* grid = dynamic_cast<const JGridList*>(widget))
        return grid->Model() != nullptr ? std::string() : "headers for a grid list without a model";
    return "a list for a widget that takes none";
}

void CheckDictionary(const JWidget* widget, const json& dictionary, const std::string& path,
                     std::vector<std::string>& problems)
{
    for (auto& [name, value] : dictionary.items()) {
        std::string where = path + "." + name;
        // "Text" describes the widget itself rather than a child, so it is checked against this
        // widget and never looked up as a name.
        if (name == "Text") {
            if (std::string problem = KindProblem(widget, value); !problem.empty())
                problems.push_back(where + ": " + problem);
            continue;
        }
        JObject* child = NamesFrom(widget)->FindChild(JString(name));
        if (child == nullptr || !child->IsWidget()) {
            problems.push_back(where + ": names no widget");
            continue;
        }
        auto* childWidget = static_cast<const JWidget*>(child);
        // A nested object describes the child's own members; any other value is that child's text
        // or list.
        if (value.is_object()) {
            CheckDictionary(childWidget, value, where, problems);
        } else if (std::string problem = KindProblem(childWidget, value); !problem.empty()) {
            problems.push_back(where + ": " + problem);
        }
    }
}

void CheckLabels(const JWidget* widget, const std::string& path, const std::set<std::string>& setByCode,
                 std::vector<std::string>& problems)
{
    for (JObject* child : widget->Children()) {
        if (!child->IsWidget())
            continue;
        auto* childWidget = static_cast<const JWidget*>(child);
        // Unnamed widgets add nothing to the path, so a named label under an unnamed box is
        // reported as if it sat directly under the nearest named ancestor.
        std::string childPath = child->mName.IsEmpty() ? path : path + "/" + child->mName.StdString();
        auto* label = dynamic_cast<const JLabel*>(childWidget);
        // The window name is cut off before looking in setByCode, so for "Main/Box/Title" the key
        // is "Box/Title"; image buttons are exempt because they show pictures.
        if (label && !child->mName.IsEmpty() && !dynamic_cast<const JImageButton*>(label) &&
            label->Text().IsEmpty() && !setByCode.contains(childPath.substr(childPath.find('/') + 1)))
            problems.push_back(childPath + ": a named label left without text");
        CheckLabels(childWidget, childPath, setByCode, problems);
    }
}

} // namespace

std::vector<std::string> CheckWindowTexts(JWindow* window, const json& dictionary,
                                          const std::set<std::string>& setByCode)
{
    std::vector<std::string> problems;
    std::string name = window->mName.StdString();
    if (!dictionary.is_object()) {
        problems.push_back(name + ": no dictionary");
        return problems;
    }
    CheckDictionary(window, dictionary, name, problems);
    CheckLabels(window, name, setByCode, problems);
    return problems;
}

namespace {

using Problems = std::vector<std::string>;

// A check box draws its 16-pixel square, then its text 5 pixels further.
constexpr int CheckBoxTextOffset = 16 + 5;
// Room left between the end of a text and the next widget on its right.
constexpr int NeighbourGap = 4;
// A combo box draws its text from 10 pixels in and its arrow 19 pixels
// before its right border.
constexpr int ComboBoxTextRoom = 10 + 19 + NeighbourGap;

// What the painter makes of a width: a text is magnified by the scale, a
// box's size is rounded on its own.
bool FitsAtScale(int textWidth, int room, double scale)
{
    // Example: a 101-pixel text in a 100-pixel room at scale 1.5 needs ceil(151.5) = 152 but gets
    // lround(150) = 150, so it fails; a 100-pixel text in 100 at scale 1.25 gives 125 against 125
    // and fits.
    return std::ceil(textWidth * scale) <= double(std::lround(room * scale));
}

int TextWidth(const JFont& font, const JString& text)
{
    return JFontMetrics(font).BoundingRect(text, true).Width();
}

void Measure(const JFont& font, const JString& text, int room, double scale, const std::string& where,
             Problems& problems)
{
    if (text.IsEmpty())
        return;
    // The width and room are reported unscaled, so a problem line shows the figures at scale 1
    // even when the failure appears only at the given scale.
    const int width = TextWidth(font, text);
    if (!FitsAtScale(width, room, scale))
        problems.push_back(where + ": \"" + text.StdString() + "\" needs " + std::to_string(width) + ", has " +
                           std::to_string(room));
}

std::string VariantText(const JVariant& value)
{
    // Only string variants yield text. Any other type, or a null string, gives an empty text,
    // which Measure then skips.
    if (value.GetType() != JVariant::String && value.GetType() != JVariant::SafeString)
        return {};
    return value.GetString() != nullptr ? value.GetString() : "";
}

std::string PathOf(const std::string& parentPath, const JObject* child)
{
    // An unnamed widget appears as "*", so every level of the tree keeps a segment, unlike the
    // paths CheckLabels builds.
    return parentPath + "/" + (child->mName.IsEmpty() ? std::string("*") : child->mName.StdString());
}

// A left-aligned text must also end clear of a shown sibling that starts on
// its right and shares its rows, which a box wider than its room would hide.
void CheckNeighbours(const JLabel* label, int textLeft, const std::string& parentPath, const std::string& path,
                     Problems& problems)
{
    const JWidget* parent = label->ParentWidget();
    if (label->Text().IsEmpty() || parent == nullptr)
        return;
    const JRect& own = label->Geometry();
    const int textEnd = own.left + textLeft + TextWidth(label->Font(), label->Text());
    for (const JObject* object : parent->Children()) {
        if (object == label || !object->IsWidget())
            continue;
        auto* sibling = static_cast<const JWidget*>(object);
        const JRect& box = sibling->Geometry();
        // Hidden siblings are ignored, and so are siblings lying wholly above or below the label's
        // rows.
        if (!sibling->Visible(false) || box.bottom < own.top || box.top > own.bottom)
            continue;
        // Example: a label at left 10 whose 50-pixel text starts 2 pixels in ends at 62; a sibling
        // starting at 64 lies before 62 plus the 4-pixel gap and is reported, while one at 66 is
        // clear.
        if (box.left > own.left && box.left < textEnd + NeighbourGap)
            problems.push_back(path + ": \"" + label->Text().StdString() + "\" runs into " +
                               PathOf(parentPath, sibling));
    }
}

void MeasureWidget(JWidget* widget, const std::string& parentPath, const std::string& path, double scale,
                   Problems& problems)
{
    // The check box branch must come first. A check box is also a label here, and the label branch
    // would give its text the whole inner width and ignore the square.
    if (auto* check = dynamic_cast<JCheckBox*>(widget)) {
        const JRect inner = check->InnerRect();
        Measure(check->Font(), check->Text(), inner.Width() - CheckBoxTextOffset, scale, path, problems);
        // A check box's text starts right of its square whatever the alignment, so its neighbours
        // are checked without the alignment test labels get.
        CheckNeighbours(check, inner.left + CheckBoxTextOffset, parentPath, path, problems);
    } else if (auto* label = dynamic_cast<JLabel*>(widget)) {
        const JRect inner = label->InnerRect();
        Measure(label->Font(), label->Text(), inner.Width(), scale, path, problems);
        // Only texts whose horizontal alignment bits read as left are checked against their
        // neighbours.
        if ((label->Align() & JAlignHCenter) == JAlignLeft)
            CheckNeighbours(label, inner.left, parentPath, path, problems);
    } else if (auto* combo = dynamic_cast<JComboBox*>(widget)) {
        // Example: a combo box 200 pixels wide with a 1-pixel right border leaves 200 - 1 - 33 =
        // 166 pixels for every item.
        const int room = combo->Width() - combo->Border().right - ComboBoxTextRoom;
        for (const JString& item : combo->Items())
            Measure(combo->Font(), item, room, scale, path + "[" + item.StdString() + "]", problems);
    } else if (auto* menu = dynamic_cast<JMenu*>(widget)) {
        // A menu is sized when it opens. A row's highlight spans the menu
        // less 5 pixels on each side; its text starts 5 pixels after the left
        // padding and must end 5 pixels before the highlight does.
        menu->Show({0, 0});
        // The 15 is the three 5-pixel margins above: the highlight's inset, the text's start and
        // the gap before the highlight ends.
        const int room = menu->Width() - menu->Padding().left - 15;
        for (const JMenuItem* item : menu->Items())
            if (item->mVisible)
                Measure(menu->Font(), item->mText, room, scale, path + "[" + item->mText.StdString() + "]",
                        problems);
        menu->SetVisible(false);
    } else if (auto* grid = dynamic_cast<JGridList*>(widget); grid && grid->Model()) {
        JGridListModel* model = grid->Model();
        // The model stays locked while every header and cell is read and is unlocked once, after
        // the last column.
        model->Lock();
        // The headers as the grid shows them before it is scrolled: each
        // centred in its column, and whole within the grid's borders.
        const int shown = grid->InnerRect().Width();
        int left = 0;
        for (int column = 0; column < model->ColumnCount(); ++column) {
            const int room = model->ColumnWidth(column);
            const std::string where = path + "#" + std::to_string(column);
            const JString header(VariantText(model->ColumnHeaderData(column)));
            Measure(grid->Font(), header, room, scale, where, problems);
            // A centred header ends half its column's surplus past the column's start. Example:
            // with columns of 80 and 120 in a grid showing 180, a 100-pixel header in the second
            // column ends at 80 + (120 + 100) / 2 = 190, past 180.
            const int headerEnd = left + (room + TextWidth(grid->Font(), header)) / 2;
            if (!header.IsEmpty() && headerEnd > shown)
                problems.push_back(where + ": \"" + header.StdString() + "\" ends at " +
                                   std::to_string(headerEnd) + ", past the grid's " + std::to_string(shown));
            left += room;
            for (int row = 0; row < model->RowCount(); ++row)
                Measure(grid->Font(), JString(VariantText(model->RowData(row, column))), room, scale,
                        where + " row " + std::to_string(row), problems);
        }
        model->Unlock();
    }
}

void CheckFit(JWidget* widget, const std::string& path, double scale, Problems& problems)
{
    for (JObject* child : JVector<JObject*>(widget->Children())) {
        if (!child->IsWidget())
            continue;
        auto* childWidget = static_cast<JWidget*>(child);
        std::string childPath = PathOf(path, child);
        // Each widget is measured before its children, so problem lines come in tree order,
        // parents first.
        MeasureWidget(childWidget, path, childPath, scale, problems);
        CheckFit(childWidget, childPath, scale, problems);
    }
}

} // namespace

std::vector<std::string> CheckTextsFit(JWidget* window, double scale)
{
    Problems problems;
    // The window itself is not measured, only its descendants, whose paths start with the window's
    // name.
    CheckFit(window, window->mName.StdString(), scale, problems);
    return problems;
}
