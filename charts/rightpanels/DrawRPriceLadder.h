#pragma once
// The price ladder beside the charts: every tick of the day added up by its price and by the side
// it traded on, drawn as one pair of bars per price on a grid centred on the previous close (buy
// volume grows to the left of the middle line, sell volume to the right). A level is selected
// with the mouse, the arrow keys or the wheel, and its price and volumes head the figure.
#include <vector>

#include "chartbase/QvDrawObj.h"
#include "market/Records.h"
#include "pages/PaneDrawing.h"

class CDC;
struct TickItem;

// One traded price and the volume on each side.
struct PriceLevel {
  int nPrice;
  int nSellVolume;  // traded at or nearer the bid
  int nBuyVolume;   // traded at or nearer the ask
};

// Style bits of the ladder.
enum : int {
  LADDER_EMPTY = 0x8,         // set while there is nothing to draw
  LADDER_FRAMED = 0x1000,     // framed plot with "价位:" "买量:" "卖量:"
  LADDER_COMPACT = 0x2000,    // the pane's look: "价:" "卖:" "买:" over the whole width
  LADDER_HISTORY = 0x800000,  // a past day: only its tick answer counts
};

class CDrawRPriceLadder : public CQvDrawObj, public CPaneDrawing {
 public:
  // Margins left, top, right, bottom between the area and the plot.
  CDrawRPriceLadder(const RECT* area, int left, int top, int right, int bottom);

  // ---- chart object
  void SetStock(CStockInfo* stock) override;
  CStockInfo* GetStock() override { return m_pStock; }
  int MoveTo(const RECT* rect, CMoveNotifyTarget* notify) override;
  void Serialize(CArchive&) override {}
  void Draw(CDC* dc, const RECT* clip) override;
  void DrawPane(CDC* dc, const RECT& area) override { Draw(dc, &area); }
  int HitTestHandle(int x, int y, CQvViewObj* host, int click, INT_PTR extra) override;
  int OnLButtonDown(UINT flags, int x, int y, CWnd* window) override;
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj* host) override;
  int OnMouseWheel(UINT flags, SHORT delta, int x, int y) override;
  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR a, INT_PTR b, CPtrArray* packets,
                     CArray<SHORT, SHORT>* lengths) override;
  int OnCommData(CommNotice* notice, CWnd* view) override;

  // Forgets every level (the host repaints when there were some).
  void Clear(BOOL notify = TRUE);
  // Adds a list of ticks: `fullDay` starts the day again; reference 0 takes the stock's close.
  void TakeTicks(const TickItem* ticks, int count, BOOL fullDay, int reference);
  void SetSelectedLevel(int index);
  void SetRowCount(int rows, BOOL fixed);
  // A spacing in pixels: the count follows the plot's size from then on.
  void SetRowSpacing(int spacing);
  void SetColumnSpacing(int spacing);
  void SetColumnCount(int columns, BOOL fixed);

  const std::vector<PriceLevel>& GetLevels() const { return m_levels; }
  int GetMaxVolume() const { return m_nMaxVolume; }
  int GetHalfRange() const { return m_nHalfRange; }
  int GetRefPrice() const { return m_nRefPrice; }
  int GetRowCount() const { return m_nRowCount; }
  int GetColumnCount() const { return m_nColumnCount; }
  int GetTopPrice() const { return m_nTopPrice; }
  int GetBottomPrice() const { return m_nBottomPrice; }
  int GetBarHeight() const { return m_nBarHeight; }
  BOOL IsSelecting() const { return m_bSelecting; }
  int GetSelectedLevel() const { return m_nSelectedLevel; }
  const RECT& GetPlotRect() const { return m_rcPlot; }
  const std::vector<int>& GetLevelYs() const { return m_levelYs; }
  // "1.23" for 1235 with unit 1000 and 2 decimals: the ladder's price text.
  static CString PriceText(int value, int unit, int decimals);

 private:
  void PlaceLevel(int price, int volume, int side);
  void AfterDataChange();
  void RebuildGrid();
  void FitPlot();
  int LevelAtY(int y) const;
  int PriceStep() const;
  void DrawGrid(CDC* dc);
  void DrawPriceLabels(CDC* dc);
  void DrawVolumeLabels(CDC* dc);
  void DrawBars(CDC* dc);
  void DrawSelection(CDC* dc);
  void DrawHeader(CDC* dc);
  void RedrawSelf();

  int m_nTopPrice = 0;
  int m_nBottomPrice = 0;
  int m_nMaxVolume = 0;
  int m_nRefPrice = 0;
  int m_nHalfRange = (int)0x8FFFFFFF;
  int m_nRowSpacing = 18;
  int m_nRowCount = 0;
  int m_nColumnSpacing = 36;
  int m_nColumnCount = 0;
  int m_nBarHeight = 1;
  BOOL m_bRowCountFixed = FALSE;
  BOOL m_bColumnCountFixed = FALSE;
  RECT m_rcPlot{};
  RECT m_margins{};
  std::vector<int> m_rowLineYs;     // bottom (0) to top
  std::vector<int> m_columnLineXs;  // left to right
  int m_nPenWidth = 1;
  int m_nPriceUnit = 1000;
  int m_nDecimals = 2;
  DWORD m_dwLastCumVolume = 0;
  int m_nVolumeUnit = 100;
  double m_dColumnVolumeStep = 0;
  double m_dRowPriceStep = 0;
  std::vector<PriceLevel> m_levels;  // highest price first
  std::vector<int> m_levelYs;
  std::vector<int> m_levelPricesShown;
  std::vector<int> m_rowPrices;
  int m_nLastLevelIndex = 0;
  BOOL m_bSelecting = FALSE;
  int m_nSelectedLevel = 0;
};
