#include <app/pages/RecordPage.h>
