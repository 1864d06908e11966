#include <app/pages/RecordPage.h>

int RecordPage(void) { return Skin(); }
