// "Compile Data" report commands: formula values, the stock range of a job, the report-column
// worker, the selection result grid, the sector report with its statistics job and the report
// analysis pages. Every window is looked at before use: a job may outlive the page that started it.
#include <algorithm>
#include <mutex>
#include <set>

#include "chartbase/PublicData.h"
#include "chartbase/SectorLists.h"
#include "chartbase/SettingsFiles.h"
#include "formula/FormulaValue.h"
#include "formula/StockItemInfo.h"
#include "grid/reports/GridAnalysis.h"
#include "pageframe/FrameServices.h"
#include "pageframe/PageCommands.h"
#include "pageframe/PageFrameLinks.h"
#include "pageframe/PageFrameUtil.h"
#include "pageframe/QvChildFrame.h"
#include "pageframe/SectorReport.h"
#include "resources/Resource.h"

namespace {

// Report-analysis page template and the item kind of interval analysis.
constexpr int kReportAnalysisPage = 26024;
constexpr int kIntervalItemKind = 136;
constexpr UINT kResultGridId = 1001;
constexpr DWORD kResultGridStyle = 0x50810000;  // child, visible, border, tab stop

// State behind the report commands, shared by all frames. The result grid is a raw pointer freed
// through DestroyResultGrid. statisticsTask stores bare pointers to jobSectors and conditions, so
// it has meaning only while both exist.
struct ReportJobs {
  CGridSelectionResult* resultGrid = nullptr;
  std::unique_ptr<SectorReportList> sectorList;
  // Row of sectorList whose statistics were started last, -1 for none. Command 15 files incoming
  // records under this row, since a record does not name its class.
  int currentClass = -1;
  std::unique_ptr<CPtrArray> jobSectors;  // TextIntPair*, owned
  std::unique_ptr<ConditionSet> conditions;
  CalcTask statisticsTask{};
};
// A function-local static, built on the first call, so there is one state for the whole process,
// whichever frame handles a command.
ReportJobs& Reports() {
  static ReportJobs state;
  return state;
}

BOOL IsAlive(HWND window) { return window && ::IsWindow(window); }

// The send is synchronous, so callers may pass the address of a local object as payload. A window
// that is gone gives 0, the same answer as a window that declines.
LRESULT SendReportCompile(HWND window, WPARAM command, LPARAM payload) {
  return IsAlive(window) ? ::SendMessage(window, g_nMsgCompileData, command, payload) : 0;
}

// The window can already have been destroyed along with its parent while the C++ object remains,
// so the handle is tested for DestroyWindow but the object is deleted either way. The pointer is
// nulled, which makes a second call harmless.
void DestroyResultGrid() {
  ReportJobs& jobs = Reports();
  if (!jobs.resultGrid) return;
  if (::IsWindow(jobs.resultGrid->m_hWnd)) jobs.resultGrid->DestroyWindow();
  delete jobs.resultGrid;
  jobs.resultGrid = nullptr;
}

// Frees the entries but keeps the array object, which command 11 then refills. This must run
// before the array itself is released, because CPtrArray does not delete what its pointers refer
// to.
void ClearJobSectors() {
  ReportJobs& jobs = Reports();
  if (!jobs.jobSectors) return;
  for (INT_PTR i = 0; i < jobs.jobSectors->GetSize(); ++i) delete static_cast<TextIntPair*>(jobs.jobSectors->GetAt(i));
  jobs.jobSectors->RemoveAll();
}

// The key names of a section, or the section names (null), of the user's definition file, else
// of the system one.
void ReadDefinitionNames(LPCSTR section, CStringArray& names) {
  names.RemoveAll();
  // The two files are not merged: a single name in the user's file is enough to keep the system
  // file from being read for that section.
  ReadIniNames(section, names, GetUserBlockDefPath(), "");
  if (names.GetSize() == 0) ReadIniNames(section, names, GetBlockDefPath(), "");
}

// A refused name, such as "a/b", still yields a row; it just has no stocks loaded.
std::unique_ptr<SectorGroup> NewSectorRow(const CString& name) {
  auto row = std::make_unique<SectorGroup>();
  row->name = name;
  // A name that could leave the sector folder names no sector file.
  if (name.FindOneOf("\\/:") < 0 && name.Find("..") < 0)
    GetPublicData()->LoadBlockFile(&row->stocks, name, FALSE, nullptr, nullptr, nullptr);
  return row;
}

// The row is borrowed from sectorList and dies when command 10 with index 0 replaces the list. An
// index of -1, the idle value of currentClass, gives null here, so callers need no test of their
// own.
SectorGroup* ClassRow(int index) {
  ReportJobs& jobs = Reports();
  if (!jobs.sectorList || index < 0 || index >= (int)jobs.sectorList->size()) return nullptr;
  return (*jobs.sectorList)[index].get();
}

// Packs the local date as decimal yyyymmdd: 5 March 2024 gives 2024 * 10000 + 3 * 100 + 5 =
// 20240305. Such numbers compare in date order.
int TodayDate() {
  const CTime now = CTime::GetCurrentTime();
  return now.GetYear() * 10000 + now.GetMonth() * 100 + now.GetDay();
}

// The report grid of a report-analysis page view; null when the view is none or has no grid.
CWnd* ReportAnalysisGrid(CView* view) {
  if (!view || !IsViewKind(view, PageViewKind::ReportAnalysis)) return nullptr;
  CPageCommandView* commands = dynamic_cast<CPageCommandView*>(view);
  if (!commands || !commands->GetTableWindow()) return nullptr;
  CWnd* grid = commands->GetGridWindow();
  return grid && ::IsWindow(grid->m_hWnd) ? grid : nullptr;
}

// The runtime class is checked before the static_cast, so a null page or a window of another kind
// gives null and not a wrong cast.
CView* CutPageViewOf(CWnd* page) {
  return page && page->IsKindOf(RUNTIME_CLASS(CQvChildFrame)) ? static_cast<CQvChildFrame*>(page)->GetCutPageView()
                                                               : nullptr;
}

}  // namespace

