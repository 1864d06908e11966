/* Declares JString, the core kit's function that returns an int value. */
int JString();
