#pragma once

#include <app/common/Language.h>

// Puts the program's language and its texts back as they were when it was
// made, without announcing a change: a test that switches the language
// leaves the next test the language it found.
class LanguageGuard
{
public:
    LanguageGuard() = default;
    ~LanguageGuard() { Language::Instance()->Restore(mState); }
    LanguageGuard(const LanguageGuard&) = delete;
    LanguageGuard& operator=(const LanguageGuard&) = delete;

private:
    const Language::State mState = Language::Instance()->Current();
};
