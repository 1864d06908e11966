/*
 * Reads files and runs jq for the device tests, and drops one trailing newline from the text so it
 * compares directly with expected strings. RunJqCompactSorted spawns jq with its stdout on a pipe,
 * reads the pipe to end of file, then reaps the child and reports a test failure when the spawn or
 * the exit status fails.
 */
#include "JsonFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

static std::string WithoutFinalLineBreak(std::string text)
{
    // Only a single final '\n' is removed, so a "\r\n" ending keeps its '\r'.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::string ReadTextFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return WithoutFinalLineBreak(std::string(std::istreambuf_iterator<char>(file), {}));
}

std::string RunJqCompactSorted(const std::string& path)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    // A mutable copy is needed because posix_spawnp takes non-const char* arguments.
    std::string file = path;
    char jq[] = "jq", options[] = "-cS", filter[] = ".";
    char* arguments[] = {jq, options, filter, file.data(), nullptr};
    pid_t child = 0;
    int spawned = posix_spawnp(&child, "jq", &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so that read sees end of file once jq exits; otherwise the
    // loop would block.
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    ssize_t count = 0;
    // After a failed spawn there is no child, so the pipe is not read and nothing is awaited.
    while (spawned == 0 && (count = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, size_t(count));
    close(pipeEnds[0]);
    int status = 0;
    if (spawned == 0)
        waitpid(child, &status, 0);
    EXPECT_TRUE(spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "jq failed on " << path;
    return WithoutFinalLineBreak(output);
}
