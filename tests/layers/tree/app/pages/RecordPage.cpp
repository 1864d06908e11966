/*
 * Defines RecordPage as Skin's value, with Skin reached through RecordPage's own header.
 */
#include <app/device/Quiet.h>
#include <app/pages/RecordPage.h>

int RecordPage() { return Skin(); }
