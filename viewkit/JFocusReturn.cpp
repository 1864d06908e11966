/*
 * Remembers the focused widget when lending the focus. GiveBack returns the focus only while it is
 * still within the borrower, using a weak token to tell whether the owner was destroyed meanwhile.
 */
#include <viewkit/JApplication.h>
#include <viewkit/JFocusReturn.h>
#include <viewkit/JWidget.h>

#include <utility>

void JFocusReturn::Lend(JWidget* borrower)
{
    JWidget* focus = JApplication::FocusWidget();
    // Lent twice, the first owner stays the one to give it back to.
    if (mBorrower == nullptr || (focus != borrower && !borrower->IsAncestorOf(focus))) {
        mOwner = focus;
        mOwnerAlive = focus != nullptr ? focus->SlotToken() : std::weak_ptr<const void>();
    }
    mBorrower = borrower;
    JApplication::SetFocus(borrower);
}

void JFocusReturn::GiveBack()
{
    JWidget* borrower = std::exchange(mBorrower, nullptr);
    if (borrower == nullptr)
        return;
    JWidget* focus = JApplication::FocusWidget();
    const bool borrowed = focus == nullptr || focus == borrower || borrower->IsAncestorOf(focus);
    JWidget* owner = std::exchange(mOwner, nullptr);
    // If the owner is absent or destroyed, the focus goes to nobody rather than staying with the
    // borrower.
    if (borrowed && owner != nullptr && !mOwnerAlive.expired())
        JApplication::SetFocus(owner);
    else if (borrowed)
        JApplication::SetFocus(nullptr);
    mOwnerAlive.reset();
}
