/*
 * Puts the sector dialogs, the stock and range pickers and the quote alarm behind the hooks that
 * the page layer calls. BindSectorAlarmHost installs one host object for two roles together with a
 * few plain callbacks, while page commands come in through HasSectorDialogCommand and
 * RunSectorDialogCommand. Two modeless windows, the alarm list and the sector membership window,
 * are kept in file-level pointers, made on first need and used again; the other dialogs run
 * modally on the stack. Other code here reaches the alarm list by messages, so it must be looked
 * up anew through GetAlarmListDialog before each use.
 */
#include "join/SectorAlarmHost.h"
#include "settings/Stock2HKDlg.h"
#include "info/browse/DlgZarnetDataBrowse.h"
#include "join/ToolDialogServices.h"

#include "app/BarServices.h"
#include "app/MainFrm.h"
#include "charts/rightpanels/DrawRCursorData.h"
#include "jobs/sectorindex/BlockIndexSetting.h"
#include "companions/RecvSend/CommNotice.h"
#include "globals/Messages.h"
#include "chartbase/PublicData.h"
#include "chartbase/SectorLists.h"
#include "formula/QvDataSource.h"
#include "jobs/alarm/DlgHQAlarmList.h"
#include "jobs/alarm/HQAlarmSetSheet.h"
#include "jobs/picker/SelectStockDlg.h"
#include "jobs/sectors/AddToBlockDlg.h"
#include "jobs/sectors/BlockDialogs.h"
#include "jobs/sectors/SelectRangeDlg.h"
#include "market/StockFind.h"
#include "pageframe/PageFrameLinks.h"
#include "pageframe/FrameServices.h"
#include "grid/reports/GridAnalysis.h"
#include "grid/table/QvGridTable.h"
#include "pages/PageFrameLink.h"
#include "formula/StockItemInfo.h"
#include "pageframe/QvChildFrame.h"
#include "pages/ViewCutPage.h"
#include "tabs/BlockWizard.h"
#include "tabs/TableBaseWnd.h"
#include "resources/Resource.h"
#include "win32/MMSystem.h"

namespace terminal {

namespace {

// Null until EnsureAlarmListWindow succeeds. The dialog is given the address of this pointer,
// which is why it has the base class type and not that of the list.
CTevBaseDialog* g_alarmList = nullptr;
CTevBaseDialog* g_sectorsOfStock = nullptr;  // a CBlockIncludeDlg

// An unchecked cast, valid because only EnsureAlarmListWindow sets the pointer, and to a
// CDlgHQAlarmList. Call it after that method has returned a window, otherwise the result may be
// null.
CDlgHQAlarmList* AlarmList() { return static_cast<CDlgHQAlarmList*>(g_alarmList); }

struct WindowSearch {
  CWnd* wanted;
  BOOL found;
};

// FromHandlePermanent returns only objects already attached to a handle, so the search makes no
// temporary wrappers and compares bare pointer values. Returning FALSE ends the enumeration, and a
// hit among the children ends the outer one too, because both share the same search record.
BOOL CALLBACK MatchWindow(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<WindowSearch*>(lParam);
  if (CWnd::FromHandlePermanent(window) == search->wanted) search->found = TRUE;
  if (!search->found) ::EnumChildWindows(window, MatchWindow, lParam);
  return !search->found;
}

// A pointer handed over in a message is taken for a window only when one of the program's
// windows is that object: a sector name in the same message slot is never followed as one.
CWnd* LiveWindowOf(LPARAM payload) {
  if (!payload) return nullptr;
  // The payload is cast and stored here but not dereferenced; it leaves this function as a window
  // only after a match.
  WindowSearch search{reinterpret_cast<CWnd*>(payload), FALSE};
  ::EnumWindows(MatchWindow, (LPARAM)&search);
  return search.found ? search.wanted : nullptr;
}

// The stocks of the rows the page's report shows, in row order.
void ReportRowsOf(CQvChildFrame* frame, CPtrArray& stocks) {
  auto* view = frame ? DYNAMIC_DOWNCAST(CViewCutPage, frame->GetCutPageView()) : nullptr;
  auto* table = view ? DYNAMIC_DOWNCAST(CTableBaseWnd, view->GetTableWnd()) : nullptr;
  auto* grid = table ? dynamic_cast<CQvGridTable*>(table->GetReport()) : nullptr;
  // Fixed rows are headings and are skipped: with 2 fixed rows out of 10, rows 2 to 9 are read. A
  // null grid, from any failed step above, leaves the array as it was, and rows without a stock
  // add nothing.
  for (int row = grid ? grid->GetFixedRowCount() : 0; grid && row < grid->GetRowCount(); ++row)
    if (CStockInfo* stock = grid->GetRowStock(row)) stocks.Add(stock);
}

// The stock a sector command acts on: the report's focused row, else the page's current stock.
CStockInfo* CommandStockOf(CQvChildFrame* frame) {
  auto* view = frame ? DYNAMIC_DOWNCAST(CViewCutPage, frame->GetCutPageView()) : nullptr;
  auto* table = view ? DYNAMIC_DOWNCAST(CTableBaseWnd, view->GetTableWnd()) : nullptr;
  auto* grid = table ? dynamic_cast<CQvGridTable*>(table->GetReport()) : nullptr;
  if (CStockInfo* focused = grid ? grid->GetFocusStock() : nullptr) return focused;
  return frame ? frame->GetCurrentStock() : nullptr;
}

// The opener of "加入到板块": the chosen sector gets the stock.
class CAddStockOpener : public CWnd {
 public:
  explicit CAddStockOpener(CStockInfo* stock) : m_stock(stock) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Request 2 carries the chosen sector name as a CString pointer in lParam, so the string has
    // to live until this call returns. Everything else, a null name included, goes to the default
    // handling.
    if (message != g_nMsgCompileData || wParam != 2 || !lParam) return CWnd::WindowProc(message, wParam, lParam);
    CPtrArray one;
    one.Add(m_stock);
    GetPublicData()->SaveBlockFile(*reinterpret_cast<const CString*>(lParam), BLOCK_SAVE_STOCKS, &one, nullptr, FALSE);
    return 1;
  }

