#pragma once
// The settings layer's dialogs in the terminal: the report header's column dialogs, and the page
// frame's commands that open a settings dialog.
#include "mfc/Afx.h"

class CQvChildFrame;

namespace terminal {

void BindSettingsDialogs();
// 多日线图 asks its period first (unless a dropped period brought it); FALSE when cancelled.
BOOL ConfirmMultiPeriod();
// 每日提示: the tip of the day.
void ShowDailyTips();
// The page-frame commands whose dialog the settings layer has, and running one.
BOOL HasSettingsDialogCommand(UINT id);
BOOL RunSettingsDialogCommand(UINT id, CQvChildFrame* frame);

}  // namespace terminal
