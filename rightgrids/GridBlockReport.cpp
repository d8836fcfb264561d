// The sector report grid, its sector refresh worker, its quote snapshot and its report file.
#include "rightgrids/GridBlockReport.h"

#include <algorithm>
#include <cstring>

#include "app/MainFrm.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/SectorLists.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/DamagedFiles.h"
#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "foundation/SectorFile.h"
#include "globals/Messages.h"
#include "grid/table/ColumnCatalogue.h"
#include "market/CommDataManager.h"
#include "market/CommLink.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "pageframe/HostRoles.h"
#include "pageframe/PageCommands.h"
#include "pageframe/QvChildFrame.h"
#include "uikit/TevButton.h"

// A report run passes through several messages. ID_BLOCK_REPORT_RECALC with -1 starts the worker
// that reads the sectors; its end brings RefreshReport, which rebuilds the rows and calls
// StartReport. That shows saved results or requests quotes; the last answer posts
// ID_BLOCK_REPORT_RUN to the page frame, and the same code with a non-negative parameter makes the
// grid hand out its task. Results then come back as code 4 and the end as code 5.
IMPLEMENT_DYNCREATE(CGridBlockReport, CGridReportAnalysisBase)

BEGIN_MESSAGE_MAP(CGridBlockReport, CGridReportAnalysisBase)
  ON_WM_CREATE()
  ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

constexpr UINT_PTR kQuoteTimer = 0x4B52;  // the snapshot's 30-second wait
constexpr UINT kQuoteWait = 30000;
// Eight bytes of code and four fields of four bytes each.
constexpr int kSnapshotRecord = 24;
constexpr const char* kTitle = "报表分析提示";
// The group the sector type dialog names "all sectors".
constexpr const char* kAllSectorsAlias = "全部板块股";

// The table sets both the order in which the captions are added and the list of columns the job
// gets.
const BlockReportJobInput::Column kReportColumns[] = {
    {BLOCK_COL_RISE, "涨幅(%)", "BK_ZHANGDIEFUDU"},    {BLOCK_COL_WEIGHTED_RISE, "权涨幅(%)", "BK_Q_ZHANGDIEFUDU"},
    {BLOCK_COL_VOLUME, "成交量", "BK_Vol"},            {BLOCK_COL_AMOUNT, "成交金额", "BK_Amount"},
    {BLOCK_COL_DEAL, "成交比率(%)", "BK_Deal"},        {BLOCK_COL_TURNOVER, "换手率(%)", "BK_HuanShouLv"},
    {BLOCK_COL_PE, "市盈率(%)", "BK_ShiYing"},         {BLOCK_COL_LEADER, "领涨股票", "BK_LingZhang"},
    {BLOCK_COL_LAGGARD, "领跌股票", "BK_LingDie"},     {BLOCK_COL_COUNT, "股票数", "BK_Num"},
};

// The quote column whose display a report column takes; -1 for a column of the report's own.
struct DisplayColumn {
  const char* caption;
  int catalogueId;
};
const DisplayColumn kDisplayColumns[] = {
    {"涨幅(%)", 10057},   {"权涨幅(%)", 10057}, {"成交量", 10051},  {"成交金额", 10067}, {"成交比率(%)", -1},
    {"换手率(%)", 10122}, {"市盈率(%)", 10124}, {"领涨股票", -1},   {"领跌股票", -1},    {"股票数", -1},
};
// Null for a null or unknown caption; the callers then fall back to the base class.
const DisplayColumn* FindDisplayColumn(LPCSTR caption) {
  for (const auto& column : kDisplayColumns)
    if (caption && strcmp(column.caption, caption) == 0) return &column;
  return nullptr;
}
// A substring search, so that the weighted rise column matches as well as the plain one.
bool IsRiseCaption(LPCSTR caption) { return caption && strstr(caption, "涨幅(%)") != nullptr; }

void LogReportError(int line, LPCSTR description) {
  CString text;
  text.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "Corvanex", "GridBlockReport", line, description);
  WriteRunLog(text);
}

// Packs the day into one decimal number and, in the function below, the time: 9:05:07 becomes
// 90507. Such numbers compare in order, but their difference is not a count of days or seconds.
int TodayOfClock() {
  const CTime now = CTime::GetCurrentTime();
  return now.GetYear() * 10000 + now.GetMonth() * 100 + now.GetDay();
}
int NowOfClock() {
  const CTime now = CTime::GetCurrentTime();
  return now.GetHour() * 10000 + now.GetMinute() * 100 + now.GetSecond();
}
CWnd* ActivePageFrame() {
  CFrameWnd* frame = GetActiveChildFrame();
  return frame && ::IsWindow(frame->m_hWnd) ? frame : nullptr;
}
BOOL PageFrameOnline() {
  auto* page = dynamic_cast<CQvChildFrame*>(ActivePageFrame());
  return page && page->GetCommManager() && page->GetCommManager()->GetConnectedLink(COMM_CLASS_QUOTES) != nullptr;
}

bool IsTextColumn(int id) { return id == BLOCK_COL_LEADER || id == BLOCK_COL_LAGGARD || id == COLID_NAME || id == COLID_CODE; }

// What the refresh worker gets and hands back: it owns the record and frees it.
struct SectorRefreshJob {
  HWND grid = nullptr;
  CStringArray names;       // the system sectors, read on the user-interface thread
  CStringArray groupNames;  // the groups of the definition files
};
// The worker's progress: the user-interface thread moves the dialog and answers whether the
// dialog is still open.
struct SectorRefreshProgress {
  float position;
  LPCSTR text;
};

// SendMessage to a window of another thread returns only when that thread has handled it, so data
// on the worker's stack stays alive for the handler. A grid that is gone gives 0, which the worker
// takes as an order to stop.
LRESULT SendReport(HWND grid, WPARAM code, LPARAM data) {
  return grid && ::IsWindow(grid) ? ::SendMessage(grid, g_nMsgCompileData, code, data) : 0;
}

}  // namespace

const BlockReportJobInput::Column* GetBlockReportColumns(int* count) {
  if (count) *count = (int)(sizeof kReportColumns / sizeof kReportColumns[0]);
  return kReportColumns;
}

