#include "Upward.inc"
