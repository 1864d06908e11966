/*
 * Helpers that let tests read back files and run outside programs: whole files as bytes, RGBA PAM
 * images into RgbaImage, and a child process whose exit status is waited for. RunProgram passes
 * arguments straight to the program, with standard output sent to a file.
 */
#include "ExternalTools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

JVector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    return JVector<unsigned char>(std::move(bytes));
}

bool ReadPam(const std::string& path, RgbaImage& image)
{
    std::ifstream file(path, std::ios::binary);
    std::string line;
    int depth = 0;
    // The header ends at ENDHDR; keys other than WIDTH, HEIGHT and DEPTH, such as TUPLTYPE, are
    // skipped.
    while (std::getline(file, line) && line != "ENDHDR") {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "WIDTH")
            fields >> image.width;
        else if (key == "HEIGHT")
            fields >> image.height;
        else if (key == "DEPTH")
            fields >> depth;
    }
    // Only four channels are accepted; a 2 x 3 image then needs 2 * 3 * 4 = 24 bytes of pixels
    // after the header.
    if (depth != 4 || image.width <= 0 || image.height <= 0)
        return false;
    image.pixels.resize(size_t(image.width) * image.height * 4);
    file.read(reinterpret_cast<char*>(image.pixels.data()), std::streamsize(image.pixels.size()));
    // A file shorter than the header promises gives false.
    return file.gcount() == std::streamsize(image.pixels.size());
}

int RunProgram(const std::vector<std::string>& arguments, const std::string& outputPath,
               const std::vector<std::string>& environment)
{
    std::vector<char*> variables;
    for (const std::string& entry : environment)
        variables.push_back(const_cast<char*>(entry.c_str()));
    // The extra entries go ahead of the inherited ones, so a lookup that stops at the first match
    // finds the given value.
    for (char** entry = environ; *entry; ++entry)
        variables.push_back(*entry);
    variables.push_back(nullptr);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output replaces outputPath's content; standard error is discarded.
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp searches PATH for argv[0]; the strings behind argv and variables must outlive
    // this call.
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), variables.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return -1;
    int status = 0;
    // A child ended by a signal gives -1, like one that could not start.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
