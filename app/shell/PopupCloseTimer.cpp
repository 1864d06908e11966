#include <app/shell/PopupCloseTimer.h>

void PopupCloseTimer::StartTimer(int seconds)
{
    if (seconds <= 0)
        return;
    // A timer that cannot start leaves the popup to the operator.
    (void)TipWindowTimer::StartTimer(unsigned(seconds) * 1000u);
}
