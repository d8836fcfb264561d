#pragma once
// The bid/ask snapshot grid of the right panel's pane "盘": one row per quote snapshot of the shown
// stock, the newest at the bottom. Column 0 holds the time, the trade price, the volume since the
// snapshot before and whether the trade hit the bid or the ask; columns 1 to 5 the ask and bid of
// each level. Every cell holds four lines, each led by its colour marker ('+' rise, '-' fall, '?'
// volume). An answer rebuilds the rows; a pushed quote of the stock that differs from the last row
// appends one.
#include "market/Records.h"
#include "rightgrids/RightGridContainers.h"

// One snapshot as the rows show it, whatever market layout it came in.
struct BidAskSnapshot {
  int minute = 0;  // trading minutes since the open
  DWORD volume = 0;  // cumulative (answers) or of the last deal (pushes)
  int price = 0;
  int bidPrice[5] = {}, bidVolume[5] = {};
  int askPrice[5] = {}, askVolume[5] = {};
  // Futures only.
  int openInterest = 0, referenceInterest = 0;
  int values[4] = {};
};

// Paints a cell of lines separated by "\r\n", each right-aligned under the one before in the colour
// its first character marks ('+' rise, '-' fall, '?' volume, other plain), the marker not shown;
// with the font the DC holds. The lines painted.
int DrawMarkedLines(CDC* dc, const CRect& rect, const CString& cell, BOOL highlight, BOOL erase);

class CGridBuySellOrder : public CGridRightBase {
  DECLARE_DYNCREATE(CGridBuySellOrder)

 public:
  CGridBuySellOrder();
  ~CGridBuySellOrder() override;

  void SetupColumns(LPCSTR name) override;
  BYTE* BuildRequests(int* count, BYTE serial, SHORT* length, int infoFlag, CPtrArray* stocksOut, CPtrArray* packets,
                      CShortArray* lengths) override;
  // The 36-byte snapshot request of the stock; null for the same stock again (the grid then shows
  // its newest row) and for markets without snapshots. The caller owns the packet.
  BYTE* BuildSnapshotRequest(const CStockInfo* stock, BYTE serial, SHORT* size);
  void OnAnswer(const CommNotice* notice) override;
  void ApplyRealtimeRecords(const BYTE*, const BYTE*, int, int) override {}
  void ApplyPushRecords(const BYTE*, const BYTE*, int, int) override {}
  BOOL IsVScrollWanted() override { return FALSE; }
  BOOL IsHScrollWanted() override { return FALSE; }
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  // Column 0 takes what its widest line needs; the levels share the rest, and in a panel too
  // narrow for all five the deepest levels give way rather than every column showing cut texts.
  void FitColumnsToWidth() override;
  // The levels the panel shows (1 to 5).
  int GetShownLevels() const { return m_shownLevels; }

  // Snapshot records of an answer: `count` records of the market's layout in `bytes` bytes.
  void ParseStockSnapshots(const BYTE* records, int count, int bytes);
  void ParseHKSnapshots(const BYTE* records, int count, int bytes);
  void ParseFuturesSnapshots(const BYTE* records, int count, int bytes);
  // A pushed quote record of `length` bytes; a row when it differs from the last one.
  void AppendPushedSnapshot(const BYTE* record, int length);
  int GetLastOpenInterest() const { return m_lastOpenInterest; }

  // The clock time "hh:mm" of a trading-minute offset of the stock's market.
  static CString FormatSnapshotTime(const CStockInfo* stock, int minute);

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  BOOL DrawDataCellItem(CDC* dc, int row, int col, CRect rect, BOOL erase, int kind, CQvGridColumn* column,
                        CQvColumnDef* def, CFont* font, CFont* numberFont, const GridHighlightStyle* highlight,
                        CQvGridItem* item) override;
  // Rebuilds the rows from decoded snapshots (cumulative volumes).
  void ShowSnapshots(const BidAskSnapshot* snapshots, int count, int hand, BOOL futures);
  // Writes one row; `interval` the volume of column 0, `interestChange` the futures' change line.
  void WriteRow(int row, const CStockInfo& stock, const BidAskSnapshot& s, double interval, int hand, BOOL futures,
                int interestChange);
  DECLARE_MESSAGE_MAP()

  // The widest line of a row's cells, by column, as drawn (markers dropped, the cell's padding in).
  void MeasureRow(CDC* dc, int row, int* widths);
  // A pushed row wider than its columns fits them again.
  void FitPushedRow(int row);

  CStockInfo m_currentStock;
  int m_lastOpenInterest = 0;
  int m_shownLevels = 5;
};
