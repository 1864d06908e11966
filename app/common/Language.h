#pragma once

#include <corekit/JSignal.h>
#include <corekit/JString.h>
#include <corekit/JVector.h>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// The user-interface language. Simplified Chinese is the base: its file holds
// every text. The files of the other languages hold whole-text translations
// and substring replacements that turn the base texts into theirs, so a text
// they do not cover shows in Simplified Chinese.
//
// Word and list lookups come from worker threads as well as the UI thread and
// take no lock: every load builds a new immutable table and publishes it with
// one atomic store. A table once published is never freed while the program
// runs, so a reference handed out by TranslateWord or TranslateArray stays
// valid across any later language switch.
class Language
{
    struct Table;

public:
    enum Languages
    {
        SimplifiedChinese = 0,
        TraditionalChinese = 1,
        English = 2
    };
    static constexpr int LanguageCount = 3;
    static constexpr int NoLanguage = LanguageCount;
    // One list per language, in the order of Languages.
    using EveryLanguage = std::array<JVector<JString>, LanguageCount>;

    // The program uses this one instance; other instances serve tests.
    static Language* Instance();

    Language();
    ~Language();
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

    // UI thread only. Stores the language, reloads and announces the change;
    // nothing happens when the language is already current.
    void SetLanguage(int language);
    // UI thread only. Rebuilds the texts of CurrentLanguage from the files;
    // when a file is missing or not JSON nothing changes.
    void Load();

    // Any thread. "default" for an id the current texts lack.
    const JString& TranslateWord(const char* id) const;
    // Any thread. An empty list for an id the current texts lack.
    const JVector<JString>& TranslateArray(const char* id) const;
    // Any thread. The list a window's dictionary gives one of its children
    // (a combo box's items, texts only) in every language; a language whose
    // files lack it or cannot be read has an empty list. Read from the files
    // once per load; the reference stays valid like TranslateArray's. For a
    // choice kept as the text of the language shown when it was made (a
    // contact's gender), which every language's list must recognise.
    const EveryLanguage& ChildListInEveryLanguage(const char* window, const char* child) const;
    // The whole text tree of the current language; null before the first load.
    const nlohmann::json& Texts() const;

    // The language and its texts as they are now, to be put back later
    // without a reload and without announcing a change. For tests, which
    // leave the one instance as they found it. UI thread only.
    struct State
    {
        int Language = NoLanguage;
        const Table* Texts = nullptr;
    };
    State Current() const { return {CurrentLanguage, mCurrent.load()}; }
    void Restore(const State& state);

    int CurrentLanguage = NoLanguage;
    JVector<JString> LanguageNames;
    // Emitted by SetLanguage after a change, on the UI thread.
    JSignal<> Changed;

private:
    std::atomic<const Table*> mCurrent = nullptr;
    // Every table ever published, kept until exit (see above).
    std::vector<std::unique_ptr<const Table>> mPublished;
};
