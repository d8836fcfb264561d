#pragma once
// The interval statistics report ("区间分析报表"): one row per stock of the chosen markets with its
// open, close, extremes, volume, amount, change, turnover, volatility, market share, strength and
// volume-ratio range over a date range (the last 30 calendar days for a new report), ranked by the
// column of the command that opened it. The technical sort job works the columns out (built-in
// functions of the formula library over the range's bars).
#include "grid/reports/GridAnalysis.h"

enum : int {
  ID_PHASE_CHANGE = 29913,        // 区间分析-涨跌幅度
  ID_PHASE_TURNOVER = 29914,      // 区间分析-换手率排名
  ID_PHASE_VOLUME_RATIO = 29915,  // 区间分析-量比幅度
  ID_PHASE_SWING = 29916,         // 区间分析-震荡幅度
  ID_PHASE_FORMULA = 29917,       // by the first formula of the list
  ID_PHASE_RANGE = 29920,         // 时间股票设置
};

// A market of a range record: its name and market type.
struct PhaseMarketEntry {
  CString name;
  int marketType;
};
// What a caller restarts the report with (all 32-bit in the original record).
struct RangeSettingsRecord {
  int endDate;    // YYYYMMDD; -1 the Shanghai market's date
  int beginDate;  // YYYYMMDD
  int command;    // 29913..29917
  int flag;       // nonzero sets, zero clears the loader option of the task
  CPtrArray* markets;       // PhaseMarketEntry*, may be null
  const CExpression* formula;  // added to the formula list by name, may be null
};

class CGridPhaseReport : public CGridReportAnalysisBase {
  DECLARE_DYNCREATE(CGridPhaseReport)

 public:
  CGridPhaseReport();
  ~CGridPhaseReport() override;

  void BuildColumnEntries();
  void StartReport();
  int ApplyRangeSettings(const RangeSettingsRecord* record);
  // The table column that ranks the rows for the remembered command, -1 for none.
  int GetRankingColumn();
  int GetCommand() const { return m_command; }

  LRESULT OnCompileData(WPARAM wParam, LPARAM lParam) override;
  int OnAnalysisCommand(int command) override;
  void ResetReport() override { StartReport(); }
  void SortByLastColumn() override;
  int SetScope(const ReportScope& scope, int flags = 0) override;
  void ShowContextMenu(int x, int y, const CQvCellId& cell) override;

  // A date 30 calendar days before a YYYYMMDD date, as YYYYMMDD.
  static int ThirtyDaysBefore(int date);

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  DECLARE_MESSAGE_MAP()

 private:
  void ApplyColumnFormats();

  int m_command = ID_PHASE_CHANGE;
  void* m_outputSpec[2] = {nullptr, nullptr};
};
