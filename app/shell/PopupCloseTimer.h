#pragma once

#include <app/shell/TipWindowTimer.h>

// Closes a call or record-note popup after the chosen time: one timeout
// signal, unless the operator's work in the popup stops it first.
class PopupCloseTimer : public TipWindowTimer
{
public:
    // Nothing for 0 seconds or less: the popup then stays until closed.
    void StartTimer(int seconds);
};
