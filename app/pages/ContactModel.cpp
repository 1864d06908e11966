/*
 * Maps the contact manager's list directly onto grid rows. Row count, cells, check toggles and
 * selection queries all go to ContactManager, and Lock and Unlock forward to its lock.
 */
#include <app/pages/ContactModel.h>

#include <app/common/ContactGender.h>
#include <app/common/ContactManager.h>

#include <corekit/JScopedLock.h>

ContactModel::ContactModel() : GridModelBase({40, 70, 60, 140, 100, 100, 100, 150, 140}) {}

void ContactModel::Lock()
{
    ContactManager::Instance()->Lock();
}

void ContactModel::Unlock()
{
    ContactManager::Instance()->Unlock();
}

int ContactModel::RowCount() const
{
    return ContactManager::Instance()->Count();
}

bool ContactModel::MouseClickEvent(int row, int column)
{
    // Only the check column reacts; any other column returns false as not handled here.
    if (column != Check)
        return false;
    ContactManager* contacts = ContactManager::Instance();
    const JScopedLock lock(*contacts);
    contacts->ToggleContactSelected(row);
    return true;
}

void ContactModel::ToggleAllSelected()
{
    ContactManager::Instance()->ToggleAllContactsSelected();
}

JVector<int> ContactModel::SelectedRows() const
{
    return ContactManager::Instance()->SelectedRows();
}

// The row is expected to be below RowCount, read while the same lock is held.
JVariant ContactModel::Cell(int row, int column) const
{
    // NOTE: texts are read in place: the grid copies each cell while it still
    // holds the lock.
    const ContactItem& contact = *ContactManager::Instance()->ContactAt(row);
    switch (Column(column)) {
    case Check:
        return contact.Selected;
    case Name:
        return contact.Name.Data();
    case Gender:
        // In the language shown, whichever it was chosen in.
        return CellText(row, column, ContactGender::Shown(contact.Gender));
    case CompanyName:
        return contact.CompanyName.Data();
    case Position:
        return contact.Position.Data();
    case PhoneNumber:
        return contact.PhoneNumber.Data();
    case CompanyPhone:
        return contact.CompanyPhone.Data();
    case CompanyAddress:
        return contact.CompanyAddress.Data();
    case Note:
        return contact.Note.Data();
    case Count:
        break;
    }
    return {};
}