// Both getters lend pointers that stay owned by the report state, and give null before the first
// build and after a reset. Callers must not keep them across commands that rebuild or release the
// data.
SectorReportList* GetSectorReportList() { return Reports().sectorList.get(); }
const CPtrArray* GetSectorJobList() { return Reports().jobSectors.get(); }

void ResetReportJobs() {
  ReportJobs& jobs = Reports();
  DestroyResultGrid();
  // The entries go before the array that lists them; resetting the array first would leak them.
  ClearJobSectors();
  jobs.jobSectors.reset();
  jobs.conditions.reset();
  jobs.sectorList.reset();
  jobs.currentClass = -1;
  // The task still holds the addresses of the sector array and conditions released above, so it is
  // blanked as well.
  jobs.statisticsTask = CalcTask{};
}

namespace {
// Guards the set below. InitJobs() does not lock by itself, so whoever calls it must hold this
// mutex first.
std::mutex g_initJobsMutex;
std::set<void*>& InitJobs() {
  static std::set<void*> jobs;
  return jobs;
}
}  // namespace

// The set stores the job's address as a key and does not look inside or own it. Registering the
// same job twice leaves one entry, so one removal is enough.
void RegisterInitialDataJob(void* job) {
  if (!job) return;
  std::lock_guard<std::mutex> lock(g_initJobsMutex);
  InitJobs().insert(job);
}

BOOL IsInitialDataJobRunning(void* job) {
  std::lock_guard<std::mutex> lock(g_initJobsMutex);
  return InitJobs().count(job) != 0;
}

// A snapshot: another thread may add or remove a job as soon as the lock is released.
int CountInitialDataJobs() {
  std::lock_guard<std::mutex> lock(g_initJobsMutex);
  return (int)InitJobs().size();
}

// Removing an unknown job does nothing. A job should be removed before its memory is reused, or a
// new object at the same address would count as running.
void RemoveInitialDataJob(void* job) {
  std::lock_guard<std::mutex> lock(g_initJobsMutex);
  InitJobs().erase(job);
}

