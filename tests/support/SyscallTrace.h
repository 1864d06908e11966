#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The syncs and renames of one test, recorded by strace while the test runs
// once more in a child process (support/ChildTest.h). The test does its work
// in the child and checks the record in the parent:
//
//   if (!InChildTest()) {
//       SyscallTrace trace = SyscallTrace::OfThisTest();
//       ASSERT_TRUE(trace.ChildPassed());
//       EXPECT_TRUE(trace.ReplacedDurably("Contacts.json"));
//       return;
//   }
//   ... the save ...
class SyscallTrace
{
public:
    static SyscallTrace OfThisTest();

    // The traced run's own checks passed.
    bool ChildPassed() const { return mChildPassed; }
    // At least one file whose path ends in `end` (and holds `within`) came
    // from a rename, and for every such rename the renamed file's data was
    // synced before it and the folder's entry after it.
    testing::AssertionResult ReplacedDurably(const std::string& end, const std::string& within = "") const;
    // A file whose path ends in `end` had its data synced.
    testing::AssertionResult Synced(const std::string& end) const;

private:
    std::vector<std::string> mLines;
    bool mChildPassed = false;
};
