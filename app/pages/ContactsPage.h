#pragma once

#include <app/shell/TabPageBase.h>

// The phone book that names callers.
// For now the page's frame: its tab images.
class ContactsPage : public TabPageBase
{
public:
    ContactsPage();
    ~ContactsPage() override;
};
