/*
 * Has four threads look up phone numbers in the shared book while the main thread adds, edits and
 * deletes one contact 200 times. The readers check each answer against the states an edit can
 * leave, and the main thread checks the final state once they have stopped.
 */
#include <app/common/ContactManager.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

ContactItem Contact(const char* name, const char* phone, const char* note)
{
    ContactItem contact;
    contact.Name = name;
    contact.PhoneNumber = phone;
    contact.Note = note;
    return contact;
}

} // namespace

// Lookups on four threads while the book is edited: every answer is one that
// some published snapshot gives, never a mixture, and no reader waits.
TEST(ContactManagerConcurrency, LookupsDuringEdits)
{
    auto& book = *ContactManager::Instance();
    ASSERT_TRUE(book.AddContact(Contact("Stable", "100", "kept")));

    std::atomic<bool> done = false;
    std::atomic<int> misses = 0;
    std::atomic<int> hits = 0;
    // A found contact's note must match its name, which would fail if a lookup mixed two versions
    // of the row; the stable contact must answer on every pass.
    auto reader = [&] {
        while (!done.load()) {
            ASSERT_EQ(book.PhoneNumberName("1-00"), "Stable");
            JString name = book.PhoneNumberName("200");
            ContactItem found;
            if (book.FindContact("200", found)) {
                ASSERT_TRUE(found.Name == "First" || found.Name == "Second");
                ASSERT_EQ(found.Note, found.Name == "First" ? "one" : "two");
                ++hits;
            } else {
                ++misses;
            }
            ASSERT_TRUE(name.IsEmpty() || name == "First" || name == "Second");
        }
    };
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back(reader);

    // Each round adds First at row 1, replaces it with Second under the same digits written with a
    // space, and then deletes it, so 200 names no one at the end of each round.
    for (int round = 0; round < 200; ++round) {
        ASSERT_TRUE(book.AddContact(Contact("First", "200", "one")));
        ASSERT_TRUE(book.EditContact(1, Contact("Second", "2 00", "two")));
        ASSERT_TRUE(book.DeleteContacts({1}));
    }
    done = true;
    for (auto& thread : readers)
        thread.join();

    // At least one pass of a reader must have run, counted as either a hit or a miss.
    EXPECT_GT(hits + misses, 0);
    EXPECT_EQ(book.PhoneNumberName("200"), "");
    EXPECT_EQ(book.PhoneNumberName("100"), "Stable");
}
