#include "join/OpenPages.h"

#include "app/MainFrm.h"
#include "join/TerminalJoin.h"
#include "join/TerminalPageFrame.h"
#include "charts/kline/CutTechAnalysis.h"
#include "charts/trend/CutStockTrend.h"
#include "foundation/DamagedFiles.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "localdata/StoreFile.h"
#include "market/StockFind.h"
#include "pages/QvDocManager.h"
#include "pages/PageFrameLink.h"
#include "pages/PageSettings.h"
#include "pages/PageTable.h"
#include "pages/ViewCutPage.h"
#include "resources/Resource.h"
#include "grid/reports/GridTableReport.h"
#include "grid/table/ColumnCatalogue.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr char kSection[] = "OpenPages";

// Templates whose pages are reopened by template: the quote board and the technical page.
bool IsKnownTemplate(int id) { return id == 26201 || id == -1 || id == 26043 || LookupPageTemplate((SHORT)id); }

bool IsSafePageName(const CString& name) {
  if (name.IsEmpty() || name.GetLength() > 64) return false;
  return name.FindOneOf("\\/:*?\"<>|\r\n") < 0 && name.Find("..") < 0;
}

CTerminalPageFrame* AsPageFrame(CFrameWnd* frame) { return DYNAMIC_DOWNCAST(CTerminalPageFrame, frame); }

CString CodeText(const CodeInfo& code) {
  if (code.wMarketType == 0) return CString();
  CString text;
  text.Format("%04X:%s", code.wMarketType, (LPCSTR)CString(code.szCode, (int)strnlen(code.szCode, sizeof code.szCode)));
  return text;
}

bool ParseCodeText(const CString& text, CodeInfo& code) {
  code = CodeInfo{};
  if (text.IsEmpty()) return true;
  const int colon = text.Find(':');
  if (colon != 4) return false;
  const CString type = text.Left(4), digits = text.Mid(5);
  if (type.SpanIncluding("0123456789ABCDEFabcdef") != type) return false;
  if (digits.IsEmpty() || digits.GetLength() > 6) return false;
  if (digits.SpanIncluding("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") != digits) return false;
  code.wMarketType = (WORD)strtoul(type, nullptr, 16);
  memset(code.szCode, 0, sizeof code.szCode);
  memcpy(code.szCode, (LPCSTR)digits, digits.GetLength());
  return code.wMarketType != 0;
}

// A list row of a report beyond any market's size is not a row.
constexpr int kMaxListRow = 100000;
// Window rectangles stay within what a screen can hold.
constexpr int kMaxCoordinate = 32767;

bool ParsePlace(const CString& text, CRect& place) {
  int l = 0, t = 0, r = 0, b = 0;
  char rest = 0;
  if (sscanf(text, "%d,%d,%d,%d%c", &l, &t, &r, &b, &rest) != 4) return false;
  for (int v : {l, t, r, b})
    if (v < -kMaxCoordinate || v > kMaxCoordinate) return false;
  if (r < l || b < t) return false;
  place.SetRect(l, t, r, b);
  return true;
}

// Set aside whole: the next close writes the list anew beside it.
BOOL Damaged(LPCSTR path, LPCSTR why) {
  SetAsideDamagedFile(path, why, "未恢复上次打开的页面");
  return FALSE;
}

// Targets of pages that a command opened and that their name alone does not bring back.
constexpr int kDetailTemplate = 26023, kAnalysisTemplate = 26024, kFinanceChartTemplate = 30649;
// Pages of one stock that their name alone would open on another: the finance chart, the finance
// statements, the comparison.
bool KeepsItsStock(int templateId) { return templateId == kFinanceChartTemplate || templateId == 26025 || templateId == 29899; }
constexpr int kIntradayItem = 96, kSectorReportItem = 144;
bool IsDetailItem(int item) { return item >= 97 && item <= 104; }
bool IsRestoredItem(int item) { return item == 0 || item == kIntradayItem || item == kSectorReportItem || IsDetailItem(item); }

