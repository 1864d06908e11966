/*
 * Runs the current test again in a child under strace, logging only syncs and renames with each
 * descriptor shown as its path, and keeps the log's lines. Parse turns each successful call into a
 * Call. ReplacedDurably walks those calls in log order to check that a rename's source was synced
 * before it and the destination folder after it. Synced only looks for a sync of a matching path.
 */
#include "support/SyscallTrace.h"

#include "support/ChildTest.h"
#include "support/TestEnvironment.h"

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>

namespace {

struct Call
{
    // False for fsync and fdatasync, whose paths hold the one synced file; true for renames, whose
    // paths hold the source then the destination.
    bool isRename = false;
    // The file of a sync's descriptor, or a rename's two names.
    std::vector<std::string> paths;
};

// One line of "strace -f -y": "PID name(arguments) = result". Failed calls and
// other lines give nothing.
std::optional<Call> Parse(const std::string& line)
{
    // Captures the path that -y prints in angle brackets after the descriptor, e.g. "12
    // fsync(5</h/a.json>) = 0" gives /h/a.json.
    static const std::regex sync(R"re(^\d+ +f(?:data)?sync\(\d+<(.*)>\))re");
    // renameat's names are relative to their folder descriptors, which -y shows
    // as "6</folder>"; AT_FDCWD and absolute names stand alone.
    static const std::regex rename(
        R"re(^\d+ +rename(?:at2?)?\((?:(?:\d+<([^>]*)>|[^,"]*), )?"([^"]*)", (?:(?:\d+<([^>]*)>|[^,"]*), )?"([^"]*)")re");
    // A result of -1 means the call failed, so it must not count as a sync or a rename.
    if (line.find("= -1") != std::string::npos)
        return std::nullopt;
    auto name = [](const std::ssub_match& folder, const std::string& path) {
        // Joins a name to its folder descriptor's path, e.g. folder /h and name a.tmp give
        // /h/a.tmp; an absolute name, or one with no folder descriptor, is kept as written.
        return !folder.matched || path.starts_with('/') ? path : folder.str() + "/" + path;
    };
    std::smatch match;
    if (std::regex_search(line, match, sync))
        return Call{false, {match[1]}};
    if (std::regex_search(line, match, rename))
        return Call{true, {name(match[1], match[2]), name(match[3], match[4])}};
    return std::nullopt;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string FolderOf(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

} // namespace

SyscallTrace SyscallTrace::OfThisTest()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string log = MakeTestFolder("syscall-trace") + "/" + test->name() + ".log";
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    // LeakSanitizer stops the process with ptrace, which strace already holds.
    const std::string asan = std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0";
    // -f follows the programs the child starts, -y prints descriptors as paths, --seccomp-bpf
    // stops the child only on the traced calls, and -E hands the child ASAN_OPTIONS with leak
    // detection off.
    const int status = RunThisTestInChild({"strace", "-f", "-qq", "-y", "--seccomp-bpf", "-e", "signal=none",
                                           "-e", "trace=fsync,fdatasync,rename,renameat,renameat2", "-o", log,
                                           "-E", "ASAN_OPTIONS=" + asan});
    SyscallTrace trace;
    // Only a zero status counts as passed; the log is read whatever the status, and gives no lines
    // when it cannot be opened.
    trace.mChildPassed = status == 0;
    std::ifstream lines(log);
    for (std::string line; std::getline(lines, line);)
        trace.mLines.push_back(line);
    return trace;
}

testing::AssertionResult SyscallTrace::ReplacedDurably(const std::string& end,
                                                       const std::string& within) const
{
    std::vector<Call> calls;
    for (const std::string& line : mLines) {
        if (auto call = Parse(line))
            calls.push_back(*call);
    }
    // A sync of `path` between the call at `at` and the previous or next
    // rename of the same temporary file (another save).
    auto synced = [&](const std::string& path, size_t at, const std::string& temporary, int step) {
        // Steps away from the rename one call at a time in the direction of step, stopping at
        // either end of the list.
        for (ptrdiff_t i = ptrdiff_t(at) + step; i >= 0 && i < ptrdiff_t(calls.size()); i += step) {
            // Another rename of the same temporary file marks an earlier or later save, so any
            // sync beyond it belongs to that save.
            if (calls[i].isRename && calls[i].paths[0] == temporary)
                return false;
            if (!calls[i].isRename && calls[i].paths[0] == path)
                return true;
        }
        return false;
    };
    int renames = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        // Only renames whose destination ends in end and contains within are checked; an empty
        // within matches every path.
        if (!calls[i].isRename || !EndsWith(calls[i].paths[1], end) ||
            calls[i].paths[1].find(within) == std::string::npos)
            continue;
        ++renames;
        const std::string& from = calls[i].paths[0];
        const std::string& to = calls[i].paths[1];
        // The source must be synced after its previous rename and before this one; the
        // destination's folder must be synced after this rename and before the source's next one.
        if (!synced(from, i, from, -1))
            return testing::AssertionFailure() << from << " was renamed over " << to << " unsynced";
        if (!synced(FolderOf(to), i, from, 1))
            return testing::AssertionFailure()
                   << "the folder of " << to << " was not synced after its rename";
    }
    if (renames > 0)
        return testing::AssertionSuccess();
    // With no matching rename the whole log goes into the message, so the failure shows what was
    // traced.
    std::string record;
    for (const std::string& line : mLines)
        record += "\n  " + line;
    return testing::AssertionFailure() << "no rename to a path ending in " << end << " in:" << record;
}

testing::AssertionResult SyscallTrace::Synced(const std::string& end) const
{
    std::string record;
    for (const std::string& line : mLines) {
        // Renames are skipped, and the first sync whose path ends in end succeeds at once.
        if (auto call = Parse(line); call && !call->isRename && EndsWith(call->paths[0], end))
            return testing::AssertionSuccess();
        record += "\n  " + line;
    }
    return testing::AssertionFailure() << "no sync of a path ending in " << end << " in:" << record;
}
