/*
 * Defines Player as Device's value, reaching the device layer from services.
 */
#include <app/device/Device.h>
#include <app/services/Player.h>

int Player() { return Device(); }
