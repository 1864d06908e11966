/*
 * Defines BasePage as the sum of RecordPage and JWidget values.
 */
#include <app/pages/RecordPage.h>
#include <viewkit/JWidget.h>

int BasePage() { return RecordPage() + JWidget(); }