// Shared by the grids and the refresh worker. It is deliberately not deleted, so a worker still
// running at program exit finds it in place.
BlockReportModule& GetBlockReportModule() {
  static BlockReportModule* module = new BlockReportModule;
  return *module;
}

// The clock, the online test and the page frame are reached through replaceable hooks. A hook may
// be empty, which is why each caller tests it before the call.
CGridBlockReport::Environment& CGridBlockReport::GetEnvironment() {
  static Environment environment{TodayOfClock, NowOfClock, PageFrameOnline, ActivePageFrame};
  return environment;
}

CGridBlockReport::CGridBlockReport() {
  SetDisplayName("[热门板块分析报表]");
  DefineReportColumns();
  BlockReportModule& module = GetBlockReportModule();
  // The input points at the module's containers themselves. A refresh or a snapshot replaces their
  // contents but not the objects, so the pointers hold from one run to the next.
  m_input.sectors = &module.sectors;
  m_input.quotes = &module.quotes;
  m_input.columns = GetBlockReportColumns(&m_input.columnCount);
}

CGridBlockReport::~CGridBlockReport() {
  UnregisterCommDataWindow(this);  // the window may be gone already; the list must still forget it
  // The captions were made by DefineReportColumns and belong to this grid.
  for (INT_PTR i = 0; i < m_reportCaptions.GetSize(); ++i) delete static_cast<AnalysisCaption*>(m_reportCaptions[i]);
  m_reportCaptions.RemoveAll();
}

int CGridBlockReport::OnCreate(LPCREATESTRUCT cs) {
  if (CGridReportAnalysisBase::OnCreate(cs) == -1) return -1;
  // Registered only after the base class has created the window; a failed creation leaves no entry
  // behind from here.
  RegisterCommDataWindow(this);
  return 0;
}

BOOL CGridBlockReport::IsOnline() { return GetEnvironment().online && GetEnvironment().online(); }
CWnd* CGridBlockReport::Frame() { return GetEnvironment().frame ? GetEnvironment().frame() : nullptr; }

// ---- columns and rows

void CGridBlockReport::DefineReportColumns() {
  for (const auto& column : kReportColumns) {
    auto* caption = new AnalysisCaption;
    caption->id = column.id;
    caption->caption = column.caption;
    m_reportCaptions.Add(caption);
  }
}

int CGridBlockReport::CaptionToDisplayFlags(LPCSTR caption) {
  const DisplayColumn* column = FindDisplayColumn(caption);
  if (column == nullptr) return CGridReportAnalysisBase::CaptionToDisplayFlags(caption);
  // -1 stands both for a column of the report's own and for a catalogue column without flags;
  // either way the base class's flags are taken and extended below.
  const int flags = column->catalogueId != -1 ? GetEffectiveColumnFlags(column->catalogueId) : -1;
  if (flags != -1) return flags;
  const int base = CGridReportAnalysisBase::CaptionToDisplayFlags(caption);
  return base | (IsRiseCaption(caption) ? 0x60800 : 0x10100);
}

int CGridBlockReport::CaptionToColorItem(LPCSTR caption) {
  const DisplayColumn* column = FindDisplayColumn(caption);
  if (column == nullptr) return CGridReportAnalysisBase::CaptionToColorItem(caption);
  // -1 means no colour item, for the report's own columns as well as for a missing catalogue
  // entry.
  if (column->catalogueId == -1) return -1;
  CQvColumnDef* def = GetColumnDefinition(column->catalogueId);
  return def ? def->m_colorItem : -1;
}

void CGridBlockReport::SetupColumns(LPCSTR name) {
  DeleteColumns(-1, -1);
  AddColumnById(10073);
  AddColumnById(COLID_NAME);
  CQvGridTable::SetupColumns(name);
  // The caption columns are applied to a table that has at least one row, and that row fixed as
  // the header.
  if (m_nRows < 1) SetRowCount(1);
  if (m_nFixedRows < 1) SetFixedRowCount(1);
  ApplyCaptionColumns(&m_reportCaptions);
  // Room for each caption whole, and for a value of ten characters.
  for (INT_PTR i = 0; i < m_reportCaptions.GetSize(); ++i) {
    const auto* caption = static_cast<const AnalysisCaption*>(m_reportCaptions[i]);
    // A caption of length 11 gets 13 characters, one of length 6 the minimum of 10. A column that
    // is not in the table is passed over.
    if (CQvGridColumn* column = FindColumnRecordById(caption->id, nullptr))
      column->SetWidthChars(std::max(caption->caption.GetLength() + 2, 10));
  }
  m_columnKinds.SetAt(BLOCK_COL_RISE, 2);
  m_columnKinds.SetAt(BLOCK_COL_WEIGHTED_RISE, 2);
  m_columnKinds.SetAt(BLOCK_COL_COUNT, 3);
}

void CGridBlockReport::SetChosenGroup(LPCSTR name) {
  CString chosen = name ? name : "";
  // The sector type dialog's "all sectors" is this report's default group.
  if (chosen.IsEmpty() || chosen == kAllSectorsAlias) chosen = BLOCK_GROUP_ALL;
  // A different group may ask for one refresh again; choosing the same group leaves the mark that
  // Initialize uses to stop repeated asking.
  if (chosen != m_chosenGroup) m_refreshAskedFor.Empty();
  m_chosenGroup = chosen;
}

void CGridBlockReport::TakeRefreshedGroups() {
  BlockReportModule& module = GetBlockReportModule();
  m_groups.clear();
  // The entries start without a sector list; LoadGroupSectors fills it when the group is first
  // shown.
  for (const CString& name : module.groupNames) m_groups.push_back({name, nullptr});
}