// The target worth keeping of a page: the intraday chart's stock, a detail page's stock and kind,
// the analysis page's sector report, the stock of a page of one stock.
void CollectItem(CViewCutPage* view, int templateId, OpenPageEntry& page) {
  const StockItemInfo* item = view->GetItem();
  CStockInfo* stock = view->GetStock();
  if (templateId == -1 && dynamic_cast<CCutStockTrend*>(view->GetCurrentPane()) && stock) {
    page.item = kIntradayItem;
    page.code = stock->m_code;
  } else if (templateId == kDetailTemplate && IsDetailItem(item->category) && item->code.wMarketType) {
    page.item = item->category;
    page.itemFlags = item->flags;
    page.code = item->code;
  } else if (templateId == kAnalysisTemplate && item->category == kSectorReportItem) {
    page.item = kSectorReportItem;
  } else if (KeepsItsStock(templateId) && stock) {
    page.code = stock->m_code;
  }
}

// The page opened by its name asks again for what it showed: the detail of its stock, the sector
// report (which computes, shows saved results or says why it cannot), a page's one stock.
void RestoreItem(CFrameWnd* frame, const OpenPageEntry& page) {
  auto* view = DYNAMIC_DOWNCAST(CViewCutPage, AsPageFrame(frame) ? AsPageFrame(frame)->GetCutPageView() : nullptr);
  if (view && KeepsItsStock(page.templateId) && page.code.wMarketType) {
    StockItemInfo item;
    item.Clear();
    item.code = page.code;
    view->ChangeStock(&item, 1, 1, 0, 0);
    return;
  }
  if (!view || page.item == 0) return;
  if (page.templateId == kDetailTemplate && IsDetailItem(page.item)) {
    if (!FindStockByCode(&page.code, FALSE)) return;
    StockItemInfo item;
    item.Clear();
    item.category = page.item;
    item.flags = page.itemFlags;
    item.code = page.code;
    view->OpenReportItem(item, kDetailTemplate, 1);
    if (CPageFrameLink* link = GetPageFrameLink(frame)) link->RefreshRequests();
  } else if (page.templateId == kAnalysisTemplate && page.item == kSectorReportItem) {
    frame->SendMessage(WM_COMMAND, ID_REPORT_HOT_SECTORS, 0);
  }
}

// The report grid of a report page; null on other pages.
CGridTableReport* ReportOf(CViewCutPage* view) {
  if (!view || !view->IsTablePage()) return nullptr;
  CPageTable* table = GetPageTable(view->GetTableWnd());
  return table ? dynamic_cast<CGridTableReport*>(table->GetTableGrid()) : nullptr;
}

// The report takes its saved order again and asks for the page that holds its row bar; the bar
// lands on its stock when that page comes.
void RestoreReportOrder(CFrameWnd* frame, const OpenPageEntry& page) {
  auto* view = DYNAMIC_DOWNCAST(CViewCutPage, AsPageFrame(frame) ? AsPageFrame(frame)->GetCutPageView() : nullptr);
  CGridTableReport* report = ReportOf(view);
  if (!report || page.sortId < 0) return;
  const int column = report->FindColumnById(page.sortId);
  if (column < 0) return;
  report->SetSortColumn(column);
  report->SetSortAscending(page.ascending);
  if (page.listRow >= 0 && page.listRow < report->GetRowStocks().GetSize()) report->GoToRowPage(page.listRow, TRUE);
  report->SetPendingFocusStock(page.focus.wMarketType ? FindStockByCode(&page.focus, FALSE) : nullptr);
  report->RequestOwnData(column, -1, 1);
}

// Built-in pages whose contents are the user's own layout (the split page's units and what each
// shows, the multi-stock page's panes) come back from the page file their close wrote; their
// template alone would bring them back empty.
constexpr int kMultiTemplate = 29856;
bool ReopensFromPageFile(int id) { return id == PAGEID_SPLIT || id == kMultiTemplate; }

CFrameWnd* OpenFromPageFile(const OpenPageEntry& entry) {
  PageSetting page;
  if (!ReopensFromPageFile(entry.templateId) || GetPageSettings()->ReadPage(entry.name, &page) == 0 ||
      page.m_nPageId != entry.templateId)
    return nullptr;
  CFileStatus status;
  if (!CFile::GetStatus(page.GetFilePath(".qte"), status) || status.m_size == 0) return nullptr;
  CQvMultiDocTemplate* pageTemplate = LookupPageTemplate((SHORT)page.m_nPageId);
  CFrameWnd* frame = pageTemplate ? pageTemplate->OpenPage(&page) : nullptr;
  if (!frame) return nullptr;
  if (CPageFrameLink* link = GetPageFrameLink(frame)) {
    link->SetPageDescriptor(&page, 1);
    link->RecalcLayoutOnce();
  }
  return frame;
}

}  // namespace

