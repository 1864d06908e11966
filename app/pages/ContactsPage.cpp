#include <app/pages/ContactsPage.h>

#include <app/common/ContactManager.h>
#include <app/shell/Resources.h>

ContactsPage::ContactsPage() : TabPageBase(WithTabButton)
{
    SetTabButtonImageNormal(Resources::ContactsTabNormal);
    SetTabButtonImageSelected(Resources::ContactsTabSelected);
    // The phone book is read here.
    (void)ContactManager::Instance();
}

ContactsPage::~ContactsPage() = default;
