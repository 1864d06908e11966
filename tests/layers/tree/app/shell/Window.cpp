/*
 * Defines Window as Skin's value, including both shell headers by path.
 */
#include <app/shell/Skin.h>
#include <app/shell/Window.h>

int Window() { return Skin(); }
