/*
 * Program whose main returns RecordPage, reached through the pages layer's header.
 */
#include <app/pages/RecordPage.h>

int main() { return RecordPage(); }
