#pragma once
// Computes the output lines of one formula for one stock or a list of stocks and hands every line
// to its owner, which turns lines into columns and values into cells. A list calculation may run
// on a worker: it stops at the next stock when Stop is called or the progress display clears its
// continue flag.
#include <vector>

#include "formula/QvDataSource.h"
#include "localdata/Records.h"
#include "formula/SharedRecords.h"
#include "foundation/CodeInfo.h"
#include "mfc/Afx.h"

class CExpression;
class CQvDataSource;
class CStockInfo;
struct FormulaLine;
struct KLineRecord;

#pragma pack(push, 1)
// The stock a calculation is for.
struct CalcItemRecord {
  int first;
  int second;
  CodeInfo code;
  char name[32];  // the name or the code text
};
static_assert(sizeof(CalcItemRecord) == 48);
#pragma pack(pop)

// What "TEV_DOWNLOADDATA_MSG" (wParam 2) tells the owner of a list calculation.
struct CalcProgressRecord {
  int phase = 0;  // 0 start, 5 running, 2 done
  int total = 0;  // -1 at the start
  int current = 0;
  CString text;
  SHORT kind = 2;
};
enum : int { CALC_PHASE_START = 0, CALC_PHASE_DONE = 2, CALC_PHASE_RUNNING = 5 };

// Flags of a calculation: a single one, the first, the last, any of a batch.
enum : int { CALC_SINGLE = 1, CALC_FIRST = 2, CALC_LAST = 4, CALC_BATCH = 0x10 };
// Flags of the formula description.
enum : WORD { CALC_NAME_FROM_FORMULA = 0x800, CALC_SETUP_PENDING = 0x1000 };
// Line styles: drawn lines, and the formula column ids the owner numbers from.
constexpr DWORD kDrawableLine = 0x200000;
constexpr int kFirstFormulaColumn = 11324;

class CFormulaLineCalc {
 public:
  explicit CFormulaLineCalc(CWnd* owner);
  virtual ~CFormulaLineCalc();
  CFormulaLineCalc(const CFormulaLineCalc&) = delete;
  CFormulaLineCalc& operator=(const CFormulaLineCalc&) = delete;

  // Ends a list calculation at its next stock.
  virtual void Stop();
  // The lines are set up (null: the owner drops its formula columns).
  virtual void OnLinesReady(CPtrArray* lines) {}
  // A computed line, or with index -1 and no line the start or the end of a calculation.
  virtual void OnValue(int index, FormulaLine* line, CalcItemRecord* item, int* counter, int flags) {}
  // One stock: the data source takes the bars of `source` (when given), every line is computed.
  virtual int Calculate(const CalcItemRecord* source, CalcItemRecord* item, int flags);
  virtual int CalculateForStocks(const CPtrArray& stocks, const CalcItemRecord* itemTemplate);
  virtual int CalculateForCodes(const CStringArray& codes, const CalcItemRecord* itemTemplate);

  // 1 when the lines were set up (or wait for the formula to appear), 0 otherwise.
  int SetFormula(LPCSTR name, int kind);
  int SetFormulaOf(CExpression* formula);
  // The formula's parameter values, "%.3f" trimmed, joined with ",".
  static CString FormatParams(CExpression* formula);
  void TruncateLines(int count);
  FormulaLine* GetLine(int index) const;
  int GetLineCount() const { return (int)m_lines.GetSize(); }
  const ChartLabelInfo& GetFormulaInfo() const { return m_formula; }
  CQvDataSource* GetDataSource() const { return m_pSource; }
  CWnd* GetOwner() const { return m_pOwner; }
  CMap<int, int, int, int>& GetColumnWidths() { return m_columnWidths; }

  // Where a stock's bars come from: the local store's day bars unless a test gives its own.
  using BarFeed = bool (*)(const CodeInfo& code, std::vector<KLineRecord>& bars);
  static void SetBarFeed(BarFeed feed);

 protected:
  BOOL ShouldStop();
  // Loads the item's bars into the data source; FALSE when there are none.
  BOOL LoadBars(const CodeInfo& code);
  void FreeLines();
  // A list calculation's progress: its start (taking the owner's continue flag), a step, its end.
  void BeginList(CalcProgressRecord& progress);
  void ReportProgress(CalcProgressRecord& progress);
  void EndList(CalcProgressRecord& progress, int current);

  CWnd* m_pOwner;
  CQvDataSource* m_pSource = nullptr;
  ChartLabelInfo m_formula;
  CPtrArray m_lines;
  CMap<int, int, int, int> m_columnWidths{10};
  SingleCodeRequest m_request{};
  std::vector<KLineRecord> m_bars;
  HANDLE m_hStop = nullptr;
  volatile int* m_pContinue = nullptr;
  int m_ownContinue = 1;
};