// Turns the group's names into indexes into the module's sector list, once per entry. With the
// names B, X, A and the sectors A, B the list is 1, 0: it follows the order of the names, and a
// name without a sector record drops out. The result is the number of sectors found.
int CGridBlockReport::LoadGroupSectors(int group) {
  if (group < 0 || group >= (int)m_groups.size()) return 0;
  SectorGroupEntry& entry = m_groups[(size_t)group];
  // An empty list also counts as loaded, so the files are not read again until a refresh resets
  // the entry.
  if (entry.sectors) return (int)entry.sectors->size();
  entry.sectors = std::make_unique<std::vector<int>>();
  CStringArray names;
  if (entry.name == BLOCK_GROUP_ALL) {
    if (CPublicData* settings = GetPublicData()) settings->GetBlockNames(BLOCK_NAMES_SYSTEM, &names, nullptr, nullptr);
  } else {
    const CString folder = GetSpecialPath(SF_BLOCK);
    ReadIniNames(entry.name, names, folder + "UsrDefblock.def", folder + "block.def");
  }
  const auto& sectors = GetBlockReportModule().sectors;
  for (INT_PTR n = 0; n < names.GetSize(); ++n)
    for (size_t s = 0; s < sectors.size(); ++s)
      if (sectors[s]->key.CompareNoCase(names[n]) == 0) {
        entry.sectors->push_back((int)s);
        break;
      }
  return (int)entry.sectors->size();
}

void CGridBlockReport::SetRowStocks(const std::vector<CStockInfo*>& stocks) {
  ClearResults(TRUE, 0);
  if (stocks.empty()) return;
  // The first places stand for the fixed rows and hold no stock, so that row numbers and array
  // positions agree.
  m_rowStocks.SetSize(std::max(m_nFixedRows, 1));
  for (CStockInfo* stock : stocks) m_rowStocks.Add(stock);
}

// Fills the rows with the chosen group's sectors. An unknown group leads to one refresh while
// online; offline, or when that refresh did not bring the group, the table is set up without stock
// rows.
void CGridBlockReport::Initialize(CQvGridCreateParam* param) {
  if (param == nullptr) return;
  int found = -1;
  for (size_t g = 0; g < m_groups.size() && found < 0; ++g)
    if (m_groups[g].name.CompareNoCase(m_chosenGroup) == 0) found = (int)g;
  std::vector<CStockInfo*> rows;
  if (found >= 0) {
    // The group exists, so if a later refresh loses it, it may be asked for once more.
    m_refreshAskedFor.Empty();
    LoadGroupSectors(found);
    const auto& sectors = GetBlockReportModule().sectors;
    for (int index : *m_groups[(size_t)found].sectors)
      if (index >= 0 && index < (int)sectors.size())
        if (CStockInfo* stock = FindSectorIndex(sectors[(size_t)index]->key, 2)) rows.push_back(stock);
  } else if (IsOnline() && m_refreshAskedFor != m_chosenGroup) {
    // A group no refresh has produced yet: the sectors are refreshed once for it. A name that no
    // refresh produces would otherwise start refresh after refresh while online.
    m_refreshAskedFor = m_chosenGroup;
    ++m_refreshAsks;
    // Posted rather than sent, so the refresh starts after the current set-up has unwound; -1 asks
    // for the sectors to be read first. The rows stay as they are until then.
    PostMessage(g_nMsgCompileData, ID_BLOCK_REPORT_RECALC, (LPARAM)-1);
    return;
  }
  // The stocks go in before the table is set up, because FillRange then fills the cells of the
  // page from them.
  SetRowStocks(rows);
  CQvGridCreateParam rowsParam = *param;
  rowsParam.rows = (int)rows.size();
  rowsParam.flags = (param->flags & CQvGridCreateParam::FROM_COLUMN_SET) | 0x200000;
  CQvGridTable::Initialize(&rowsParam);
  FillRange(GetCurrentPage());
}

// ---- the run

void CGridBlockReport::InitializeWithColumns() {
  CQvGridCreateParam param;
  param.flags = CQvGridCreateParam::FROM_COLUMN_SET;
  param.rows = 1;
  param.columns = 1;
  param.fixedRows = 1;
  param.fixedColumns = 3;
  Initialize(&param);
}

CString CGridBlockReport::GetReportTitle() const {
  CString text;
  text.Format("股票:%s", m_chosenGroup.IsEmpty() ? BLOCK_GROUP_ALL : (LPCSTR)m_chosenGroup);
  return text;
}

void CGridBlockReport::RefreshReport() {
  // The positions set here, 0.8667 to 0.9, carry on from the 0.85 at which the worker ends; the
  // quote answer continues from 0.95.
  SetTitleText(10221, GetReportTitle());
  CProgressWindowLink* progress = GetBlockReportModule().progress;
  if (progress) {
    progress->SetText("正在初始化表格...");
    progress->SetPos(0.8667f);
  }
  DeleteNonFixedRows();
  if (progress) progress->SetPos(0.8833f);
  InitializeWithColumns();
  if (progress) progress->SetPos(0.9f);
  StartReport();
}

// Rebuilds the result map from m_state, which remains the copy that is saved. A sector is looked
// up by its long name, then by its short one, and left out if neither is known any more.
void CGridBlockReport::ShowSavedResults() {
  ClearResults(FALSE, -1);
  for (const auto& [code, row] : m_state.rows) {
    CStockInfo* sector = FindSectorIndex(row.name, 2);
    if (sector == nullptr) sector = FindSectorIndex(row.text, 2);
    if (sector == nullptr) continue;
    auto* map = new StockResultMap;
    // The number of hash buckets is set while the map is still empty.
    map->InitHashTable(17);
    for (const auto& [id, cell] : row.cells) {
      // The map gets cells of its own, so clearing the results does not touch the saved state.
      auto* copy = new ByteTwoTexts;
      copy->CopyFrom(&cell);
      map->SetAt(id, copy);
    }
    m_results.SetAt(sector, map);
  }
}

