/*
 * Writes and removes a desktop autostart entry for the program. FilePath puts the entry in an
 * "autostart" folder beside the program's configuration folder. Target prefers a sibling Launcher
 * when the program sits in a "Lib" folder. Install builds the entry from that target, applying
 * Exec quoting first and then value escaping.
 */
#include <app/common/AutostartEntry.h>

#include <corekit/JDirectory.h>
#include <corekit/JFile.h>
#include <corekit/JFilePath.h>
#include <corekit/ReplaceFile.h>

#include <string>

namespace {

const char* const LauncherName = "Launcher";
// Under the working folder, as the program's other images.
const char* const IconFile = "/Resources/Images/AppIcon.png";

// Everything before the last slash, so "/x" and a bare name both give an empty string.
std::string FolderOf(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An empty parent stands for the root, e.g. "prog" gives "/" while "/opt/app/prog" gives
// "/opt/app".
std::string WorkingFolder(const std::string& program)
{
    std::string folder = FolderOf(program);
    return folder.empty() ? std::string("/") : folder;
}

// One argument of an Exec line: always quoted, with the characters that stay
// special inside quotes escaped, and "%" doubled so it is no field code.
std::string QuotedArgument(const std::string& text)
{
    // Example: a$b%c becomes "a\$b%%c", quotes included.
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        else if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return quoted + '"';
}

// The escapes of a desktop entry's string values, applied after the Exec
// quoting above.
std::string EscapedValue(const std::string& text)
{
    // Running after QuotedArgument, this doubles the backslashes that quoting added, so \$ is
    // written to the file as \\$.
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

JString AutostartEntry::FilePath()
{
    // The configuration folder of the program sits directly in the user's one.
    JString config = JFilePath::AppConfigLocation();
    // With no configuration folder, or one without a parent, there is no entry path and callers
    // return false.
    if (config.IsEmpty())
        return JString();
    std::string home = FolderOf(config.StdString());
    if (home.empty())
        return JString();
    // Example: "/home/u/.config/App" gives "/home/u/.config/autostart/ParlonApp.desktop".
    return JString(home + "/autostart/ParlonApp.desktop");
}

JString AutostartEntry::Target(const JString& programPath)
{
    std::string folder = FolderOf(programPath.StdString());
    // Example: "/opt/app/Lib/prog" yields "/opt/app/Launcher" when that file exists; otherwise the
    // program path itself is used.
    if (NameOf(folder) == "Lib") {
        std::string launcher = FolderOf(folder) + "/" + LauncherName;
        if (JFile::Exists(launcher.c_str()))
            return JString(launcher);
    }
    return programPath;
}

bool AutostartEntry::Install(const JString& programPath)
{
    const JString path = FilePath();
    if (path.IsEmpty() || programPath.IsEmpty())
        return false;
    // The autostart folder must exist before the entry file is written into it.
    if (!JDirectory::Create(FolderOf(path.StdString()).c_str(), true))
        return false;
    std::string target = Target(programPath).StdString();
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=ParlonApp\n"
                       "Exec=" +
                       EscapedValue(QuotedArgument(target)) + "\n" +
                       "Path=" + EscapedValue(WorkingFolder(target)) + "\n" +
                       "Icon=" + EscapedValue(WorkingFolder(target) + IconFile) + "\n" + "Terminal=false\n";
    return ReplaceFile(path, text);
}

bool AutostartEntry::Remove()
{
    const JString path = FilePath();
    if (path.IsEmpty())
        return false;
    // A missing entry already counts as removed, so this returns true.
    return !JFile::Exists(path) || JFile::Remove(path);
}