CString GetOpenPagesPath() { return GetSpecialPath(SF_SETTING) + "OpenPages.ini"; }

BOOL WriteOpenPages(LPCSTR path, const OpenPageList& list) {
  CString text;
  text.Format("[%s]\r\nCount=%d\r\nActive=%d\r\n", kSection, (int)list.pages.size(), list.active);
  for (size_t i = 0; i < list.pages.size() && (int)i < kMaxOpenPages; ++i) {
    const OpenPageEntry& page = list.pages[i];
    CString lines;
    lines.Format("Name%d=%s\r\nTemplate%d=%d\r\nStock%d=%s\r\nPeriod%d=%d\r\n", (int)i, (LPCSTR)page.name, (int)i,
                 page.templateId, (int)i, (LPCSTR)CodeText(page.code), (int)i, page.period);
    text += lines;
    lines.Format("Item%d=%d\r\nItemFlags%d=%lu\r\n", (int)i, page.item, (int)i, (unsigned long)page.itemFlags);
    text += lines;
    lines.Format("Sort%d=%d\r\nAscending%d=%d\r\nRow%d=%d\r\nFocus%d=%s\r\nNormal%d=%d\r\nPlace%d=%d,%d,%d,%d\r\n",
                 (int)i, page.sortId, (int)i, page.ascending, (int)i, page.listRow, (int)i,
                 (LPCSTR)CodeText(page.focus), (int)i, page.normal, (int)i, page.place.left, page.place.top,
                 page.place.right, page.place.bottom);
    text += lines;
  }
  return WriteFileWhole(path, (LPCSTR)text, (size_t)text.GetLength());
}

BOOL ReadOpenPages(LPCSTR path, OpenPageList& list) {
  list = OpenPageList{};
  if (::GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) return FALSE;
  const int count = ReadProfileIntDefault(kSection, "Count", -1, path);
  if (count < 0 || count > kMaxOpenPages) return Damaged(path, "页面数目无效");
  const int active = ReadProfileIntDefault(kSection, "Active", -1, path);
  if (active < -1 || active >= count) return Damaged(path, "当前页面无效");
  OpenPageList read;
  read.active = active;
  for (int i = 0; i < count; ++i) {
    CString key;
    OpenPageEntry page;
    key.Format("Name%d", i);
    page.name = ReadProfileStringCopy(kSection, key, "", path);
    key.Format("Template%d", i);
    page.templateId = ReadProfileIntDefault(kSection, key, 0, path);
    key.Format("Stock%d", i);
    const CString stock = ReadProfileStringCopy(kSection, key, "", path);
    key.Format("Period%d", i);
    page.period = ReadProfileIntDefault(kSection, key, 0, path);
    if (!IsSafePageName(page.name) || !IsKnownTemplate(page.templateId) || !ParseCodeText(stock, page.code) ||
        page.period < 0 || page.period > KPERIOD_MIN180)
      return Damaged(path, "页面记录损坏");
    // The report's order and row bar and the window's size came later: files without them
    // restore the pages as before.
    key.Format("Sort%d", i);
    page.sortId = ReadProfileIntDefault(kSection, key, -1, path);
    key.Format("Ascending%d", i);
    page.ascending = ReadProfileIntDefault(kSection, key, 0, path);
    key.Format("Row%d", i);
    page.listRow = ReadProfileIntDefault(kSection, key, -1, path);
    key.Format("Focus%d", i);
    const CString focus = ReadProfileStringCopy(kSection, key, "", path);
    key.Format("Item%d", i);
    page.item = ReadProfileIntDefault(kSection, key, 0, path);
    key.Format("ItemFlags%d", i);
    page.itemFlags = (DWORD)strtoul(ReadProfileStringCopy(kSection, key, "0", path), nullptr, 10);
    key.Format("Normal%d", i);
    page.normal = ReadProfileIntDefault(kSection, key, 0, path);
    key.Format("Place%d", i);
    const CString place = ReadProfileStringCopy(kSection, key, "0,0,0,0", path);
    if (page.sortId < -1 || page.sortId > 0xFFFF || (page.ascending != 0 && page.ascending != 1) ||
        page.listRow < -1 || page.listRow > kMaxListRow || !ParseCodeText(focus, page.focus) ||
        (page.normal != 0 && page.normal != 1) || !ParsePlace(place, page.place) || !IsRestoredItem(page.item))
      return Damaged(path, "页面记录损坏");
    read.pages.push_back(page);
  }
  list = read;
  return TRUE;
}

