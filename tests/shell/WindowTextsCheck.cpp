#include "shell/WindowTextsCheck.h"

#include <viewkit/JComboBox.h>
#include <viewkit/JGridList.h>
#include <viewkit/JImageButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JMenu.h>
#include <viewkit/JScrollContainer.h>
#include <viewkit/JWindow.h>

namespace {

using json = nlohmann::json;

const JWidget* NamesFrom(const JWidget* widget)
{
    auto* scroll = dynamic_cast<const JScrollContainer*>(widget);
    return scroll && scroll->ScrollableContent() ? scroll->ScrollableContent() : widget;
}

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
        std::string childPath = child->mName.IsEmpty() ? path : path + "/" + child->mName.StdString();
        auto* label = dynamic_cast<const JLabel*>(childWidget);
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