// Decides between saved results and a new calculation. A recalculation needs a connection and a
// new snapshot; any other start uses results that are still valid and requests quotes when there
// are none. Returns 0 when nothing was started or shown, otherwise 1.
int CGridBlockReport::StartReport() {
  if (IsRunning()) return 0;  // the running job's rows come; its quotes stay as they are
  const BOOL online = Frame() != nullptr && IsOnline();
  bool snapshot = false;
  const int today = GetEnvironment().today ? GetEnvironment().today() : TodayOfClock();
  const int now = GetEnvironment().now ? GetEnvironment().now() : NowOfClock();
  m_resultsNote.Empty();
  ShowStatusText();
  if (m_pendingCommand == ID_BLOCK_REPORT_RECALC) {
    if (!online) {
      ::MessageBox(m_hWnd, "对不起，只有在线的情况下才能运行此功能！", kTitle, MB_OK | MB_ICONWARNING);
    } else {
      snapshot = true;
    }
  } else {
    // The file is tried until one load succeeds; after that the state in memory is the one judged,
    // by the second branch. Results that were loaded but are too old lead to a snapshot.
    if (!m_resultsLoaded && LoadReport(nullptr) && m_state.IsValid(today, now)) {
      snapshot = false;
    } else if (m_resultsLoaded && m_state.IsValid(today, now)) {
      snapshot = false;
    } else {
      // Without a station the page frame answers the snapshot from the local store, so a report
      // that has no results of the hour is worked out offline too.
      snapshot = true;
    }
  }
  if (snapshot) {
    // The recalculation order is used up here. If it stayed, a mere change of group would demand a
    // new snapshot, or show the offline message, instead of using valid results.
    m_pendingCommand = ID_BLOCK_REPORT_RUN;
    // Remembered for the whole run: the status text names the local data, and the end of the job
    // does not save it.
    m_localSnapshot = !online;
    GetBlockReportModule().stockSet.clear();
    std::vector<CStockInfo*>& set = GetBlockReportModule().stockSet;
    if (CProgressWindowLink* progress = GetBlockReportModule().progress) progress->SetPos(0.9f);
    // Collects each stock once, though it may belong to many sectors, so the request does not
    // carry a code twice. Codes that find no stock are left out.
    for (const auto& sector : GetBlockReportModule().sectors)
      for (const CodeInfo& code : sector->members)
        if (CStockInfo* stock = FindStockByCode(&code, FALSE))
          if (std::find(set.begin(), set.end(), stock) == set.end()) set.push_back(stock);
    if (Frame() && !set.empty()) {
      m_quotePending = TRUE;
      ShowStatusText();
      return RequestQuoteSnapshot();
    }
    // No frame or no stocks: nothing can be requested, and this message with no result only closes
    // the progress window and ends the run.
    SendMessage(g_nMsgCompileData, BLOCK_REFRESH_ENDED, 0);
    ShowStatusText();
    return 0;
  }
  SendMessage(g_nMsgCompileData, BLOCK_REFRESH_ENDED, 0);
  // 重新计算 refused offline: the user is told what the rows show instead.
  if (!m_state.IsValid(today, now)) {
    if (m_state.rows.empty()) {
      m_resultsNote = "脱机无法计算板块数据，请联机后重新计算";
    } else {
      // The packed numbers are taken apart again: a time of 93015 gives 93015 / 10000 = 9 and
      // 93015 / 100 % 100 = 30, shown as 09:30.
      m_resultsNote.Format("脱机：显示%04d-%02d-%02d %02d:%02d的计算结果", m_state.date / 10000, m_state.date / 100 % 100,
                           m_state.date % 100, m_state.time / 10000, m_state.time / 100 % 100);
    }
  }
  // The results are put back before the table is set up, so that the cells filled there find them.
  ShowSavedResults();
  InitializeWithColumns();
  ShowStatusText();
  return 1;
}

void CGridBlockReport::ShowStatusText() {
  // The title strip says what the rows show, or why they show nothing.
  CString text;
  // The places for the fixed rows do not count: 11 entries with one header row are 10 sectors.
  const int rows = std::max(0, (int)m_rowStocks.GetSize() - std::max(m_nFixedRows, 1));
  // The order of the tests matters: missing sector data explains an empty table better than the
  // later cases, and the offline note goes before the plain count of rows.
  if (GetBlockReportModule().sectors.empty())
    text = "没有板块数据：请用数据下载功能更新板块数据。";
  else if (!m_resultsNote.IsEmpty())
    text = m_resultsNote;  // offline, saved results of another hour or none
  else if (rows == 0)
    text = "该分类没有可显示的板块。";
  else if (m_quotePending || IsRunning())
    text = m_localSnapshot ? "正在按本地数据计算..." : "正在刷新行情数据...";
  else if (GetResultCount() == 0)
    text = "没有计算结果：请连接行情主站或下载数据后重新计算。";
  else if (m_localSnapshot)
    text.Format("共 %d 个板块，按本地数据计算。", rows);
  else
    text.Format("共 %d 个板块。", rows);
  SetTitleText(10225, text);
}

void CGridBlockReport::ChooseSectorGroup() {
  // The sector type dialog: all sectors or one class of the definition files becomes the rows.
  CString chosen;
  if (!Host<CDialogHost>().ChooseSectorClass(this, chosen)) return;
  // A group is chosen without starting a refresh; RefreshReport uses the sectors already loaded.
  SetChosenGroup(chosen);
  RefreshReport();
}

int CGridBlockReport::OnAnalysisCommand(int command) {
  if (command == ID_BLOCK_REPORT_OPEN_LEADER || command == ID_BLOCK_REPORT_OPEN_LAGGARD) {
    const int id = command == ID_BLOCK_REPORT_OPEN_LEADER ? BLOCK_COL_LEADER : BLOCK_COL_LAGGARD;
    CStockInfo* sector = GetFocusStock();
    const CString name = GetCellText(sector ? FindResults(sector) : nullptr, id);
    // The cell holds the stock's name, so the stock is found again by that name. If none is found,
    // or there is no page frame, nothing is opened, but the command still counts as handled.
    CStockInfo* stock = name.IsEmpty() ? nullptr : FindStock(name, 0, 2, 0);
    CWnd* frame = Frame();
    if (stock && frame) {
      StockScope scope;
      scope.code = stock->m_code;
      // Sent, not posted: the scope lies on this function's stack and has to outlive the handling.
      frame->SendMessage(g_nMsgCompileDragData, 4096, (LPARAM)&scope);
    }
    return 1;
  }
  // The base class sees the command first, and its -1 stops this grid's own handling.
  if (CGridReportAnalysisBase::OnAnalysisCommand(command) == -1) return -1;
  if (command == ID_BLOCK_REPORT_GROUP) ChooseSectorGroup();
  if (command == ID_BLOCK_REPORT_RECALC) SendMessage(g_nMsgCompileData, ID_BLOCK_REPORT_RECALC, (LPARAM)-1);
  return 1;
}

