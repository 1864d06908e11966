/*
 * Keeps the contacts book in memory, reads and writes it as a JSON array in the configuration
 * folder, and answers number lookups from a snapshot. Every edit takes the mutex, changes the list
 * and saves the whole list, restoring the old list when the save fails. Only after a successful
 * save does it rebuild the snapshot and then signal ContactsChanged outside the lock. Lookups
 * reduce a number to its digits and read the published snapshot through LookupReader, which counts
 * readers so that RebuildLookup frees replaced snapshots only when none is inside.
 */
#include <app/common/ContactManager.h>

#include <corekit/JDirectory.h>
#include <corekit/JFile.h>
#include <corekit/JFilePath.h>
#include <corekit/ReplaceFile.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace {

// Paired by position with Fields: the JSON key at each index names the member at the same index,
// in both ParseContacts and Save.
const char* const FieldKeys[] = {"Name",        "Gender",       "CompanyName",    "Position",
                                 "PhoneNumber", "CompanyPhone", "CompanyAddress", "Note"};

JString ContactItem::*const Fields[] = {&ContactItem::Name,           &ContactItem::Gender,
                                        &ContactItem::CompanyName,    &ContactItem::Position,
                                        &ContactItem::PhoneNumber,    &ContactItem::CompanyPhone,
                                        &ContactItem::CompanyAddress, &ContactItem::Note};

// The ASCII digits of a number in their order; everything else is dropped.
std::string NormalizePhoneNumber(const JString& number)
{
    std::string digits;
    for (char c : number.StdString()) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    return digits;
}

template <typename Value>
const Value* Find(const std::unordered_map<std::string, Value>& personal,
                  const std::unordered_map<std::string, Value>& company, const std::string& digits)
{
    if (auto found = personal.find(digits); found != personal.end())
        return &found->second;
    if (auto found = company.find(digits); found != company.end())
        return &found->second;
    return nullptr;
}

// The contacts of a file's bytes: one JSON array of objects whose known
// members are strings. False for anything else.
bool ParseContacts(const JVector<unsigned char>& bytes, std::vector<ContactItem>& contacts)
{
    auto document = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!document.is_array())
        return false;
    contacts.reserve(document.size());
    for (auto& element : document) {
        if (!element.is_object())
            return false;
        // A contact is appended before its members are checked, so a false return leaves a partial
        // list, which Load then drops.
        ContactItem& contact = contacts.emplace_back();
        for (size_t i = 0; i < std::size(Fields); ++i) {
            auto member = element.find(FieldKeys[i]);
            if (member == element.end())
                continue;
            if (!member->is_string())
                return false;
            contact.*Fields[i] = JString(member->get_ref<const std::string&>());
        }
    }
    return true;
}

} // namespace

// Pins the snapshot that was current when it was made for its lifetime.
class ContactManager::LookupReader
{
public:
    // The count is raised before the pointer is read; RebuildLookup relies on that order to know
    // that no reader holds a snapshot it frees.
    explicit LookupReader(const ContactManager& book) : mBook(book)
    {
        mBook.mLookupReaders.fetch_add(1);
        mLookup = mBook.mLookup.load();
    }
    // Release order makes this reader's reads of the snapshot happen before a rebuild that loads
    // the count as zero and frees it.
    ~LookupReader() { mBook.mLookupReaders.fetch_sub(1, std::memory_order_release); }
    const ContactLookup* operator->() const { return mLookup; }
    explicit operator bool() const { return mLookup != nullptr; }

private:
    const ContactManager& mBook;
    const ContactLookup* mLookup = nullptr;
};

ContactManager* ContactManager::Instance()
{
    static ContactManager instance;
    return &instance;
}

ContactManager::ContactManager()
{
    // A missing or unreadable file leaves the book empty.
    (void)Load();
    RebuildLookup();
}

JString ContactManager::FilePath() const
{
    return JFilePath::AppConfigLocation() + "/Contacts.json";
}

void ContactManager::ToggleContactSelected(int index)
{
    if (index >= 0 && index < Count())
        mContacts[size_t(index)].Selected = !mContacts[size_t(index)].Selected;
}

void ContactManager::ToggleAllContactsSelected()
{
    // When every contact is checked, all are cleared; otherwise all are checked. An empty list
    // counts as all checked and stays empty.
    bool all =
        std::all_of(mContacts.begin(), mContacts.end(), [](auto& contact) { return contact.Selected; });
    for (auto& contact : mContacts)
        contact.Selected = !all;
}

