#include <app/shell/UpdatePath.h>

int main(void) { return UpdatePath(); }
