#pragma once

#include <app/pages/GridModelBase.h>

#include <corekit/JVector.h>

// The contacts book as the contacts page lists it, a check mark first. It
// holds no row: it reads the book under the book's own lock, which Lock and
// Unlock take. The accessors below expect the caller to hold it.
class ContactModel : public GridModelBase
{
public:
    enum Column
    {
        Check,
        Name,
        Gender,
        CompanyName,
        Position,
        PhoneNumber,
        CompanyPhone,
        CompanyAddress,
        Note,
        Count
    };

    ContactModel();

    void Lock() override;
    void Unlock() override;
    int RowCount() const override;
    // Column 0 flips the contact's check mark; takes the lock itself.
    bool MouseClickEvent(int row, int column) override;

    // Unchecks all when all are checked, else checks all.
    void ToggleAllSelected();
    // The checked contacts' indices in list order.
    JVector<int> SelectedRows() const;

protected:
    JVariant Cell(int row, int column) const override;
};
