/*
 * Checks that Language hands out whole translation tables while another thread keeps switching
 * between its three languages. The first loop proves that each language gives a different first
 * record-type name, so a reader can tell a real table from a damaged one. Four readers then look
 * up a list and a word until switching stops. A lookup counts as a fault if it shows the wrong
 * size, an unknown first name, an empty last entry or the word "default".
 */
#include <app/common/Language.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Worker threads index the word and list tables in place while the UI thread
// switches the language; they must never see a freed or half-built table.
TEST(LanguageSwitching, LookupsDuringSwitchesSeeWholeTables)
{
    Language language;
    std::set<std::string> names;
    for (int index = 0; index < 3; ++index) {
        language.SetLanguage(index);
        ASSERT_EQ(language.TranslateArray("RecordType").Size(), 9);
        names.insert(language.TranslateArray("RecordType")[0].StdString());
    }
    ASSERT_EQ(names.size(), 3u);

    std::atomic<bool> switching = true;
    std::atomic<int> lookups = 0;
    std::atomic<int> faults = 0;
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 4; ++reader) {
        readers.emplace_back([&] {
            do {
                const JVector<JString>& types = language.TranslateArray("RecordType");
                const JString& word = language.TranslateWord("UnableToSaveLogFile");
                bool whole = types.Size() == 9 && names.count(types[0].StdString()) == 1 &&
                             !types[8].IsEmpty() && word != "default";
                if (!whole)
                    ++faults;
                ++lookups;
            } while (switching);
        });
    }
    for (int step = 0; step < 100; ++step)
        language.SetLanguage(step % 3);
    // This is cleared only after all 100 switches, so the readers overlap every switch. The
    // do-while makes each reader look up at least once, which is what lets the final lookup count
    // be above zero.
    switching = false;
    for (auto& reader : readers)
        reader.join();

    EXPECT_EQ(faults, 0);
    EXPECT_GT(lookups, 0);
}
