#pragma once
// The system asking the program to end (SIGTERM or SIGHUP, as a logout or a service stop sends
// them, or SIGINT from the console) reaches it as the end of a Windows session does: every top-level window hears
// WM_QUERYENDSESSION and then WM_ENDSESSION (TRUE, ENDSESSION_CLOSEAPP), sent on its own thread,
// so the program closes on its own road and writes what it keeps. A program still starting gets
// five seconds to make a window; one that has none by then ends with 128 + the signal. A second
// request while the first is being served is ignored.
#include "win32/WinDef.h"

#ifndef ENDSESSION_CLOSEAPP
#define ENDSESSION_CLOSEAPP 0x00000001
#endif

namespace platform {

// Installs the road for the rest of the process; a second call does nothing.
void EndSessionOnTermination();

}  // namespace platform
