#pragma once
// 高级复权: the ex-rights dialog of a stock as the frame's commands and the chart's figure action
// reach it.

class CStockInfo;
class CTevBaseDialog;
class CWnd;

namespace terminal {

// Mode 1 runs the dialog modally over the parent (null: the stock list to choose from) and returns
// null. Any other mode shows the program's one modeless window, made on first use and given the
// stock each time (the shown stock stays when it is null); returns it, or null when it cannot be made.
CTevBaseDialog* ShowAdvancedAdjustDialog(int mode, CStockInfo* stock, CWnd* parent);
// The modeless window while it lives, else null.
CTevBaseDialog* GetAdvancedAdjustWindow();

}  // namespace terminal
