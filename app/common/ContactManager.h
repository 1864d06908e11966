#pragma once

#include <app/common/ContactItem.h>
#include <app/common/ContactLookup.h>
#include <app/common/UnreadableFile.h>

#include <corekit/JSignal.h>
#include <corekit/JString.h>
#include <corekit/JVector.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

// The user's contacts book, kept in "Contacts.json" in the configuration
// folder, and the names it gives to phone numbers.
//
// The list belongs to the mutex: edits take it themselves, the contacts page
// takes it around Count, ContactAt, SelectedRows and the toggles. Number
// lookups run on any thread and never take it: they read an immutable
// snapshot that every successful edit rebuilds and publishes atomically.
//
// NOTE: the snapshot is published as a plain atomic pointer, not through
// std::atomic<std::shared_ptr>, whose load in libstdc++ 12 releases its
// internal lock with relaxed order (a data race on the stored pointer).
// Readers count themselves in and out; a replaced snapshot is freed only by a
// later rebuild that sees no reader inside, so a reader never waits and never
// sees a freed table.
class ContactManager
{
public:
    static ContactManager* Instance();

    void Lock() { mMutex.lock(); }
    void Unlock() { mMutex.unlock(); }

    int Count() const { return int(mContacts.size()); }
    ContactItem* ContactAt(int index) { return &mContacts[size_t(index)]; }
    const ContactItem* ContactAt(int index) const { return &mContacts[size_t(index)]; }
    JString FilePath() const;

    void ToggleContactSelected(int index);
    void ToggleAllContactsSelected();
    JVector<int> SelectedRows() const;

    // The name for a number: a contact's Name when it is one's personal
    // number, else a CompanyName when it is a company number, else empty.
    JString PhoneNumberName(const JString& number) const;
    // PhoneNumberName of each of many numbers, assigned to *names[i] for
    // numbers[i], under one look at the book and with the table reads of
    // several numbers overlapping: far quicker per number for a whole file.
    void AssignPhoneNumberNames(std::span<const std::string_view> numbers,
                                std::span<JString* const> names) const;
    // The contact behind a number, chosen as PhoneNumberName chooses.
    [[nodiscard]] bool FindContact(const JString& number, ContactItem& contact) const;

    [[nodiscard]] bool AddContact(const ContactItem& contact);
    [[nodiscard]] bool EditContact(int index, const ContactItem& contact);
    [[nodiscard]] bool DeleteContacts(const JVector<int>& indices);

    // Writes the whole list; the caller holds the lock.
    [[nodiscard]] bool Save() const;
    // Replaces the list with the file's contacts; false leaves it unchanged.
    // A file that is there but cannot be used is set aside (UnreadableFile).
    [[nodiscard]] bool Load();
    // The unusable file as it was set aside ("Contacts.json.bad", ".bad.1",
    // ...); empty when none was. The main window shows it at start-up.
    JString SetAsideFile() const;
    // Builds and publishes a new snapshot; the caller holds the lock.
    void RebuildLookup();

    JSignal<> ContactsChanged;

private:
    class LookupReader;

    ContactManager();

    mutable std::mutex mMutex;
    std::vector<ContactItem> mContacts;
    std::atomic<const ContactLookup*> mLookup = nullptr;
    mutable std::atomic<int> mLookupReaders = 0;
    // Owned by the lock: the published snapshot and those replaced while a
    // reader was inside.
    std::unique_ptr<const ContactLookup> mCurrentLookup;
    std::vector<std::unique_ptr<const ContactLookup>> mRetiredLookups;
    mutable UnreadableFile mUnreadableFile;
};