 private:
  // Borrowed, not owned; it is needed only while the dialog runs.
  CStockInfo* m_stock;
};

}  // namespace

CWnd* GetAlarmListDialog() { return g_alarmList && ::IsWindow(g_alarmList->m_hWnd) ? g_alarmList : nullptr; }

HWND CSectorAlarmHost::EnsureAlarmListWindow() {
  if (CWnd* list = GetAlarmListDialog()) return list->m_hWnd;
  CWnd* main = GetMainFrame();
  auto* dialog = new CDlgHQAlarmList(main);
  if (!dialog->Create(IDD_HQ_ALARM_LIST, main)) {
    delete dialog;
    return nullptr;
  }
  // The window deletes its object when it goes (with the main window at the end).
  g_alarmList = dialog;
  // Set only after Create has succeeded, so a failed attempt leaves g_alarmList null and the next
  // call tries again.
  dialog->m_ppOwnerSlot = &g_alarmList;
  dialog->CenterWindow();
  // The window stays hidden here because callers such as ShowAlarmSettings need it to exist, not
  // to be seen.
  dialog->ShowWindow(SW_HIDE);
  SetAlarmListWindow(dialog->m_hWnd);
  return dialog->m_hWnd;
}

void CSectorAlarmHost::ShowAlarmSettings(HWND parent) {
  // The list must exist first: the sheet works directly on the alarm object inside the list
  // dialog, through the pointer passed below.
  if (!EnsureAlarmListWindow()) return;
  CWnd* owner = parent ? CWnd::FromHandle(parent) : GetMainFrame();
  CHQAlarmSetSheet sheet("预警设置", owner, 0, &AlarmList()->m_alarm);
  sheet.DoModal();
}

BOOL CSectorAlarmHost::IsAlarmPopupOn() { return GetAlarmShowOnHit(); }

void CSectorAlarmHost::PlayAlarmSound(LPCSTR path) { PlayAlarmSoundFile(path); }

void CSectorAlarmHost::StopAlarmSound() { ::PlaySound(nullptr, nullptr, SND_PURGE); }

void CSectorAlarmHost::CollectWatchWindows(CPtrArray& windows) {
  if (CWnd* list = GetAlarmListDialog()) windows.Add(list);
}

void CSectorAlarmHost::CollectComparisonCodes(CPtrArray& codes) { CollectAHComparisonCodes(codes); }

void CSectorAlarmHost::GetExternDllEntries(CStringArray& entries) {
  CPublicData* settings = GetPublicData();
  CQvDataSource* source = settings ? settings->GetDataSource() : nullptr;
  // Appended to what the caller already has; without settings or a data source the array is left
  // unchanged.
  if (source) entries.Append(source->GetTextList());
}

