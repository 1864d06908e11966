// WalkAtlas: where ParlonApp's controls lie, for the walk that drives the
// program from outside. It builds the main window with the program's pages on
// SDL's offscreen driver, as the program does, shows each page in turn and
// prints one line per named widget:
//     at PATH X Y WIDTH HEIGHT
// PATH joins the names of the widget and its ancestors within its window,
// the window's own name first, an unnamed one standing as "#" and its place
// among its parent's children; X and Y count from the window's top-left
// corner. A grid list with a model adds
//     grid PATH HEADER-HEIGHT ROW-HEIGHT COLUMN-WIDTH...
// Windows inside the tree (dialogs a page keeps) start a path of
// their own. Run from the program's folder, where Resources/ lies.
#include <app/device/DeviceManager.h>
#include <app/pages/PageTable.h>
#include <app/shell/MainWindow.h>
#include <app/shell/UI.h>
#include <app/shell/WaitWindow.h>

#include <viewkit/JApplication.h>
#include <viewkit/JGridList.h>
#include <viewkit/JGridListModel.h>
#include <viewkit/JTabControl.h>
#include <viewkit/JTabPage.h>
#include <viewkit/JWindow.h>

#include <corekit/JSignalSlot.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

std::set<std::string> gPrinted;

void Print(const std::string& path, const JWidget* widget, const JWidget* window)
{
    const JPoint at = widget->MapToGlobal({0, 0});
    const JPoint origin = window->MapToGlobal({0, 0});
    const std::string line = "at " + path + " " + std::to_string(at.x - origin.x) + " " +
                             std::to_string(at.y - origin.y) + " " + std::to_string(widget->Width()) + " " +
                             std::to_string(widget->Height());
    if (gPrinted.insert(line).second)
        std::printf("%s\n", line.c_str());
}

void Dump(const JWidget* widget, const std::string& path, const JWidget* window)
{
    int place = -1;
    for (JObject* object : widget->Children()) {
        ++place;
        auto* child = dynamic_cast<JWidget*>(object);
        if (!child)
            continue;
        const std::string name = child->mName.StdString();
        if (dynamic_cast<JWindow*>(child)) {
            const std::string root = name.empty() ? "Window" : name;
            Print(root, child, child);
            Dump(child, root, child);
            continue;
        }
        const std::string childPath = path + "/" + (name.empty() ? "#" + std::to_string(place) : name);
        Print(childPath, child, window);
        if (auto* grid = dynamic_cast<JGridList*>(child); grid && grid->Model()) {
            const JGridListModel* model = grid->Model();
            std::string line = "grid " + childPath + " " + std::to_string(model->ColumnHeaderHeight()) + " " +
                               std::to_string(model->RowHeight());
            for (int column = 0; column < model->ColumnCount(); ++column)
                line += " " + std::to_string(model->ColumnWidth(column));
            if (gPrinted.insert(line).second)
                std::printf("%s\n", line.c_str());
        }
        Dump(child, childPath, window);
    }
}

// Runs the loop for a few ticks, so that layouts asked for are done.
void Settle()
{
    JObject target;
    int ticks = 0;
    std::function<void()> tick;
    tick = [&] {
        if (++ticks >= 5)
            JApplication::PostEvent(&target, new JEvent(JEvent::Quit));
        else
            JSignalSlot::Push(tick);
    };
    JSignalSlot::Push(tick);
    JApplication::Exec(&target);
}

} // namespace

int main()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    JApplication application;
    auto* window = new MainWindow(nullptr, PageTable());
    window->mName = "MainWindow";
    // Device work brings up a wait window of this size; one stands here for it.
    new WaitWindow(window);
    UI::Init();
    window->SetVisible(true);
    Settle();
    JTabControl* tabs = window->Tabs();
    for (int page = 0; page < tabs->Pages().Count(); ++page) {
        tabs->SetSelectedIndex(page);
        Settle();
        Dump(window, "MainWindow", window);
    }
    std::printf("done\n");
    std::fflush(stdout);
    delete window;
    return 0;
}
