/* Declares UpdatePath, the shell's function that takes nothing, returns int. */
int UpdatePath();
