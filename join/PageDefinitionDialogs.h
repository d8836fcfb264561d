#pragma once
// The page dialog's roads in the terminal: a new page, a page chosen to open, the page properties
// of a tab, and the chart-page settings dialogs (moving cost distribution, history replay) and the
// indicator-combination menu of a view's title bar.
#include "mfc/Afx.h"

class CQvChildFrame;

namespace terminal {

void BindPageDefinitionDialogs();
// 新建: a page named in the page dialog opened from its template; FALSE when none was.
BOOL RunNewPageDialog(CQvChildFrame* frame);
// 打开/删除: the name of the page chosen in the page dialog, empty when cancelled.
CString ChoosePageToOpen();
// The page commands whose dialog lives here, and running one.
BOOL HasChartSettingsDialogCommand(UINT id);
BOOL RunChartSettingsDialogCommand(UINT id, CQvChildFrame* frame);

}  // namespace terminal
