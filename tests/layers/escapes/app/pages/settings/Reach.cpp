#include <app/shell/Window.h>
#include <app/pages/RecordPage.h>
#include <viewkit/JWidget.h>
#include <viewkit/JReach.h>
