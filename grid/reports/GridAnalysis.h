#pragma once
// Analysis reports: grids whose values a formula job works out stock by stock on a worker thread
// and reports back through "Compile Data" (4 progress and results, 5 end). The base keeps the stock
// range, the dates, the result columns and one result map per stock and sorts locally; the
// selection grid lists what a selection job picked, the ranking report ranks stocks by indicators.
#include "formula/ConditionRecords.h"
#include "formula/SharedRecords.h"
#include "grid/table/QvGridTable.h"

class CExpression;
using ConditionSet = ConditionGroup;

// The record the page frame hands to the formula job; in memory only, so its pointers keep their
// natural alignment.
struct CalcTask {
  short flags;            // 0x400 indicator ranking; selection kinds otherwise
  CPtrArray* range;       // TextIntPair*
  CString* selectionText;
  FormulaItemInfo* formula;
  ConditionSet* conditions;
  int endDate;            // YYYYMMDD
  int startDate;          // 0: none
  void** columnPair;      // caption list, indicator list (ranking only)
};

class PtrArrayHolder;
class CFunExpresion;

// A result column: its id (-1 until assigned), caption and formula flags; a column that a built-in
// function of the formula library computes has that function and its argument nodes (both belong
// to the report that made the column).
struct AnalysisCaption {
  int id = -1;
  CString caption;
  PtrArrayHolder* arguments = nullptr;
  int formulaFlags = 0;
  CFunExpresion* calculation = nullptr;
};

// One stock's result cells by column id (a cell: state byte, value text, unit text).
using StockResultMap = CMap<int, int, ByteTwoTexts*, ByteTwoTexts*>;

// One formula output of a stock: values and texts by column id.
struct CalcOutput {
  CMap<int, int, double, double> values;
  CMap<int, int, CString, LPCSTR> texts;
};
struct CalcStockResult {
  CPtrArray* outputs = nullptr;  // CalcOutput*
  CStockInfo* stock = nullptr;
};
// "Compile Data" 4: the job's progress and, when a stock is done, its results.
struct CalcProgress {
  int total = 0;
  int done = 0;
  CalcStockResult* result = nullptr;
};

// The job's progress dialog, kept by the page frame.
class IAnalysisProgress {
 public:
  virtual ~IAnalysisProgress() = default;
  virtual void SetText(LPCSTR text) = 0;
  virtual void SetPos(float fraction) = 0;
  virtual void Close() = 0;
};

class CGridReportAnalysisBase : public CQvGridTable {
  DECLARE_DYNCREATE(CGridReportAnalysisBase)

 public:
  CGridReportAnalysisBase();
  ~CGridReportAnalysisBase() override;

  BOOL DestroyWindow() override;
  void FillRange(const GridPage* page) override;
  void OnFixedRowClick(const CQvCellId& cell, int direction) override;
  int GetStyleId() override { return 26189; }
  CString GetTitleText() override { return CString(); }
  BOOL ClearSortColumn(BOOL = TRUE) override { return FALSE; }
  void OnScrolled(int reason, int value) override;
  BOOL CanSwitchColumnSet() override { return FALSE; }
  void SetupColumns(LPCSTR name) override;
  int SetScope(const ReportScope& scope, int flags = 0) override;

  virtual LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  virtual void EndCalculation() { m_bRunning = FALSE; }
  void SetupDefaultCaptions();
  void AddStockResult(const CalcStockResult* record);
  void ApplyCaptionColumns(const CPtrArray* captions);
  CString GetRangeText() const;
  virtual void ResetReport();
  // Deletes the rows and results and sets the table up again with its columns.
  void ClearRows();
  void ChooseStockRange();
  void ChooseDateRange();
  void ChooseIndicator(int button);
  void StartSelection() { OpenFormulaChooser(29864); }
  // The title bar's "分类": nothing here; a report with a class of its own to choose takes it.
  virtual void OnClassButton() {}
  LRESULT OnTitleButton(WPARAM id, LPARAM extra);
  void SetTitleText(int id, LPCSTR text);
  void SetRange(const CPtrArray& items, BOOL copy);
  void ShowDateText();
  virtual void ShowStatusText() { SetTitleText(10225, ""); }
  void ClearResults(BOOL rows, int which);
  void FillStockResultCells(CStockInfo* stock, int row);
  virtual void SortByColumn(int columnId);
  double GetSortValue(const StockResultMap* map, int columnId) const;
  CString GetCellText(const StockResultMap* map, int columnId) const;
  virtual void SortByLastColumn();
  virtual int OnAnalysisCommand(int command);
  int ColumnIdOfCaption(LPCSTR caption);
  int GetColumnKind(int columnId);
  void RebuildColumnKinds();
  // The display flags and colour item a result column of this caption takes; a report with
  // captions of its own answers for them.
  virtual int CaptionToDisplayFlags(LPCSTR caption);
  virtual int CaptionToColorItem(LPCSTR caption);
  // Opens the formula chooser for a command (29864-29867, 29870, 29871).
  void OpenFormulaChooser(int command);

