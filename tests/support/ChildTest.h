#pragma once

#include <string>
#include <vector>

// Runs the test that is running now once more, alone, in a child process, in
// which InChildTest() is true: for what a test cannot do to itself, such as
// replacing its own program file or being traced. `wrapper` goes before the
// program (a tool and its options); `program` is this test program unless
// given. The child's exit status, -1 when it did not exit by itself; its
// output is printed when it fails.
int RunThisTestInChild(const std::vector<std::string>& wrapper = {}, std::string program = {});
bool InChildTest();

// For a test that needs a process of its own: in the test program, runs it in
// a child, expects it to pass and returns true (the test ends there); in the
// child, returns false and the test goes on.
bool RanInChild(const std::vector<std::string>& wrapper = {});
