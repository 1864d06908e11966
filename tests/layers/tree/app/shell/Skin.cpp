/*
 * Defines Skin as the sum of Player's and JWidget's values.
 */
#include <app/services/Player.h>
#include <app/shell/Skin.h>
#include <viewkit/JWidget.h>

int Skin() { return Player() + JWidget(); }
