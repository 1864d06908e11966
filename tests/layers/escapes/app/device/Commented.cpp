#include /* the shell */ <app/shell/Skin.h>
