#pragma once

#include <viewkit/ViewKitExport.h>

#include <memory>

class JWidget;

// Lends the keyboard focus to a widget for a while, an open list or menu
// that Esc closes, or a window waiting on a job, and gives it back to the
// widget that had it. The focus goes back only while it is still with the
// borrower or nobody's: a widget the operator gave it to meanwhile keeps it.
// GUI thread only.
class VIEWKIT_API JFocusReturn
{
public:
    void Lend(JWidget* borrower);
    void GiveBack();

private:
    JWidget* mBorrower = nullptr;
    JWidget* mOwner = nullptr;
    std::weak_ptr<const void> mOwnerAlive;
};
