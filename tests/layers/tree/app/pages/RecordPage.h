/*
 * Pulls in the shell's skin header, then declares RecordPage's int-returning function.
 */
#include <app/shell/Skin.h>

int RecordPage();
