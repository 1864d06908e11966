#pragma once

#include <corekit/JSignal.h>
#include <corekit/JString.h>
#include <corekit/JVector.h>

#include <atomic>

// The system's file choosers and its yes/no question. Each call shows the
// dialog and returns the operator's answer, while the GUI loop goes on
// dispatching in a nested loop: windows repaint, workers' signals arrive and
// our windows still take input. The dialog runs on a worker through a
// backend: zenity by default, a scripted stand-in in tests. A system quit
// during the wait closes the dialog, and the call answers as a cancel.
// While a dialog is shown the program's popups keep off it (Showing).
//
// UI thread only, with the application object alive.
class FileDialog
{
public:
    enum class Kind
    {
        SelectFolder,
        OpenFile,
        SaveFile,
        Question,
    };
    enum class Icon
    {
        Question,
        Warning,
    };
    // Patterns are separated by spaces: "*.txt *.log".
    struct Filter
    {
        JString Name;
        JString Patterns;
    };
    struct Request
    {
        Kind Type = Kind::SelectFolder;
        JString Title;
        // The folder to start in (folder, open), the proposed file (save).
        JString Path;
        JVector<Filter> Filters;
        // The question's text and icon.
        JString Text;
        Icon Symbol = Icon::Question;
    };
    // A cancel is not accepted and has no path; a question has no path.
    struct Answer
    {
        bool Accepted = false;
        JString Path;
    };

    class Backend
    {
    public:
        virtual ~Backend() = default;
        // On the dialog's worker. Once cancelled turns true the dialog is to
        // close soon and the answer is ignored.
        virtual Answer Run(const Request& request, const std::atomic<bool>& cancelled) = 0;
    };

    FileDialog() = delete;

    // Each is empty when the operator cancels.
    static JString SelectFolder(const JString& title, const JString& startFolder);
    static JString OpenFile(const JString& title, const JString& startFolder, const JVector<Filter>& filters);
    // The dialog asks before it accepts an existing file.
    static JString SaveFile(const JString& title, const JString& proposedPath,
                            const JVector<Filter>& filters);
    // True for yes.
    static bool AskYesNo(const JString& title, const JString& text, Icon icon);
    static Answer Show(const Request& request);

    // $HOME, else the account's home folder, else "/".
    static JString HomeFolder();
    // The folder, else HomeFolder() when it is empty.
    static JString StartFolder(const JString& folder);

    // Null restores zenity. Not owned; must outlive every dialog it runs.
    static void SetBackend(Backend* backend);

    // Whether one of these dialogs is shown now; the signal says when that
    // changes, with the new value.
    static bool Showing();
    static JSignal<bool>& ShowingChanged();
};