JVector<int> ContactManager::SelectedRows() const
{
    JVector<int> rows;
    for (int i = 0; i < Count(); ++i) {
        if (mContacts[size_t(i)].Selected)
            rows.Append(i);
    }
    return rows;
}

JString ContactManager::PhoneNumberName(const JString& number) const
{
    std::string digits = NormalizePhoneNumber(number);
    if (digits.empty())
        return {};
    LookupReader lookup(*this);
    if (!lookup)
        return {};
    auto* name = lookup->Names.Find(digits);
    return name ? *name : JString();
}

void ContactManager::AssignPhoneNumberNames(std::span<const std::string_view> numbers,
                                            std::span<JString* const> names) const
{
    // The digits of every number, one after another in one buffer.
    thread_local std::string digits;
    thread_local std::vector<size_t> ends;
    thread_local std::vector<std::string_view> keys;
    thread_local std::vector<const JString*> found;
    // The digits of a number are never more than its bytes, so one buffer of the total size holds
    // them all and is not reallocated while views into it are made.
    size_t bytes = 0;
    for (std::string_view number : numbers)
        bytes += number.size();
    digits.resize(bytes);
    ends.clear();
    char* out = digits.data();
    for (std::string_view number : numbers) {
        for (char c : number) {
            if (c >= '0' && c <= '9')
                *out++ = c;
        }
        // ends[i] is where number i's digits stop, and number i starts where number i-1 stopped,
        // so numbers "1-2" and "x" give ends 2 and 2 and keys "12" and an empty view.
        ends.push_back(size_t(out - digits.data()));
    }
    keys.clear();
    for (size_t i = 0, begin = 0; i < ends.size(); begin = ends[i++])
        keys.emplace_back(digits.data() + begin, ends[i] - begin);
    found.assign(numbers.size(), nullptr);
    LookupReader lookup(*this);
    if (lookup)
        lookup->Names.FindMany(keys, found);
    for (size_t i = 0; i < numbers.size(); ++i) {
        // No digits names nobody, as with PhoneNumberName.
        if (found[i] && !keys[i].empty())
            *names[i] = *found[i];
        else
            *names[i] = JString();
    }
}

bool ContactManager::FindContact(const JString& number, ContactItem& contact) const
{
    std::string digits = NormalizePhoneNumber(number);
    if (digits.empty())
        return false;
    LookupReader lookup(*this);
    if (!lookup)
        return false;
    auto* found = Find(lookup->ContactByPhone, lookup->ContactByCompanyPhone, digits);
    if (!found)
        return false;
    contact = *found;
    return true;
}

bool ContactManager::AddContact(const ContactItem& contact)
{
    {
        std::lock_guard lock(mMutex);
        mContacts.push_back(contact);
        // The new contact is saved before the snapshot is rebuilt; a failed save removes it again,
        // so the list and the snapshot stay as they were.
        if (!Save()) {
            mContacts.pop_back();
            return false;
        }
        RebuildLookup();
    }
    // Signalled after the lock is released; the mutex is not recursive.
    ContactsChanged();
    return true;
}

bool ContactManager::EditContact(int index, const ContactItem& contact)
{
    {
        std::lock_guard lock(mMutex);
        if (index < 0 || index >= Count())
            return false;
        ContactItem previous = mContacts[size_t(index)];
        mContacts[size_t(index)] = contact;
        if (!Save()) {
            mContacts[size_t(index)] = std::move(previous);
            return false;
        }
        RebuildLookup();
    }
    ContactsChanged();
    return true;
}

bool ContactManager::DeleteContacts(const JVector<int>& indices)
{
    if (indices.IsEmpty())
        return false;
    {
        std::lock_guard lock(mMutex);
        // A copy of the whole list undoes every erase at once when the save fails.
        std::vector<ContactItem> previous = mContacts;
        // Highest first keeps the lower indices valid; an index named twice
        // still deletes one contact.
        std::vector<int> order = indices.StdVector();
        std::sort(order.begin(), order.end(), std::greater<>());
        // For indices 2, 5, 2 the sort gives 5, 2, 2 and unique leaves 5, 2, so erasing 5 first
        // cannot shift contact 2.
        order.erase(std::unique(order.begin(), order.end()), order.end());
        for (int index : order) {
            // Indices out of range are skipped; when all are, the unchanged list is still saved
            // and the change still signalled.
            if (index >= 0 && index < Count())
                mContacts.erase(mContacts.begin() + index);
        }
        if (!Save()) {
            mContacts = std::move(previous);
            return false;
        }
        RebuildLookup();
    }
    ContactsChanged();
    return true;
}

