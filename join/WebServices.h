#pragma once
// The news ticker, the commentary window and the expert bar joined to the terminal.
#include "mfc/Afx.h"

namespace terminal {

void BindWebServices();
// The ticker in the status window (made on first use); null before the status window exists.
CWnd* NewsTickerWindow();
// Shows or hides it: its new visibility, -1 without ticker or status window.
int ToggleNewsTicker();
int IsNewsTickerVisible();
// The expert bar at the foot of the main window (made on first use).
CWnd* ExpertOnlineBarWindow();
// Command 发表地雷: a publishing dialog.
BOOL RunInfoPublish();
// Ends the workers of the expert bar and the tickers (the program is closing).
void CloseWebServices();

}  // namespace terminal
