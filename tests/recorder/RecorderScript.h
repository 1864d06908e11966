#pragma once

#include "RecorderMessages.h"

#include <chrono>
#include <list>
#include <mutex>
#include <optional>
#include <string>

// What tests told the recorder to do instead of answering normally. Rules of
// one operation apply in the order they were added, each for its number of
// requests. Thread-safe.
class RecorderScript
{
public:
    static constexpr int Always = -1;

    struct Rule
    {
        // An Answer rule replaces the operation's answer; a rule with only a
        // delay keeps it and holds it back.
        RecorderReply Reply;
        bool ReplacesAnswer = true;
        // Not zero: a request of the status monitor starts the status flood
        // at this interval (RecorderStatusFlood.h).
        std::chrono::milliseconds StatusFlood{0};
    };

    void Add(const std::string& operation, Rule rule, int times);
    // The rule for one request of the operation, counted as used.
    std::optional<Rule> Take(const std::string& operation);
    void Clear();

private:
    struct Entry
    {
        std::string Operation;
        Rule Action;
        int Remaining;
    };

    std::mutex mMutex;
    std::list<Entry> mEntries;
};
