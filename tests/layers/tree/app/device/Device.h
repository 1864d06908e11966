/* Declares Device, the device layer's function that returns an int value. */
int Device();