void CGridBlockReport::ShowContextMenu(int x, int y, const CQvCellId&) {
  CTevMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, ID_BLOCK_REPORT_GROUP, "选择股票分类");
  menu.AppendMenu(MF_STRING, ID_BLOCK_REPORT_RECALC, "重新计算");
  menu.AppendMenu(MF_SEPARATOR, 0, "");
  menu.AppendMenu(MF_STRING, ID_BLOCK_REPORT_OPEN_LAGGARD, "打开领跌股票");
  menu.AppendMenu(MF_STRING, ID_BLOCK_REPORT_OPEN_LEADER, "打开领涨股票");
  CPoint at(x, y);
  ClientToScreen(&at);
  // The menu returns the chosen id itself and sends no command message, so the choice is carried
  // out once, below; 0 means it was dismissed.
  const int chosen = menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_NONOTIFY | TPM_RETURNCMD, at.x, at.y, this);
  if (chosen > 0) OnAnalysisCommand(chosen);
}

void CGridBlockReport::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  // These keys, and Ctrl+P below, end here without reaching the base class.
  if (key == VK_F1 || key == VK_F2 || key == VK_F5 || key == VK_F10) return;
  if (key == 'P' && (::GetKeyState(VK_CONTROL) & 0x8000)) return;
  CGridReportAnalysisBase::OnKeyDown(key, repeat, flags);
}

void CGridBlockReport::ResetReport() {
  CGridReportAnalysisBase::ResetReport();
  // With no rows the state is no longer valid, so the next start works out new results instead of
  // showing the old ones.
  m_state.rows.clear();
}

// ---- messages

LRESULT CGridBlockReport::OnCompileData(WPARAM wParam, LPARAM lParam) {
  // Handles what the job, the refresh worker and the page frame report or ask for. The return
  // value matters for two kinds of code: progress steps answer whether to go on, and the run codes
  // may return the address of the task.
  switch (wParam) {
    case 4: {
      const auto* progress = reinterpret_cast<const CalcProgress*>(lParam);
      if (progress == nullptr || progress->result == nullptr || progress->result->stock == nullptr) return 1;
      CGridReportAnalysisBase::OnCompileData(wParam, lParam);
      // StoreRowResult reads the sector's cells with FindResults and not from the message, so the
      // base class has to take the result in first.
      StoreRowResult(progress->result->stock);
      return 1;
    }
    case 5:
      CGridReportAnalysisBase::OnCompileData(wParam, lParam);
      // A job's end carries its flags; the frame's end of a run that never started (0) has nothing
      // to keep, and the results saved before stay. Results of the local store are not the
      // day's live ones: the file keeps the station's.
      if (lParam && !m_localSnapshot) SaveReport(nullptr);
      ShowStatusText();
      return 1;
    case 30:
      // The job names the columns the grid gave it: they stand already, with their formats.
      return 1;
    case BLOCK_REFRESH_DONE:
      // The new sectors must be in place before the groups are rebuilt and the rows are made from
      // both.
      AdoptRefresh(reinterpret_cast<SectorRefreshResult*>(lParam));
      TakeRefreshedGroups();
      RefreshReport();
      return 1;
    case BLOCK_REFRESH_ENDED:
      AdoptRefresh(reinterpret_cast<SectorRefreshResult*>(lParam));
      EndRefresh();
      CGridReportAnalysisBase::OnCompileData(wParam, lParam);
      return 1;
    case BLOCK_REFRESH_PROGRESS: {
      const auto* step = reinterpret_cast<const SectorRefreshProgress*>(lParam);
      // A closed dialog stops the worker; without any dialog it runs on.
      CProgressWindowLink* progress = GetBlockReportModule().progress;
      if (progress == nullptr) return 1;
      // A 0 makes the worker's next test fail, so it ends its loop and reports what it has.
      if (!progress->IsAlive()) return 0;
      if (step) {
        if (step->text) progress->SetText(step->text);
        progress->SetPos(step->position);
      }
      return 1;
    }
    case ID_BLOCK_REPORT_RECALC:
    case ID_BLOCK_REPORT_RUN:
      // A negative parameter asks for the sectors to be read first; the remembered code later
      // tells StartReport whether this was a recalculation. Without it the sender wants the task
      // itself.
      if ((INT_PTR)lParam < 0) {
        m_pendingCommand = (int)wParam;
        StartSectorRefresh();
        return 1;
      }
      SetTitleText(10221, GetReportTitle());
      m_task = CalcTask{};
      m_task.flags = (short)((m_task.flags & 0x20) | 0x2000);
      m_columnPair[0] = &m_input;
      m_columnPair[1] = nullptr;
      m_task.columnPair = m_columnPair;
      // The job reads the quote map until its end (5, also sent when it never starts): no new
      // snapshot may replace the map before then.
      MarkRunning();
      // The task is a member because the receiver goes on using it after this call has returned.
      return (LRESULT)&m_task;
    default:
      return CGridReportAnalysisBase::OnCompileData(wParam, lParam);
  }
}

// Copies one sector's finished cells into the state that SaveReport writes. The row is keyed by
// the sector's code, so a second result for it replaces the first.
void CGridBlockReport::StoreRowResult(CStockInfo* sector) {
  StockResultMap* map = FindResults(sector);
  if (map == nullptr) return;
  const CString code = sector->GetCode();
  BlockReportRow& row = m_state.rows[code];
  row.market = sector->m_code.wMarketType;
  row.code = code;
  row.name = sector->GetName();
  // The length is bounded by the field, as a name that fills it has no terminator.
  row.text = CString(sector->m_szName, (int)strnlen(sector->m_szName, sizeof sector->m_szName));
  // Cleared first, so that a column missing from the new result does not keep its old cell.
  row.cells.clear();
  POSITION pos = map->GetStartPosition();
  while (pos) {
    int id;
    ByteTwoTexts* cell;
    map->GetNextAssoc(pos, id, cell);
    if (cell) row.cells[id].CopyFrom(cell);
  }
}

