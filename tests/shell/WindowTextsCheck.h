#pragma once

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

class JWidget;
class JWindow;

// What a window's dictionary and its widget tree must agree on, after the
// dictionary has been applied:
// - every member names a widget, by the rules the language applier follows
//   (direct children; a scroll container's content's children), and its
//   value is of a kind that widget takes;
// - every named label, button or check box shows a text, unless its path
//   (the object names from the window down, joined by "/") is in setByCode,
//   the texts the window's code sets from data. Image buttons show pictures.
// Returns one line per problem, each starting with the window's name and
// the member's or widget's path.
std::vector<std::string> CheckWindowTexts(JWindow* window, const nlohmann::json& dictionary,
                                          const std::set<std::string>& setByCode);

// Every text a window shows, measured against the box it is drawn in, at the
// scale the window is drawn at: a label's or button's within its inner
// rectangle (tabs and bookmarks are buttons), a check box's right of its
// box, a combo box's items left of its arrow, a menu item's within the
// menu's text column when the menu opens, a grid's headers and the cells of
// the rows its model holds within their column, and each header whole within
// the grid as it shows before it is scrolled. A left-aligned text must
// also end clear of the next sibling on its right. Returns one line per
// text that does not fit, with the widget's path, the text, its width and
// its room.
std::vector<std::string> CheckTextsFit(JWidget* window, double scale);