// wParam picks the command, and lParam changes its meaning with it: a pointer, a window handle, a
// row index or a plain flag. Unknown commands return 0.
LRESULT CQvChildFrame::OnReportJobCommand(WPARAM wParam, LPARAM lParam) {
  ReportJobs& jobs = Reports();
  switch (wParam) {
    case 6: {
      const FormulaValueExt* source = reinterpret_cast<const FormulaValueExt*>(lParam);
      if (!source) return 0;
      // The copy is allocated here and its address returned as the result. The receiver owns it
      // and hands it back through command 7.
      auto* copy = new FormulaValueExt;
      copy->CopyFrom(source);
      return (LRESULT)copy;
    }
    case 7: {
      FormulaValueExt* value = reinterpret_cast<FormulaValueExt*>(lParam);
      if (value) {
        value->Release();
        delete value;
      }
      return 0;
    }
    case 67:
      return lParam ? (LRESULT)Host<CJobHost>().FillStockRangeList(reinterpret_cast<const void*>(lParam)) : 0;
    case 25:
      if (!lParam) return 0;
      return Host<CJobHost>().StartReportCalc(reinterpret_cast<const void*>(lParam), m_hWnd) == 1 ? 1 : 0;
    case 26:
      // A nonzero lParam leaves the calculation running, yet the alarm pane is notified in both
      // cases.
      if (!lParam) Host<CJobHost>().StopReportCalc();
      SendReportCompile(Host<CStatusStripHost>().GetAlarmPane(), 1, 0);
      return 0;
    case 66:
      return lParam ? Host<CJobHost>().ExchangeCalc(reinterpret_cast<const void*>(lParam)) : 0;
    case 37: {
      HWND owner = GetJobOwnerWindow();
      HWND parent = reinterpret_cast<HWND>(lParam);
      if (!IsAlive(owner) || !IsAlive(parent)) return 0;
      // The old grid goes only after both windows have proved alive, so a refused command leaves
      // it in place. If Create then fails, resultGrid is already null and no half-made grid is
      // stored.
      DestroyResultGrid();
      auto* grid = new CGridSelectionResult;
      if (!grid->Create(CRect(0, 0, 0, 0), CWnd::FromHandle(parent), kResultGridId, kResultGridStyle)) {
        delete grid;
        return 0;
      }
      CRect client;
      ::GetClientRect(owner, &client);
      // The grid is a child of the window in lParam but takes its size from the client area of the
      // job owner window.
      grid->MoveWindow(&client);
      CQvGridCreateParam param;
      grid->Initialize(&param);
      jobs.resultGrid = grid;
      return 0;
    }
    case 21:
      if (jobs.resultGrid && ::IsWindow(jobs.resultGrid->m_hWnd)) jobs.resultGrid->DeleteNonFixedRows();
      return 0;
    case 8:
      if (jobs.resultGrid && ::IsWindow(jobs.resultGrid->m_hWnd)) Host<CDialogHost>().ShowAddToBlockDialog(jobs.resultGrid);
      return 0;
    case 32: {
      CView* view = GetCutPageView();
      if (!view) return 0;
      CPtrArray items;
      const int count = Host<CPageRegistryHost>().CollectActiveItems(view, items);
      // An lParam of 0 or -1 names no receiver, and the caller just gets the count. The array
      // lives on this stack, so the receiver must copy what it wants to keep.
      if (count > 0 && lParam && lParam != -1) SendReportCompile(reinterpret_cast<HWND>(lParam), 0, (LPARAM)&items);
      return count;
    }
    case 10: {
      const int index = (int)lParam;
      HWND window = GetSectorReportWindow();
      // Loading goes in two stages. Index 0 builds the whole list: row 0 with every sector and its
      // stocks, then the classes by name alone. A later call with a class index fills in that
      // class's sectors, so index 0 has to come first.
      if (index == 0) {
        auto list = std::make_unique<SectorReportList>();
        CStringArray names;
        GetPublicData()->GetBlockNames(BLOCK_NAMES_FILES, &names, nullptr, nullptr);
        auto all = std::make_unique<SectorGroup>();
        all->name = "所有板块";
        for (INT_PTR i = 0; i < names.GetSize(); ++i) all->children.push_back(NewSectorRow(names[i]));
        list->push_back(std::move(all));
        CStringArray classes;
        ReadDefinitionNames(nullptr, classes);
        for (INT_PTR i = 0; i < classes.GetSize(); ++i) {
          auto row = std::make_unique<SectorGroup>();
          row->name = classes[i];
          list->push_back(std::move(row));
        }
        jobs.sectorList = std::move(list);
        // The window receives a bare pointer while ownership stays here; the list lives until the
        // next index 0, command 12 or ResetReportJobs.
        SendReportCompile(window, 0, (LPARAM)jobs.sectorList.get());
        return 0;
      }
      SectorGroup* row = ClassRow(index);
      if (!row) return 0;
      // Emptied first, so asking for the same class again reloads its sectors and does not append
      // them twice.
      row->children.clear();
      CStringArray sectors;
      ReadDefinitionNames(row->name, sectors);
      for (INT_PTR i = 0; i < sectors.GetSize(); ++i) row->children.push_back(NewSectorRow(sectors[i]));
      SendReportCompile(window, 2, index);
      return 0;
    }
    case 11: {
      OnJobCommand(14, (LPARAM) "准备...");
      const int index = (int)lParam;
      SectorGroup* row = ClassRow(index);
      if (!row) return 0;
      // Recorded before the calculation starts, because command 15 needs it to find the row for
      // the first record.
      jobs.currentClass = index;
      if (jobs.jobSectors)
        ClearJobSectors();
      else
        jobs.jobSectors = std::make_unique<CPtrArray>();
      for (const auto& sector : row->children) {
        auto* entry = new TextIntPair;
        entry->text = sector->name;
        entry->value = -1;
        jobs.jobSectors->Add(entry);
      }
      const CPtrArray* range = Host<CJobHost>().FillStockRangeList(jobs.jobSectors.get());
      if (jobs.jobSectors->GetSize() == 0) return 0;
      // The row now holds the stocks the job will run over. Their number is what command 15 later
      // uses for the percentage and for recognising the end.
      row->stocks.RemoveAll();
      if (range) row->stocks.Copy(*range);
      // results and totals grow in step, one entry each per record, so both are emptied before a
      // new run.
      row->results.clear();
      row->totals.clear();
      auto conditions = std::make_unique<ConditionSet>();
      auto* item = new ConditionItem;
      // The conditions follow the order of the row's columns.
      for (INT_PTR i = 0; i < row->columns.GetSize(); ++i) {
        auto* column = new FormulaItemInfo;
        column->name = row->columns[i];
        column->value = 1;
        item->items->Add(column);
      }
      conditions->items->Add(item);
      jobs.conditions = std::move(conditions);
      CalcTask& task = jobs.statisticsTask;
      // Starts from a blank task so that nothing from an earlier run remains. The task lives in
      // the static report state, so its address stays valid after this handler returns.
      task = CalcTask{};
      task.flags = 0x4000;
      task.range = jobs.jobSectors.get();
      task.conditions = jobs.conditions.get();
      task.endDate = TodayDate();
      Host<CJobHost>().StartFormulaCalc(&task, m_hWnd);
      return 0;
    }
    case 12:
      jobs.sectorList.reset();
      // With no current class, a record that arrives later finds no row and command 15 drops it.
      jobs.currentClass = -1;
      ClearJobSectors();
      jobs.jobSectors.reset();
      jobs.conditions.reset();
      OnJobCommand(22, 0);
      return 0;
    case 15: {
      const SectorResultRecord* record = reinterpret_cast<const SectorResultRecord*>(lParam);
      SectorGroup* row = ClassRow(jobs.currentClass);
      if (!record || !row) return 0;
      const int stocks = (int)row->stocks.GetSize();
      // An index beyond the stock count is the end signal, not a result. With 40 stocks, index 40
      // still reports 100 percent, and 41 tells the sector window that the class is finished.
      if (record->index > stocks) {
        SendReportCompile(GetSectorReportWindow(), 1, jobs.currentClass);
        return 0;
      }
      const INT_PTR count = record->values.GetSize();
      if (count > 0) {
        const double* values = record->values.GetData();
        // The last value is the total and the rest are the column results: 3, 5, 8 stores {3, 5}
        // and a total of 8. A single value gives an empty result row and a total.
        row->results.emplace_back(values, values + count - 1);
        row->totals.push_back(values[count - 1]);
      }
      // Integer percentage, for example 10 * 100 / 40 = 25. A negative index counts as 0, and the
      // test on stocks avoids dividing by zero.
      if (stocks > 0) OnJobCommand(13, (LPARAM)(std::max(record->index, 0) * 100 / stocks));
      return 0;
    }
    case 70:
      return RunIntervalAnalysis(lParam);
    case ID_REPORT_INDICATOR_RANK:
    case ID_REPORT_INDICATOR_ADD:
    case ID_REPORT_HOT_SECTORS:
    case ID_REPORT_STRENGTH:
    case ID_INTERVAL_CHANGE:
    case ID_INTERVAL_TURNOVER:
    case ID_INTERVAL_VOLUME_RATIO:
    case ID_INTERVAL_SWING:
    case ID_INTERVAL_FORMULA:
      return RunReportAnalysis((UINT)wParam, lParam);
    default:
      return 0;
  }
}

