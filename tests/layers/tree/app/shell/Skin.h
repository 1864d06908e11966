/* Declares Skin, the shell's function that returns an int value here. */
int Skin();