bool ContactManager::Save() const
{
    JString folder = JFilePath::AppConfigLocation();
    // The folder is created when missing; failing that, nothing is written.
    if (!JDirectory::Exists(folder) && !JDirectory::Create(folder, true))
        return false;

    auto contacts = nlohmann::json::array();
    for (auto& contact : mContacts) {
        nlohmann::json object = nlohmann::json::object();
        for (size_t i = 0; i < std::size(Fields); ++i)
            object[FieldKeys[i]] = (contact.*Fields[i]).StdString();
        contacts.push_back(std::move(object));
    }
    // Texts that are not UTF-8 are written with U+FFFD in their place.
    std::string text = contacts.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The set-aside step of mUnreadableFile runs before the file is replaced, and a failure of
    // either makes Save false, so the editing caller restores its list.
    return mUnreadableFile.SetAsideBeforeReplacing(FilePath()) && ReplaceFile(FilePath(), text);
}

bool ContactManager::Load()
{
    const JString path = FilePath();
    std::vector<ContactItem> contacts;
    bool loaded;
    {
        JFile file(path);
        JVector<unsigned char> bytes;
        loaded = file.Open(JFile::ReadOnly) && file.ReadAll(bytes) && ParseContacts(bytes, contacts);
    }
    mUnreadableFile.Loaded(path, loaded);
    if (loaded)
        mContacts = std::move(contacts);
    return loaded;
}

JString ContactManager::SetAsideFile() const
{
    std::lock_guard lock(mMutex);
    return mUnreadableFile.SetAsideFile();
}

void ContactManager::RebuildLookup()
{
    // The snapshot is built aside, so readers keep using the published one until the exchange.
    auto lookup = std::make_unique<ContactLookup>();
    std::vector<std::pair<std::string, std::string>> keys;
    keys.reserve(mContacts.size());
    for (auto& contact : mContacts)
        keys.emplace_back(NormalizePhoneNumber(contact.PhoneNumber),
                          NormalizePhoneNumber(contact.CompanyPhone));
    // Neither table replaces a number: the first contact with a number wins,
    // and a personal number wins over the same company number.
    lookup->Names.Reserve(mContacts.size() * 2);
    for (size_t i = 0; i < mContacts.size(); ++i) {
        // A number whose contact has no Name is not entered, so a later contact with a Name can
        // still claim it.
        if (!keys[i].first.empty() && !mContacts[i].Name.IsEmpty())
            lookup->Names.Add(keys[i].first, mContacts[i].Name);
    }
    for (size_t i = 0; i < mContacts.size(); ++i) {
        if (!keys[i].second.empty() && !mContacts[i].CompanyName.IsEmpty())
            lookup->Names.Add(keys[i].second, mContacts[i].CompanyName);
    }
    // The contact maps follow the same rules as the name table, so FindContact picks the contact
    // whose name PhoneNumberName gives.
    for (size_t i = 0; i < mContacts.size(); ++i) {
        if (!keys[i].first.empty() && !mContacts[i].Name.IsEmpty())
            lookup->ContactByPhone.try_emplace(keys[i].first, mContacts[i]);
        if (!keys[i].second.empty() && !mContacts[i].CompanyName.IsEmpty())
            lookup->ContactByCompanyPhone.try_emplace(keys[i].second, mContacts[i]);
    }
    // Readers count themselves in before they load the pointer: when none is
    // in after the exchange, none can still hold a replaced snapshot.
    mLookup.exchange(lookup.get());
    if (mCurrentLookup)
        mRetiredLookups.push_back(std::move(mCurrentLookup));
    mCurrentLookup = std::move(lookup);
    // A zero count after the exchange means any reader yet to come loads the new pointer, so every
    // retired snapshot, including those from earlier rebuilds, can be freed.
    if (mLookupReaders.load() == 0)
        mRetiredLookups.clear();
}