// Finds or opens the report analysis page, lets its grid turn the command into a job, and passes
// that job to StartSelection. Returns 1 only if the selection started.
LRESULT CQvChildFrame::RunReportAnalysis(UINT command, LPARAM payload) {
  CView* view = GetCutPageView();
  if (!view || !IsViewKind(view, PageViewKind::ReportAnalysis)) {
    SendMessage(WM_COMMAND, command);
    // The template page may live in another frame, so the view is taken from the page just opened
    // and not from this frame.
    view = CutPageViewOf(Host<CPageTemplateHost>().OpenTemplatePage(kReportAnalysisPage, TRUE));
  }
  CWnd* grid = ReportAnalysisGrid(view);
  if (!grid) return 0;
  SetJobOwnerWindow(grid->m_hWnd);
  const LRESULT job = SendReportCompile(grid->m_hWnd, command, payload);
  // The grid made no job, so there is nothing to start and no end to report to it.
  if (!job) return 0;
  if (StartSelection((int)command, job, grid->m_hWnd)) return 1;
  // No job runs for the grid that handed its task (busy, no stocks, no thread): it hears the end
  // now, or it would refuse every later command while waiting for one.
  SendReportCompile(grid->m_hWnd, 5, 0);
  return 0;
}

LRESULT CQvChildFrame::RunIntervalAnalysis(LPARAM payload) {
  CPageCommandView* commands = dynamic_cast<CPageCommandView*>(GetCutPageView());
  if (!commands || !payload) return 0;
  CWnd* page = Host<CPageTemplateHost>().OpenTemplatePage(kReportAnalysisPage, TRUE);
  StockItemInfo item;
  // Without a current item the page is still opened, with a cleared item that carries just the
  // category and flags set below.
  if (!commands->GetCurrentItem(item)) item.Clear();
  int gridCommand;
  // The payload keeps the grid command as an int at byte 8, so it must be at least 12 bytes long.
  // The value serves twice, as the item's flags and as the command sent to the grid. memcpy avoids
  // relying on alignment.
  memcpy(&gridCommand, reinterpret_cast<const BYTE*>(payload) + 8, 4);
  item.category = kIntervalItemKind;
  item.flags = (DWORD)gridCommand;
  CView* view = CutPageViewOf(page);
  CPageCommandView* target = dynamic_cast<CPageCommandView*>(view);
  if (!target) return 0;
  target->OpenReportItem(item, kReportAnalysisPage, 1);
  target->RefreshLayout();
  if (CWnd* grid = ReportAnalysisGrid(view)) SendReportCompile(grid->m_hWnd, (WPARAM)gridCommand, payload);
  return 0;
}
