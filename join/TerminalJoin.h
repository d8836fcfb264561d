#pragma once
// The terminal's joining of the libraries built after the application shell (page frame, pages,
// report grids, K-line pages): the shell, the page frame and the page layer reach each other only
// through hook tables, and this fills them. The program and its end-to-end tests call it once,
// before the application starts.
#include "mfc/Afx.h"

class CStockInfo;
struct CalcTask;

namespace terminal {

void BindTerminalModules();
// The analysis reports' hooks: their page frame, chooser, title bar, progress window and stock set.
void BindAnalysisReports();
void BindToolDialogServices();
// The task the job module runs for a report's task: the sector report's is given the input the
// sector report job reads, built from the grid's sectors and snapshot; null when it cannot run now.
const CalcTask* PrepareSectorReportTask(const CalcTask* task);

// Opens (or activates) the technical-analysis page on a stock; the current or default stock when
// none is given. The page frame, or null.
CFrameWnd* OpenStockKLinePage(CStockInfo* stock, int period = 0);
// The stock's intraday chart on the technical page (F5 on a report row); an index opens its index page.
CFrameWnd* OpenStockTrendChart(CStockInfo* stock);
// A new quote window made empty by its template shows the current stock on a day chart.
void ShowCurrentStockOnNewPage(CFrameWnd* page);
// The stock a page opened from `from` carries: that page's stock, else the current stock.
CStockInfo* StockToCarry(CFrameWnd* from);
// The quote board (the Shanghai A-share report), opened when it is not.
CFrameWnd* OpenQuoteBoard();
// The page frame shown before the active one (the page history), activated; FALSE when none.
BOOL ActivatePreviousPage();
// A page frame became the active page (kept for ActivatePreviousPage).
void NotePageActivated(HWND frame);
// A page frame stops being the active page: its stock becomes the current one.
void NotePageLeft(CFrameWnd* frame);

}  // namespace terminal
