#pragma once

#include <app/common/ContactManager.h>

#include <corekit/JVector.h>

// Deletes every contact of the program's phone book, which lives as long as
// the process: a test that added some leaves the next one the empty book a
// process of its own starts with. False when the book could not be saved.
[[nodiscard]] inline bool EmptyPhoneBook()
{
    ContactManager* book = ContactManager::Instance();
    book->Lock();
    JVector<int> all;
    for (int index = 0; index < book->Count(); ++index)
        all.Append(index);
    book->Unlock();
    return all.IsEmpty() || book->DeleteContacts(all);
}
