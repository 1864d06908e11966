#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

// Keeps each test from leaving its traces to the next when a test program runs
// whole: what a test suite's set-up adds lasts until the suite ends, what a
// test adds until the test ends. Two traces are undone here for every test:
// the process environment (tests call setenv and never undo it) comes back
// exactly as it was, and whatever appeared in the test home is removed, so a
// test starts in an empty home. The home keeps its path: singletons that
// remember a folder inside it stay valid.
class TestIsolation : public testing::EmptyTestEventListener
{
public:
    void OnTestSuiteStart(const testing::TestSuite&) override { Push(); }
    void OnTestStart(const testing::TestInfo&) override { Push(); }
    void OnTestEnd(const testing::TestInfo&) override { Pop(); }
    void OnTestSuiteEnd(const testing::TestSuite&) override { Pop(); }

private:
    struct Snapshot
    {
        std::map<std::string, std::string> Environment;
        std::set<std::string> HomeEntries;
    };

    void Push();
    void Pop();

    std::vector<Snapshot> mSnapshots;
};
