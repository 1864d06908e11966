/*
 * Builds the contacts tab: a header panel with add, edit and delete buttons above a grid bound to
 * ContactModel, plus one shared edit dialog. Edit and delete read the selected or checked rows
 * under the model's lock, then release it before opening the dialog or changing the book. The
 * manager's ContactsChanged signal reloads the grid, and a failed save shows a tip.
 */
#include <app/pages/ContactsPage.h>

#include <app/common/ContactManager.h>
#include <app/common/Language.h>
#include <app/shell/EditContactWindow.h>
#include <app/shell/MakeWidget.h>
#include <app/shell/Resources.h>
#include <app/shell/Skin.h>
#include <app/shell/TipWindow.h>

#include <corekit/JScopedLock.h>

#include <viewkit/JButton.h>
#include <viewkit/JContainer.h>
#include <viewkit/JGridList.h>
#include <viewkit/JLabel.h>

ContactsPage::ContactsPage() : TabPageBase(WithTabButton)
{
    SetTabButtonImageNormal(Resources::ContactsTabNormal);
    SetTabButtonImageSelected(Resources::ContactsTabSelected);

    mButtonPanel = new JContainer(this);
    mButtonPanel->mName = "ButtonPanel";
    mButtonPanel->SetDock(JDockTop);
    mButtonPanel->SetGeometry({0, 0, 0, 39});
    mButtonPanel->SetBorder({0, 1, 0, 0});
    mTitle = new JLabel(mButtonPanel);
    mTitle->mName = "TitleLabel";
    mTitle->SetGeometry({10, 0, 109, 39});
    // Drawn in the accent, which the skin's pass by kind would undo.
    Skin::SkipAutoApply(mTitle);
    auto* add = MakeWidget<JButton>(mButtonPanel, "AddContactButton", {120, 7, 219, 32});
    auto* edit = MakeWidget<JButton>(mButtonPanel, "EditContactButton", {230, 7, 329, 32});
    auto* remove = MakeWidget<JButton>(mButtonPanel, "DeleteContactButton", {340, 7, 439, 32});

    mGridList = new JGridList(this);
    mGridList->mName = "ContactGridList";
    mGridList->SetDock(JDockFill);
    mGridList->SetModel(&mModel);
    // One editor window is created once and reused for both adding and editing.
    mEditor = new EditContactWindow(this);

    add->mClicked.Connect(this, &ContactsPage::OnAddContactButtonClicked);
    edit->mClicked.Connect(this, &ContactsPage::OnEditContactButtonClicked);
    remove->mClicked.Connect(this, &ContactsPage::OnDeleteContactButtonClicked);
    // A double-clicked row goes straight to EditContact with its index.
    mGridList->mRowDoubleClicked.Connect(this, &ContactsPage::EditContact);
    mGridList->mColumnHeaderPressed.Connect(this, &ContactsPage::OnColumnHeaderClicked);
    // The grid reloads on every change of the book, including changes this page makes.
    ContactManager::Instance()->ContactsChanged.Connect(mGridList, &JGridList::UpdateModel);
    Skin::Instance()->Changed.Connect(this, &ContactsPage::OnSkinChanged);
}

ContactsPage::~ContactsPage() = default;

void ContactsPage::OnAddContactButtonClicked(JButton*)
{
    AddContact();
}

void ContactsPage::OnEditContactButtonClicked(JButton*)
{
    EditContact(mGridList->SelectedRow());
}

void ContactsPage::OnDeleteContactButtonClicked(JButton*)
{
    DeleteContact(mGridList->SelectedRow());
}

void ContactsPage::AddContact()
{
    // A cancelled dialog adds nothing.
    if (!mEditor->Exec(nullptr, true))
        return;
    if (!ContactManager::Instance()->AddContact(mEditor->Contact()))
        ShowSaveFailed();
}

void ContactsPage::EditContact(int row)
{
    ContactItem copy;
    bool inRange = false;
    {
        // The contact is copied under the lock so the dialog can run without holding it.
        const JScopedLock lock(mModel);
        inRange = row >= 0 && row < mModel.RowCount();
        if (inRange)
            copy = *ContactManager::Instance()->ContactAt(row);
    }
    // A row outside the list, such as a negative one, shows a tip and opens no editor.
    if (!inRange) {
        TipWindow::Show(this, false, Language::Instance()->TranslateWord("ChooseAContactToEdit"));
        return;
    }
    if (!mEditor->Exec(&copy, true))
        return;
    // The edited contact replaces whatever sits at the row index read before the dialog opened.
    if (!ContactManager::Instance()->EditContact(row, mEditor->Contact()))
        ShowSaveFailed();
}

void ContactsPage::DeleteContact(int row)
{
    JVector<int> rows;
    {
        const JScopedLock lock(mModel);
        rows = mModel.SelectedRows();
    }
    // Checked contacts take precedence, and the selected row is used only when none is checked;
    // for example, two checked rows delete those two, whatever row is selected.
    if (rows.IsEmpty() && row >= 0)
        rows.Append(row);
    // An empty list deletes nothing, and there was nothing to save.
    if (rows.IsEmpty()) {
        TipWindow::Show(this, false, Language::Instance()->TranslateWord("ChooseContactsToDelete"));
        return;
    }
    if (!ContactManager::Instance()->DeleteContacts(rows))
        ShowSaveFailed();
}

void ContactsPage::OnColumnHeaderClicked(int column)
{
    // Only the check column's header toggles all marks; other headers do nothing.
    if (column != ContactModel::Check)
        return;
    {
        const JScopedLock lock(mModel);
        mModel.ToggleAllSelected();
    }
    mGridList->UpdateModel();
}

void ContactsPage::OnSkinChanged()
{
    const JColor accent = Skin::Instance()->AccentColor;
    mButtonPanel->SetBorderColor(accent);
    mTitle->SetForeColor(accent);
}

void ContactsPage::ShowSaveFailed()
{
    TipWindow::Show(this, false, Language::Instance()->TranslateWord("ContactsNotSaved"));
}