// ---- sector refresh

void CGridBlockReport::EndRefresh() {
  BlockReportModule& module = GetBlockReportModule();
  if (module.progress) {
    module.progress->Destroy();
    module.progress = nullptr;
  }
  module.refreshRunning.store(0);
}

void CGridBlockReport::AdoptRefresh(SectorRefreshResult* result) {
  if (result == nullptr) return;
  BlockReportModule& module = GetBlockReportModule();
  // Group entries index the old list: they are built again from the new one.
  for (SectorGroupEntry& group : m_groups) group.sectors.reset();
  // Runs on the user-interface thread while the worker waits in its message, so the list can be
  // moved without a lock.
  module.sectors = std::move(result->sectors);
  // A refresh that was cut short has only part of the group names, and the earlier ones are kept
  // instead.
  if (result->whole) module.groupNames = std::move(result->groupNames);
}

// Opens the progress window, gathers the names and starts the worker. A refresh already running
// makes this call do nothing.
void CGridBlockReport::StartSectorRefresh() {
  BlockReportModule& module = GetBlockReportModule();
  if (module.refreshRunning.load()) return;
  // A window left from a run that still waits for its quotes is closed before a new one is made.
  if (module.progress) EndRefresh();
  module.progress = Host<CDialogHost>().CreateProgressWindow(Frame());
  if (module.progress) {
    module.progress->Show();
    module.progress->SetText("正在刷新板块数据...");
    module.progress->SetMode(4);
  }
  auto* job = new SectorRefreshJob;
  job->grid = m_hWnd;
  // The names come from the settings layer, which belongs to this thread; the worker reads the
  // member files.
  if (CPublicData* settings = GetPublicData()) settings->GetBlockNames(BLOCK_NAMES_SYSTEM, &job->names, nullptr, nullptr);
  const CString folder = GetSpecialPath(SF_BLOCK);
  ReadIniNames(nullptr, job->groupNames, folder + "UsrDefblock.def", folder + "block.def");
  if (job->names.GetSize() == 0) {
    // No thread has taken the job over, so it is freed here; the same holds when the thread cannot
    // be created.
    delete job;
    // The progress window is closed before the message box asks for attention.
    EndRefresh();
    // A definition file set aside as damaged is there: the words say so rather than that none is.
    const CString aside = GetSetAsideCopy(folder + "block.def");
    CString text = "对不起，没有板块定义文件。\n请用数据下载功能更新板块数据后再执行本功能！";
    if (!aside.IsEmpty())
      text.Format("对不起，板块定义文件已损坏，原文件保留为“%s”。\n请用数据下载功能更新板块数据后再执行本功能！",
                  (LPCSTR)aside);
    else if (::GetFileAttributes(folder + "block.def") != INVALID_FILE_ATTRIBUTES)
      text.Format("对不起，板块定义文件“%sblock.def”中没有可用的板块。\n请用数据下载功能更新板块数据后再执行本功能！",
                  (LPCSTR)folder);
    ::MessageBox(m_hWnd, text, kTitle, MB_OK | MB_ICONWARNING);
    return;
  }
  // Set here rather than by the worker: a second start is refused from this moment on.
  module.refreshRunning.store(1);
  // From here the job belongs to the thread, which frees it when it ends.
  HANDLE thread = ::CreateThread(nullptr, 0, SectorRefreshThreadProc, job, 0, nullptr);
  if (thread == nullptr) {
    delete job;
    EndRefresh();
    ::MessageBox(m_hWnd, "启动更新板块线程失败...", "板块分析提示", MB_OK | MB_ICONWARNING);
    return;
  }
  ::CloseHandle(thread);
}

// Reads the members of each system sector and collects the group names into a result on its own
// stack. The module's lists are not touched here; the grid takes the result over in a message. As
// each step waits for the user-interface thread, that thread must not in turn wait for this one.
DWORD WINAPI CGridBlockReport::SectorRefreshThreadProc(LPVOID parameter) {
  std::unique_ptr<SectorRefreshJob> job(static_cast<SectorRefreshJob*>(parameter));
  BlockReportModule& module = GetBlockReportModule();
  SectorRefreshResult result;
  auto& sectors = result.sectors;
  auto& groups = result.groupNames;
  // Reports a position and returns false when the dialog was closed or the grid is gone.
  auto step = [&](float position, LPCSTR text) {
    SectorRefreshProgress progress{position, text};
    return SendReport(job->grid, BLOCK_REFRESH_PROGRESS, (LPARAM)&progress) != 0;
  };
  bool ok = module.refreshRunning.load() != 0 && step(0.05f, nullptr);
  const INT_PTR n = job->names.GetSize();
  for (INT_PTR i = 0; ok && i < n; ++i) {
    if (!module.refreshRunning.load()) {
      ok = false;
      break;
    }
    auto sector = std::make_unique<SectorRecord>();
    sector->key = job->names[i];
    HGLOBAL codes = nullptr;
    // A name that does not pass the test is not used to read a file. The sector still gets its
    // record, with no members.
    const int count = IsPlainSectorName(sector->key) ? ReadBlkFile(codes, sector->key) : 0;
    if (codes) {
      if (const auto* records = static_cast<const CodeInfo*>(::GlobalLock(codes)))
        sector->members.assign(records, records + count);
      ::GlobalUnlock(codes);
      ::GlobalFree(codes);
    }
    sectors.push_back(std::move(sector));
    // The sectors take the stretch from 0.05 to 0.7: with 20 of them, the one at index 10 reports
    // 0.05 + 0.65 * 10 / 20 = 0.375.
    ok = step(0.05f + 0.65f * (float)i / (float)n, nullptr);
  }
  if (ok) {
    // The default group is in none of the definition files' lists used here, so it is put in front
    // by hand.
    groups.push_back(BLOCK_GROUP_ALL);
    const INT_PTR g = job->groupNames.GetSize();
    for (INT_PTR i = 0; ok && i < g; ++i) {
      groups.push_back(job->groupNames[i]);
      ok = module.refreshRunning.load() && step(0.7f + 0.15f * (float)(i + 1) / (float)g, nullptr);
    }
  }
  // Sectors loaded so far stay, even when the user closed the dialog; the groups only with a whole
  // refresh. The grid takes them while this thread waits in the message.
  result.whole = ok;
  if (!ok) {
    SendReport(job->grid, BLOCK_REFRESH_ENDED, (LPARAM)&result);
    module.refreshRunning.store(0);
    return 0;
  }
  step(0.85f, nullptr);
  // Cleared before the message: handling it may post a request for another refresh, which would be
  // refused while the flag still stood.
  module.refreshRunning.store(0);
  SendReport(job->grid, BLOCK_REFRESH_DONE, (LPARAM)&result);
  return 1;
}

