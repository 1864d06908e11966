/*
 * Keeps scripted rules in a list guarded by a mutex. Take returns the first entry for the
 * operation, so rules added earlier apply first.
 */
#include "RecorderScript.h"

void RecorderScript::Add(const std::string& operation, Rule rule, int times)
{
    if (times == 0)
        return;
    std::lock_guard lock(mMutex);
    mEntries.push_back({operation, std::move(rule), times});
}

std::optional<RecorderScript::Rule> RecorderScript::Take(const std::string& operation)
{
    std::lock_guard lock(mMutex);
    for (auto entry = mEntries.begin(); entry != mEntries.end(); ++entry) {
        if (entry->Operation != operation)
            continue;
        Rule rule = entry->Action;
        // Always entries are never counted down, so a later rule for the same operation is never
        // reached. Other entries are erased once their count reaches zero.
        if (entry->Remaining != Always && --entry->Remaining == 0)
            mEntries.erase(entry);
        return rule;
    }
    return std::nullopt;
}

void RecorderScript::Clear()
{
    std::lock_guard lock(mMutex);
    mEntries.clear();
}