OpenPageList CollectOpenPages() {
  OpenPageList list;
  CMainFrame* main = GetMainFrame();
  if (!main || !main->m_hWndMDIClient) return list;
  CFrameWnd* active = GetActiveChildFrame(main);
  // Pages share the maximised state of the page in front: the pages behind it are not zoomed
  // themselves, but they come back maximised too.
  const BOOL maximised = active && ::IsZoomed(active->m_hWnd);
  // The MDI client lists the most recently active child first: the saved order is the reverse,
  // so that reopening them in order leaves the same stacking.
  std::vector<CTerminalPageFrame*> frames;
  for (HWND child = ::GetWindow(main->m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (auto* frame = DYNAMIC_DOWNCAST(CTerminalPageFrame, CWnd::FromHandlePermanent(child))) frames.insert(frames.begin(), frame);
  for (CTerminalPageFrame* frame : frames) {
    const PageSetting* setting = frame->GetPageSetting();
    if (!setting || !IsSafePageName(setting->m_strName) || (int)list.pages.size() >= kMaxOpenPages) continue;
    OpenPageEntry page;
    page.name = setting->m_strName;
    page.templateId = setting->m_nPageId;
    if (auto* view = DYNAMIC_DOWNCAST(CViewCutPage, frame->GetCutPageView())) {
      if (auto* pane = dynamic_cast<CCutTechAnalysis*>(view->GetCurrentPane())) {
        if (CStockInfo* stock = view->GetStock()) page.code = stock->m_code;
        page.period = pane->GetPeriod();
      }
      CollectItem(view, page.templateId, page);
      if (CGridTableReport* report = ReportOf(view)) {
        const int sortColumn = report->GetSortColumn();
        if (CQvGridColumn* column = sortColumn >= 0 ? report->GetColumnRecord(sortColumn) : nullptr) {
          page.sortId = (WORD)column->GetId();
          page.ascending = report->GetSortAscending() ? 1 : 0;
        }
        if (CStockInfo* stock = report->GetFocusStock()) {
          page.focus = stock->m_code;
          page.listRow = std::clamp(report->GetFocusListRow(), -1, kMaxListRow);
        }
      }
    }
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!maximised && ::GetWindowPlacement(frame->m_hWnd, &placement) && !::IsZoomed(frame->m_hWnd)) {
      page.normal = 1;
      page.place = placement.rcNormalPosition;
    }
    if (frame == active) list.active = (int)list.pages.size();
    list.pages.push_back(page);
  }
  return list;
}

BOOL SaveOpenPages() {
  const OpenPageList list = CollectOpenPages();
  if (!GetMainFrame()) return FALSE;
  if (!WriteOpenPages(GetOpenPagesPath(), list)) {
    WriteRunLog(FormatErrorReport("Corvanex", "OpenPages", __LINE__, "OpenPages.ini 写入失败"));
    return FALSE;
  }
  return TRUE;
}

int RestoreOpenPages() {
  OpenPageList list;
  if (!ReadOpenPages(GetOpenPagesPath(), list)) return 0;
  int opened = 0;
  CFrameWnd* activeFrame = nullptr;
  for (size_t i = 0; i < list.pages.size(); ++i) {
    const OpenPageEntry& page = list.pages[i];
    CFrameWnd* frame = nullptr;
    if (page.templateId == -1) {
      CStockInfo* stock = page.code.wMarketType ? FindStockByCode(&page.code, FALSE) : nullptr;
      if (page.item == kIntradayItem && stock)
        frame = terminal::OpenStockTrendChart(stock);
      else
        frame = terminal::OpenStockKLinePage(stock, page.period);
    } else if (page.templateId == 26201 && page.name == "动态显示牌") {
      frame = terminal::OpenQuoteBoard();
    } else if (!(frame = OpenFromPageFile(page)) && !OpenPageOrDefault(page.name, &frame)) {
      frame = nullptr;
    }
    if (!frame) continue;
    RestoreItem(frame, page);
    RestoreReportOrder(frame, page);
    if (page.normal && !page.place.IsRectEmpty()) {
      // A page the user had brought to its normal size comes back so, where it was.
      ::ShowWindow(frame->m_hWnd, SW_RESTORE);
      frame->MoveWindow(page.place);
    }
    ++opened;
    if ((int)i == list.active) activeFrame = frame;
  }
  if (activeFrame) activeFrame->ActivateFrame(-1);
  return opened;
}