HWND CSectorAlarmHost::GetRelayWindow() {
  HWND relay = GetCursorRelayWindow();
  // A handle whose window is gone is reported as null, so callers need only one test.
  return relay && ::IsWindow(relay) ? relay : nullptr;
}

void CSectorAlarmHost::DispatchToToolWindows(CommNotice* notice, WPARAM flag) {
  DispatchToInfoBrowser(notice, flag);
  CWnd* list = GetAlarmListDialog();
  // The list is first asked with request 5 and gets the notice only if it answers 1. Both calls
  // are synchronous, so the notice need not outlive this method for the list's sake.
  if (list && list->SendMessage(g_nMsgCompileData, 5, 0) == 1) list->SendMessage(g_nMsgTevCommData, flag, (LPARAM)notice);
  DispatchToToolDialogs(notice, flag);
}

// Keep these ids in step with the cases of RunSectorDialogCommand: an id listed only here would be
// claimed and then answered with FALSE.
BOOL HasSectorDialogCommand(UINT id) {
  switch (id) {
    case ID_ADD_TO_SECTOR:
    case ID_SET_OWN_SECTOR:
    case ID_BATCH_ADD_TO_SECTOR:
    case ID_SECTOR_MEMBERSHIP:
    case ID_SECTOR_CALCULATION:
    case ID_SELECT_STOCK:
    case ID_SELECT_RANGE:
      return TRUE;
    default:
      return FALSE;
  }
}

CTevBaseDialog* ShowBlockIncludeDialog(CStockInfo* stock, CWnd* parent) {
  if (!g_sectorsOfStock || !::IsWindow(g_sectorsOfStock->m_hWnd)) {
    auto* made = new CBlockIncludeDlg(stock, parent);
    // The constructor makes the window itself, so the handle is tested straight away and the
    // object deleted when there is none.
    if (!::IsWindow(made->m_hWnd)) {
      delete made;
      return nullptr;
    }
    g_sectorsOfStock = made;
    g_sectorsOfStock->m_ppOwnerSlot = &g_sectorsOfStock;
  }
  auto* window = static_cast<CBlockIncludeDlg*>(g_sectorsOfStock);
  // A reused window still holds the stock of the previous call, so the stock is set before the
  // list is refilled.
  window->SetStock(stock);
  window->FillSectorList();
  window->ShowWindow(SW_SHOW);
  return window;
}

BOOL RunSectorDialogCommand(UINT id, CQvChildFrame* frame) {
  switch (id) {
    case ID_ADD_TO_SECTOR: {
      // A report's focused row goes through an opener of its own; without one the dialog adds
      // the page's current stock itself.
      CStockInfo* stock = CommandStockOf(frame);
      CAddStockOpener opener(stock);
      // The dialog hands its choice over by message, so the opener needs a real window; this one
      // is never made visible.
      if (stock) opener.CreateEx(0, "Static", "", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0);
      CAddToBlockDlg dialog(BLOCKDLG_PICKER, stock && opener.m_hWnd ? &opener : nullptr);
      dialog.DoModal();
      // The opener lives on the stack, so its window must go before the object does.
      if (opener.m_hWnd) opener.DestroyWindow();
      return TRUE;
    }
    case ID_SET_OWN_SECTOR: {
      CAddToBlockDlg dialog(BLOCKDLG_SETTINGS, nullptr);
      dialog.DoModal();
      return TRUE;
    }
    case ID_BATCH_ADD_TO_SECTOR: {
      CPtrArray rows;
      // Stays empty when the page shows no report grid; the dialog opens all the same.
      ReportRowsOf(frame, rows);
      CBlockBatch dialog(frame, &rows);
      dialog.DoModal();
      return TRUE;
    }
    case ID_SECTOR_CALCULATION: {
      CBlockCalDlg dialog(frame);
      dialog.DoModal();
      return TRUE;
    }
    case ID_SECTOR_MEMBERSHIP:
      // Without a current stock the window shows its empty list under its own caption.
      return ShowBlockIncludeDialog(CommandStockOf(frame), GetMainFrame()) != nullptr;
    case ID_SELECT_STOCK: {
      CSelectStockDlg picker(frame);
      picker.m_nMode = PICK_OPEN;
      picker.DoModal();
      return TRUE;
    }
    case ID_SELECT_RANGE: {
      CSelectRangeDlg dialog(frame);
      dialog.m_nMode = RANGEDLG_FREQUENT_SECTORS;
      dialog.DoModal();
      return TRUE;
    }
    default:
      return FALSE;
  }
}

