#include <app/pages/RecordPage.h>
#include <viewkit/JWidget.h>

int BasePage(void) { return RecordPage() + JWidget(); }