  // The grid's stock range, results and state.
  const CPtrArray& GetStockRange() const { return m_range; }
  CPtrArray& GetRangeItems() { return m_range; }
  void ClearRange();
  void AddRangeItem(LPCSTR name, int value);
  CalcTask* GetTask() { return &m_task; }
  int GetResultCount() const { return (int)m_results.GetCount(); }
  StockResultMap* FindResults(CStockInfo* stock) const;
  BOOL IsRunning() const { return m_bRunning; }
  void MarkRunning() { m_bRunning = TRUE; }
  int GetReportKind() const { return m_nReportKind; }
  void SetReportKind(int kind) { m_nReportKind = kind; }
  const CPtrArray& GetCaptions() const { return m_captions; }
  const CPtrArray& GetIndicators() const { return m_indicators; }
  void ClearIndicators();
  // The last text written into a control of the title strip.
  CString GetTitleTextOf(int id) const;
  // The worker thread of the running job: the grid waits for it before it is freed.
  void SetJobThread(HANDLE thread) { m_hJobThread = thread; }

  // What the page layer provides: the active page frame, the progress dialog, the title strip,
  // the range and date dialogs and the formula chooser. Unset hooks do nothing.
  struct Hooks {
    CWnd* (*activeFrame)(CGridReportAnalysisBase* grid) = nullptr;
    IAnalysisProgress* (*progress)() = nullptr;
    void (*clearProgress)() = nullptr;
    void (*titleText)(CGridReportAnalysisBase* grid, int id, LPCSTR text) = nullptr;
    BOOL (*chooseRange)(CGridReportAnalysisBase* grid) = nullptr;
    BOOL (*chooseDates)(CGridReportAnalysisBase* grid) = nullptr;
    void (*openChooser)(CGridReportAnalysisBase* grid, int requestCode, LPCSTR title) = nullptr;
    int (*selectionTotal)() = nullptr;
    void (*fillJobStocks)(const CPtrArray& range) = nullptr;
  };
  static Hooks& GetHooks();
  static UINT CompileDataMessage();

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  LRESULT OnCompileDataMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnTitleButtonMessage(WPARAM wParam, LPARAM lParam) { return OnTitleButton(wParam, lParam); }
  CWnd* ActiveFrame();
  void SetupRange(int startDate, int endDate, std::initializer_list<int> markets);
  void WaitForJob();
  DECLARE_MESSAGE_MAP()

  CPtrArray m_range;  // TextIntPair*
  CalcTask m_task{};
  CPtrArray m_captions;  // AnalysisCaption*
  void* m_columnPair[2] = {nullptr, nullptr};
  CMapPtrToPtr m_results;  // CStockInfo* -> StockResultMap*
  int m_nReportKind = -1;
  CMap<int, int, int, int> m_columnKinds;
  CPtrArray m_indicators;  // FormulaItemInfo*
  BOOL m_bRunning = FALSE;
  HANDLE m_hJobThread = nullptr;
  CMap<int, int, CString, LPCSTR> m_titleTexts;
};

class CGridSelectionResult : public CGridReportAnalysisBase {
 public:
  CGridSelectionResult();
  ~CGridSelectionResult() override;

  void OnFixedRowClick(const CQvCellId& cell, int direction) override;
  void OnScrolled(int reason, int value) override;
  BOOL CanSwitchColumnSet() override { return TRUE; }
  void SetupColumns(LPCSTR name) override;
  LRESULT OnCompileData(WPARAM wParam, LPARAM lParam) override;
  void EndCalculation() override;
  void ResetReport() override;
  void ShowStatusText() override;
  const CString& GetSelectionText() const { return m_selectionText; }

  static const int kDefaultColumns[19];

 protected:
  CString m_selectionText;
  FormulaItemInfo m_formula;
  ConditionSet m_conditions;
};

class CGridTechSortResult : public CGridReportAnalysisBase {
  DECLARE_DYNCREATE(CGridTechSortResult)

 public:
  CGridTechSortResult();

  LRESULT OnCompileData(WPARAM wParam, LPARAM lParam) override;
  void ResetReport() override;
  void ShowStatusText() override;
  int OnAnalysisCommand(int command) override;
  // Appends an indicator unless one of that name (any case) is listed; TRUE when added.
  BOOL AddIndicator(const CExpression* formula);
  BOOL AddIndicatorNamed(LPCSTR name, int kind);
};
