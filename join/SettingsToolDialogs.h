#pragma once
// The settings layer's small tool dialogs in the terminal: the A/H comparison, the arbitrage
// analysis, the icon change, the public input box and hot-key entry of the settings pages, and
// the server's bar editor of the download dialog.
#include "mfc/Afx.h"

class CQvChildFrame;

namespace terminal {

void BindSettingsToolDialogs();
BOOL HasSettingsToolCommand(UINT id);
BOOL RunSettingsToolCommand(UINT id, CQvChildFrame* frame);

}  // namespace terminal
