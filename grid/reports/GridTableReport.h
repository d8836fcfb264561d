#pragma once
// The quote report "[报价分析报表]": the paged table of all stocks of a market, a sector or a stock
// list with their real-time quotes, ranked by a column on the server.
#include "grid/table/QvGridTable.h"

class CGridTableReport : public CQvGridTable {
  DECLARE_DYNCREATE(CGridTableReport)

 public:
  CGridTableReport();
  ~CGridTableReport() override;

  int SetScope(const ReportScope& scope, int flags = 0) override;
  void SetupColumns(LPCSTR name) override;
  BOOL AllowsColumnSets() override { return TRUE; }
  // A tab of its own brings the column set stored for that tab (the defaults without one).
  void SetTabName(LPCSTR text) override;
  void ApplyRowList() override;
  void OnFixedRowClick(const CQvCellId& cell, int direction) override;
  void ClearNonFixedCells() override;
  int GetStyleId() override { return 26188; }
  CString GetTitleText() override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  BOOL SkipCellText(CDC* dc, int row, int col, const CRect& rect, CQvGridItem* item, CQvGridColumn* column) override;
  void OnColumnsMoved() override { SaveColumnSet(); }
  void OnRankMenuCommand(int id) override;
  virtual void ApplyColumnCaptions(const ReportScope* scope);
  void SetColumnCaption(int id, LPCSTR caption);
  // The next (forward) or previous ranking column of "排名菜单项目"; -1 when there is none.
  int StepRankColumn(BOOL forward);
  void SaveColumnSet();
  // Shows a changed value at once on a box of its move's colour; the next paint draws it plainly.
  void FlashChangedCell(int row, int col, LPCSTR text, const void* colours) override;

  // The default columns, in order.
  static const int kDefaultColumns[19];
  // The ranking cycle of a market report.
  static const int kRankCycle[6];

  int m_filterMarkets[10] = {};
  CStringArray m_filterCodes[10];

 protected:
  void ReadFilter();
  void RankBy(int id);
  int OnCreate(LPCREATESTRUCT cs);

  DECLARE_MESSAGE_MAP()
};

// Whether a "TableColMap.cfg" section name serves a scope: by the four hex digits of the market
// type (also "110*" and "1***" forms) or by the sector name patterns.
BOOL TableColMapSectionServes(LPCSTR section, LPCSTR marketText, LPCSTR sectorName);