// ---- quote snapshot

BYTE* CGridBlockReport::GetRequestData(const std::vector<CStockInfo*>* stocks, BYTE serial, int* size) {
  if (size) *size = 0;
  // The gate is open only inside RequestQuoteSnapshot, so a call from elsewhere gets no packet.
  if (!m_requestGate) return nullptr;
  const std::vector<CStockInfo*>& list = stocks && !stocks->empty() ? *stocks : GetBlockReportModule().stockSet;
  // The count travels in 16 bits, and a packet's length too.
  const int n = (int)std::min<size_t>(list.size(), (0x7FFF - 36) / 8);
  if (n <= 0) return nullptr;
  const int bytes = 8 * n + 36;
  // The parentheses set the buffer to zero, which the bytes not written below rely on.
  BYTE* packet = new (std::nothrow) BYTE[(size_t)bytes]();
  if (packet == nullptr) {
    LogReportError(__LINE__, "CGridBlockReport::GetRequestData() -- malloc momery fail...");
    return nullptr;
  }
  const WORD type = 0x0202;
  const DWORD requester = RequesterId();
  const SHORT units = (SHORT)(n + 2), count = (SHORT)n;
  const int mask = 57;
  const WORD selector = 0x800;
  // The fields are copied to fixed offsets, and the codes start at 32. For two stocks the packet
  // has 52 bytes: units 4, count 2, codes at 32 and 40, and four zero bytes at the end.
  memcpy(packet, &type, 2);
  packet[2] = serial;
  memcpy(packet + 4, &requester, 4);
  memcpy(packet + 8, &list[0]->m_code, 8);
  memcpy(packet + 16, &units, 2);
  memcpy(packet + 20, &mask, 4);
  memcpy(packet + 28, &selector, 2);
  memcpy(packet + 30, &count, 2);
  for (int i = 0; i < n; ++i) memcpy(packet + 32 + 8 * i, &list[(size_t)i]->m_code, 8);
  if (size) *size = bytes;
  return packet;
}

int CGridBlockReport::RequestQuoteSnapshot() {
  // Each snapshot carries a new serial number; the answer is recognised by its type and requester
  // in OnAnswer.
  m_serial = (BYTE)NextRequestSerial(1);
  m_requestGate = TRUE;
  int size = 0;
  BYTE* packet = GetRequestData(nullptr, m_serial, &size);
  m_requestGate = FALSE;
  // Keeps the two low bits of this byte and sets the next one; in the zeroed packet the result is
  // 4.
  if (packet) packet[3] = (BYTE)((packet[3] & 3) | 4);
  if (CProgressWindowLink* progress = GetBlockReportModule().progress) progress->SetText("正在刷新行情数据...");
  // The wait starts before the request goes: the local store answers inside the send, and a timer
  // set after it would outlive that answer and interrupt the calculation it started.
  if (::IsWindow(m_hWnd)) SetTimer(kQuoteTimer, kQuoteWait, nullptr);
  // Straight to the page frame's sender: through the grid's batch it waited for the batch timer,
  // and the grid's next row request (same page) replaced it unsent.
  if (packet && size > 0) SendRequestOnLink(packet, size, 0, 1);
  delete[] packet;
  return 1;
}

void CGridBlockReport::OnAnswer(const CommNotice* notice) {
  // The checks cover what is read below: the type and requester from the first 8 bytes, and a
  // total long enough for the 28 bytes before the records.
  if (notice == nullptr || notice->pData == nullptr || notice->nReceived <= 15 || notice->nTotal < 28) return;
  const BYTE* packet = notice->pData;
  WORD type;
  DWORD requester;
  memcpy(&type, packet, 2);
  memcpy(&requester, packet + 4, 4);
  // Answers to other requests, or to another grid, are left alone and do not disturb the timer.
  if (type != 0x0202 || requester != RequesterId()) return;
  if (CProgressWindowLink* progress = GetBlockReportModule().progress)
    progress->SetPos(0.95f + 0.05f * (float)notice->nReceived / (float)std::max(notice->nTotal, 1));
  if (::IsWindow(m_hWnd)) KillTimer(kQuoteTimer);
  // Until the last stage each part starts the 30 seconds afresh, so a slow answer is given up only
  // when it falls silent.
  if (notice->nStage != 4) {
    if (::IsWindow(m_hWnd)) SetTimer(kQuoteTimer, kQuoteWait, nullptr);
    return;
  }
  EndRefresh();
  // After a timeout nobody waits for the answer any more, and the quotes and results stay as they
  // are.
  if (!m_quotePending) return;
  m_quotePending = FALSE;
  CopyNowData(packet, notice->nTotal);
  ClearResults(FALSE, -1);
  m_state.rows.clear();
  // Posted with 0, which asks for the task and not for another refresh; the quotes are in place
  // before the frame acts on it.
  if (CWnd* frame = Frame()) frame->PostMessage(g_nMsgCompileData, ID_BLOCK_REPORT_RUN, 0);
  UpdateWindow();
}

