#include <app/pages/RecordPage.h>

int RecordPage() { return Skin(); }
