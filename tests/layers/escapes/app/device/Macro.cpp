// Names the shell's skin header through a macro the include expands.
#define SKIN <app/shell/Skin.h>
#include SKIN