void RunSectorJobDialog(int kind, LPARAM payload) {
  CWnd* window = LiveWindowOf(payload);
  // A payload that matches no window ends the call before any dialog opens, and a kind other than
  // 1 or 2 does nothing.
  if (!window) return;
  if (kind == 1) {
    CAddToBlockDlg dialog(BLOCKDLG_CHOICE_ONLY, window);
    dialog.DoModal();
  } else if (kind == 2) {
    CSelectRangeDlg dialog(window);
    dialog.DoModal();
  }
}

void ShowAddToBlockDialog(CWnd* grid) {
  if (!grid || !::IsWindow(grid->m_hWnd)) return;
  CAddToBlockDlg dialog(BLOCKDLG_CHOICE_ONLY, grid);
  dialog.DoModal();
}

BOOL ChooseSectorClass(CWnd* parent, CString& chosen) {
  CBlockSubTypeSelect dialog(parent);
  // The caller's string is written only on OK with a non-empty result, so a cancel keeps its old
  // value.
  if (dialog.DoModal() != IDOK || dialog.m_strResult.IsEmpty()) return FALSE;
  chosen = dialog.m_strResult;
  return TRUE;
}

BOOL HasSectorWizard() { return TRUE; }

void RunSectorIndexSettings(CWnd* parent) {
  CBlockIndexSetting dialog(parent);
  dialog.DoModal();
}

BOOL RunSectorWizard(CWnd* parent, LPCSTR sectorClass, LPCSTR sector) {
  PAKBlockWIZDlg wizard(parent);
  wizard.m_strBlockClass = sectorClass ? sectorClass : "";
  wizard.m_strBlockName = sector ? sector : "";
  return wizard.DoModal() == IDOK;
}

namespace {

// The status strip's periodic requests carry the stocks of the active page and of the watch
// windows (the alarm list): the batch names every stock whose pushes are wanted.
void CollectWatchedStocks(CWnd* frame, CPtrArray* stocks) {
  if (CQvChildFrame* page = DYNAMIC_DOWNCAST(CQvChildFrame, frame); page && stocks)
    page->CollectRequests(stocks, -1, nullptr, nullptr);
  CWnd* list = GetAlarmListDialog();
  if (!list || !stocks) return;
  CCodeInfoArray codes;
  // Request 7 has the list fill the array before SendMessage returns. Codes that match no known
  // stock are skipped, and the rest are added without checking whether the page already supplied
  // them.
  list->SendMessage(g_nMsgCompileData, 7, (LPARAM)&codes);
  for (INT_PTR i = 0; i < codes.GetSize(); ++i)
    if (CStockInfo* stock = FindStockByCode(&codes[i], FALSE)) stocks->Add(stock);
}

// The page layer's sector manager (its end code), stock picker and the analysis reports' range.
int RunSectorManagerForPage(int mode) {
  CAddToBlockDlg dialog(mode, nullptr);
  return (int)dialog.DoModal();
}

int PickStockForPage(int mode, StockItemInfo* target) {
  CSelectStockDlg picker(GetMainFrame());
  picker.m_nMode = (short)mode;
  // The caller's record is handed to the picker before it runs, so it must stay valid until
  // DoModal returns.
  picker.m_pResult = target;
  return picker.DoModal() == IDOK ? 1 : 0;
}

BOOL ChooseReportRange(CGridReportAnalysisBase* grid) {
  if (!grid || !::IsWindow(grid->m_hWnd)) return FALSE;
  CSelectRangeDlg dialog(grid);
  return dialog.DoModal() == IDOK;
}

}  // namespace

void BindSectorAlarmHost() {
  // Static because its address is handed to both bindings, which are used long after this function
  // has returned.
  static CSectorAlarmHost host;
  BindHost<CAlarmHost>(&host);
  BindHost<CDataWindowHost>(&host);
  GetBarServices().collectFrameRequests = CollectWatchedStocks;
  GetPageLayerServices().runSectorManager = RunSectorManagerForPage;
  GetPageLayerServices().pickStock = PickStockForPage;
  CGridReportAnalysisBase::GetHooks().chooseRange = ChooseReportRange;
}

}  // namespace terminal
