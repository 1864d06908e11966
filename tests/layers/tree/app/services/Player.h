/* Declares Player, the services layer's function that returns an int value. */
int Player();
