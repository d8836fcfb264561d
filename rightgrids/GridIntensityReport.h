#pragma once
// The strength analysis report ("强弱分析报表"): one row per stock of the chosen markets with its
// strength, change and turnover over several day counts. The grid defines the columns (built-in
// functions of the formula library with the day count as argument); the technical sort job works
// them out stock by stock and the analysis base fills and orders the rows.
#include <vector>

#include "grid/reports/GridAnalysis.h"

enum : int {
  ID_INTENSITY_REPORT = 29897,   // the report's run
  ID_INTENSITY_RANGE = 29920,    // 时间股票设置
  ID_INTENSITY_PERIODS = 29921,  // 设定强度参数
};

class CGridIntensityReport : public CGridReportAnalysisBase {
  DECLARE_DYNCREATE(CGridIntensityReport)

 public:
  CGridIntensityReport();
  ~CGridIntensityReport() override;

  // The day count of a position when the list holds none (1: 5, 2: 10, 3: 20, 4: 60, else 3);
  // position -1 puts the list back to 3, 5, 10, 20, 60 and gives -1.
  int GetPeriod(int position);
  const std::vector<int>& GetPeriods() const { return m_periods; }
  // New day counts (from the periods dialog); the columns follow at the next build.
  void SetPeriods(const std::vector<int>& periods) { m_periods = periods; }

  void BuildColumnEntries();
  void StartReport();
  LRESULT OnCompileData(WPARAM wParam, LPARAM lParam) override;
  int OnAnalysisCommand(int command) override;
  void ResetReport() override { StartReport(); }
  // 时间股票设置 and 设定强度参数.
  void ShowContextMenu(int x, int y, const CQvCellId& cell) override;

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  DECLARE_MESSAGE_MAP()

 private:
  void ApplyColumnFormats();

  std::vector<int> m_periods;
  void* m_outputSpec[2] = {nullptr, nullptr};
};