// Replaces the quote map with the answer's records and returns their number, or -1 for an answer
// that is too short or has a negative length. The map is emptied in either case.
int CGridBlockReport::CopyNowData(const BYTE* packet, int total) {
  auto& quotes = GetBlockReportModule().quotes;
  quotes.clear();
  if (packet == nullptr || total < 28) return -1;
  int length;
  memcpy(&length, packet + 24, 4);
  // The records' length is the answer's word; only what the answer holds is read.
  if (length < 0) return -1;
  // With a total of 100 bytes and a stated length of 96, only 72 are there, which makes three
  // records; an incomplete record at the end is dropped by the division.
  const int count = std::min(length, total - 28) / kSnapshotRecord;
  CString log;
  for (int i = 0; i < count; ++i) {
    const BYTE* at = packet + 28 + i * kSnapshotRecord;
    // Each field is copied by its offset, so the record's layout in memory need not match the
    // packet's.
    QuoteSnapshotRecord record;
    memset(&record, 0, sizeof record);
    memcpy(&record.code, at, 8);
    memcpy(&record.open, at + 8, 4);
    memcpy(&record.latest, at + 12, 4);
    memcpy(&record.volume, at + 16, 4);
    memcpy(&record.amount, at + 20, 4);
    // A code of six characters fills its field without a terminator, hence the bounded length.
    const CString code(record.code.szCode, (int)strnlen(record.code.szCode, 6));
    CString line;
    line.Format("代码:%s \t最新价: %d \t开盘价: %d \t金额: %.3f \t总手: %d\r\n", (LPCSTR)code, record.latest, record.open,
                (double)record.amount, record.volume);
    log += line;
    // A code that comes twice keeps its last record.
    quotes[code] = record;
  }
  // The text file repeats the snapshot in readable form and is replaced each time. A failure is
  // only logged, as the calculation uses the map.
  if (!WriteFileWhole(GetSpecialPath(SF_SETTING) + "TextHq.dat", (LPCSTR)log, (size_t)log.GetLength()))
    LogReportError(__LINE__, "打开热门板块行情日志文件错误");
  return count;
}

void CGridBlockReport::OnQuoteTimeout() {
  // A window timer repeats, and the message box below handles messages while it is open, so the
  // timer has to be stopped first.
  KillTimer(kQuoteTimer);
  BlockReportModule& module = GetBlockReportModule();
  // Only a snapshot still awaited times out; the progress of a calculation it started is not its own.
  if (m_quotePending && module.progress) {
    EndRefresh();
    ::MessageBox(m_hWnd,
                 Frame() && IsOnline() ? "对不起，网络等待超时。请检查网络连接状态！"
                                       : "对不起，与服务器的连接断开。请连接成功后再使用本功能！",
                 kTitle, MB_OK | MB_ICONWARNING);
  }
  m_quotePending = FALSE;
}

void CGridBlockReport::OnTimer(UINT_PTR id) {
  if (id == kQuoteTimer) {
    OnQuoteTimeout();
    return;
  }
  CGridReportAnalysisBase::OnTimer(id);
}

// ---- sorting

void CGridBlockReport::SortByColumn(int id) {
  // Nothing to sort below the header, or a column that is not sortable here.
  if (m_rowStocks.GetSize() <= m_nFixedRows || id == 10073) return;
  // Number columns are left to the base class; the names, codes and the leading and lagging stocks
  // are compared as texts.
  if (!IsTextColumn(id)) return CGridReportAnalysisBase::SortByColumn(id);
  struct Item {
    void* stock;
    CString text;
  };
  std::vector<Item> items;
  for (INT_PTR i = std::max(m_nFixedRows, 1); i < m_rowStocks.GetSize(); ++i) {
    auto* stock = static_cast<CStockInfo*>(m_rowStocks[i]);
    // Places without a stock are dropped when the list is built again.
    if (stock == nullptr) continue;
    CString text = id == COLID_NAME ? stock->GetName() : id == COLID_CODE ? stock->GetCode() : GetCellText(FindResults(stock), id);
    items.push_back({stock, text.Left(64)});
  }
  // Byte order of the texts, as the stored GBK names compare.
  std::stable_sort(items.begin(), items.end(), [this](const Item& a, const Item& b) {
    const int order = strcmp(a.text, b.text);
    // Both directions use a strict comparison, as the sort requires; rows with equal texts keep
    // their order whether rising or falling.
    return m_bSortAscending ? order < 0 : order > 0;
  });
  // Cut back to the fixed rows, then filled with the stocks in their new order.
  m_rowStocks.SetSize(std::max(m_nFixedRows, 1));
  for (const Item& item : items) m_rowStocks.Add(item.stock);
  FillRange(GetCurrentPage());
}

// ---- report file

BOOL CGridBlockReport::SaveReport(LPCSTR path) {
  // From now on the state in memory counts, even if the write fails: StartReport would otherwise
  // load the older file over these results.
  m_resultsLoaded = TRUE;
  m_state.version = BLOCK_REPORT_VERSION;
  // The stamp is set at the time of saving, and IsValid measures the age of the results from it.
  m_state.date = GetEnvironment().today ? GetEnvironment().today() : TodayOfClock();
  m_state.time = GetEnvironment().now ? GetEnvironment().now() : NowOfClock();
  m_state.reserved[0] = m_state.reserved[1] = 0;
  m_state.kept.clear();
  if (!SaveBlockReportFile(path, m_state)) {
    CString text;
    text.Format("CGridBlockReport::SaveAs other Exception: %s", "the file was not replaced");
    LogReportError(__LINE__, text);
    return FALSE;
  }
  return TRUE;
}

BOOL CGridBlockReport::LoadReport(LPCSTR path) {
  ClearResults(FALSE, -1);
  // A failed load leaves m_state empty and does not set m_resultsLoaded here, so a grid without
  // results tries the file again at its next start.
  if (!LoadBlockReportFile(path, m_state)) {
    LogReportError(__LINE__, "CGridBlockReport::OpenFrom other Exception: the file is missing or damaged");
    return FALSE;
  }
  m_resultsLoaded = TRUE;
  ShowSavedResults();
  return TRUE;
}
