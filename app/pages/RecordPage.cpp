#include <app/pages/RecordPage.h>

#include <app/shell/Resources.h>

RecordPage::RecordPage() : TabPageBase(WithTabButton)
{
    SetTabButtonImageNormal(Resources::RecordTabNormal);
    SetTabButtonImageSelected(Resources::RecordTabSelected);
}

RecordPage::~RecordPage() = default;
