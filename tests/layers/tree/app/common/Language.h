/* Declares Language, the common layer's function that returns an int value. */
int Language();
