/*
 * Builds the zenity command line for a dialog request and runs zenity as a child process with no
 * shell, reading its answer from a pipe on its standard output. Run spawns the child, closes its
 * own write end, and hands the read end to Collect, which polls it every CancelPollMs and kills
 * the child once the cancel flag is set. A failed pipe or spawn, any exit status but 0, a kill or
 * empty output gives a default Answer; a Question is answered yes by exit status alone.
 */
#include <app/shell/ZenityDialog.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// How often a waiting dialog looks at its cancel flag.
constexpr int CancelPollMs = 50;

// Ends the path with '/' so that it names a folder to open in; an empty path becomes "/".
std::string InFolder(const JString& folder)
{
    std::string path = folder.StdString();
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

void AddFilters(std::vector<std::string>& arguments, const JVector<FileDialog::Filter>& filters)
{
    for (const FileDialog::Filter& filter : filters) {
        // zenity splits the name from the patterns at the first '|'.
        std::string name = filter.Name.StdString();
        // A name such as "A|B" becomes "AB", so the only '|' zenity sees is the separator added
        // below.
        std::erase(name, '|');
        arguments.push_back("--file-filter=" + name + " | " + filter.Patterns.StdString());
    }
}

// Reads the child's output until it ends, killing it once cancelled turns
// true; the exit status, or -1 when it did not exit by itself.
int Collect(pid_t pid, int output, std::string& text, const std::atomic<bool>& cancelled)
{
    bool killed = false;
    for (;;) {
        // Whatever it still had to say is not wanted.
        if (cancelled) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        pollfd ready{output, POLLIN, 0};
        int count = poll(&ready, 1, CancelPollMs);
        // A poll timeout (0) or an EINTR goes round again, so the cancel flag is looked at again;
        // any other poll error ends the reading, and the child is still reaped below.
        if (count < 0 && errno != EINTR)
            break;
        if (count <= 0)
            continue;
        char buffer[4096];
        ssize_t got = read(output, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // A read of 0 is end of file: the child closed its output, usually by exiting.
        if (got <= 0)
            break;
        text.append(buffer, size_t(got));
    }
    int status = 0;
    // Retried on EINTR so that the child, killed or not, is always reaped.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // A killed child answers -1 even if it had exited just before the signal.
    return !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

std::vector<std::string> ZenityDialog::Arguments(const FileDialog::Request& request)
{
    std::vector<std::string> arguments = {"zenity"};
    switch (request.Type) {
    case FileDialog::Kind::SelectFolder:
        arguments.insert(arguments.end(), {"--file-selection", "--directory"});
        arguments.push_back("--filename=" + InFolder(request.Path));
        break;
    case FileDialog::Kind::OpenFile:
        arguments.push_back("--file-selection");
        arguments.push_back("--filename=" + InFolder(request.Path));
        AddFilters(arguments, request.Filters);
        break;
    case FileDialog::Kind::SaveFile:
        arguments.insert(arguments.end(), {"--file-selection", "--save", "--confirm-overwrite"});
        // Unlike the two cases above, the path is passed as it is, so a file name in it is
        // preselected.
        arguments.push_back("--filename=" + request.Path.StdString());
        AddFilters(arguments, request.Filters);
        break;
    case FileDialog::Kind::Question:
        // The text is shown as it is, never read as markup.
        arguments.insert(arguments.end(), {"--question", "--no-markup"});
        arguments.push_back("--text=" + request.Text.StdString());
        arguments.push_back(request.Symbol == FileDialog::Icon::Warning ? "--icon-name=dialog-warning"
                                                                        : "--icon-name=dialog-question");
        break;
    }
    arguments.push_back("--title=" + request.Title.StdString());
    return arguments;
}

FileDialog::Answer ZenityDialog::Run(const FileDialog::Request& request, const std::atomic<bool>& cancelled)
{
    std::vector<std::string> arguments = Arguments(request);
    std::vector<char*> argv;
    // argv points into the strings of arguments, which must outlive the spawn.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    // Both ends are close-on-exec; the dup2 below gives the child's standard output a copy without
    // that flag.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    // GTK's warnings are not ours to show.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Closes every descriptor above standard error in the child, including both original pipe
    // ends.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without this close the parent would hold a write end open and Collect would never see end of
    // file.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return {};
    }
    std::string output;
    const int status = Collect(pid, pipeEnds[0], output, cancelled);
    close(pipeEnds[0]);
    // Covers zenity's exit 1 for Cancel or No, and the -1 Collect gives for a kill.
    if (status != 0)
        return {};
    if (request.Type == FileDialog::Kind::Question)
        return {true, {}};
    // Drops one trailing newline: "/tmp/a.wav\n" becomes "/tmp/a.wav".
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    if (output.empty())
        return {};
    return {true, JString(std::move(output))};
}
