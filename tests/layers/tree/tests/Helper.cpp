/*
 * Test helper that defines Helper as the shell's Skin value here.
 */
#include <app/shell/Skin.h>

int Helper() { return Skin(); }
