#include <app/pages/RecordPage.h>

int main(void) { return RecordPage(); }
