/* Declares Window, the shell's function that returns an int value here. */
int Window();
