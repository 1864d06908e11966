/* Declares DeviceId, the common layer's function that returns an int. */
int DeviceId();
