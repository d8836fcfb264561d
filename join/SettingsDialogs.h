#pragma once
// The settings layer's dialogs in the terminal: the report header's column dialogs, and the page
// frame's commands that open a settings dialog.
#include "mfc/Afx.h"

class CQvChildFrame;

namespace terminal {

void BindSettingsDialogs();
// The page-frame commands whose dialog the settings layer has, and running one.
BOOL HasSettingsDialogCommand(UINT id);
BOOL RunSettingsDialogCommand(UINT id, CQvChildFrame* frame);

}  // namespace terminal
