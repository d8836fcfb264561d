#pragma once
// The small label/value table a chart page shows with the values of the bar or minute under its
// cursor: each item a label row and its value row, the items chosen by the kind of chart. The page
// makes it once with the chart-kind bits and hands it the value texts at every cursor move. With a
// relay window present the pairs go to that window instead and the table keeps its size.
#include "chartbase/QvDrawObj.h"
#include "charts/rightpanels/DrawRTable.h"

// Chart-kind bits of the table.
enum : int {
  CURSOR_KIND_STOCK = 0x1,       // volumes in 成交 (else 手数)
  CURSOR_KIND_TIME = 0x2,        // intraday: a time row, 最新, 均价
  CURSOR_KIND_BARS = 0x4,        // K-line bars
  CURSOR_KIND_NET_VALUE = 0x10,  // bars with a 净值 row
  CURSOR_KIND_RATE = 0x20,       // bars with a 利率 row
  CURSOR_KIND_TICKS = 0x40,      // forex ticks: 跳动量
  CURSOR_KIND_FUND = 0x80,       // 市值, 净值, 成本, 利率
  CURSOR_KIND_HOLDING = 0x100,   // futures: 总持
  CURSOR_KIND_NO_TURNOVER = 0x200,
};

// The window the label/value pairs go to ("Compile Data", wParam = length, lParam = the text);
// none by default.
void SetCursorRelayWindow(HWND window);
HWND GetCursorRelayWindow();

class CDrawRCursorData : public CDrawRTable, public CPageSideTable {
 public:
  explicit CDrawRCursorData(const RECT* area = nullptr);

  void SetupLabels(CQvViewObj* host, int chartKind);
  // One text per item in item order; an item without a text keeps an empty value.
  void SetValues(const CStringArray& values, CQvViewObj* host, CDC* dc);
  int GetChartKind() const { return m_nChartKind; }
  const CStringArray& GetLabels() const { return m_labels; }
  // The relay text of the pairs: "|label=value" for every item with a value.
  CString BuildRelayText(const CStringArray& values) const;

  void Draw(CDC* dc, const RECT* clip) override;
  int OnKeyDown(UINT, UINT, UINT, CQvViewObj*) override { return 0; }

  // ---- the page's side table
  CQvDrawObj* GetSideObject() override { return this; }
  void Configure(int kind) override { SetupLabels(m_pHost, kind); }
  void Fill(INT_PTR, void* data) override;
  int GetTableHeight() override;
  // Two rows an item while they stand in the height; else label and value share a row, and the
  // items past the last row that stands are left out.
  int FitToHeight(int height) override;
  BOOL HasOneRowItems() const { return m_bOneRowItems; }

 private:
  // The outer width that holds every value (and label) whole.
  int WidthForValues(const CStringArray& values) const;
  int ValueRow(INT_PTR item) const { return m_bOneRowItems ? (int)item : 1 + 2 * (int)item; }

  int m_nChartKind = 1;
  BOOL m_bOneRowItems = FALSE;
  CStringArray m_labels;
};

// Makes the table the chart pages' side table.
void RegisterCursorDataTable();
