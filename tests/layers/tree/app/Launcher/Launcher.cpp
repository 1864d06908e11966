/*
 * Launcher whose main returns UpdatePath from the shell's update-path header.
 */
#include <app/shell/UpdatePath.h>

int main() { return UpdatePath(); }
