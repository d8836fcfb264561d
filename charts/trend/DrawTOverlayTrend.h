#pragma once
// One stock overlaid on the intraday page's price figure: its own minute series (filled by the
// same rules as the page's), drawn over the price figure's plot in the overlay's colour on the
// page's shared percent scale. The page owns it through its figure list.
#include "charts/trend/DrawTStockTrend.h"
#include "charts/trend/TrendSeries.h"

struct ColorSetting;

class CDrawTOverlayTrend : public CDrawTStockTrend {
 public:
  CDrawTOverlayTrend();

  // The overlay's stock (an own copy) and the series context it implies.
  void SetStock(CStockInfo* stock) override;
  void SetColour(ColorSetting* colour) { m_pColour = colour; }
  ColorSetting* GetColour() const { return m_pColour; }
  COLORREF GetLineColour() const;
  void SetOverlayNumber(int n) { m_nNumber = n; }
  int GetOverlayNumber() const { return m_nNumber; }
  CTrendSeries& Series() { return m_series; }
  const CTrendSeries& Series() const { return m_series; }

  // A 0x0302 answer for the stock, with the page's point slots; FALSE when it is not one.
  BOOL TakeTrendAnswer(const BYTE* data, int received, int capacity);
  // The stock's pushed record; the first point that changed, -1 when nothing changed.
  int TakeRealtime(const RealtimeRecord& record);
  // Hands the series to the figure on the page's shared scale (from point `start` on).
  void Feed(int start, double* pageScale);

  // The label box of the title strip (left edge, width): a press inside selects the overlay.
  void SetLabelBox(int left, int width) { m_nLabelLeft = left, m_nLabelWidth = width; }
  BOOL HitTestLabel(int x, int y);
  int GetLabelLeft() const { return m_nLabelLeft; }
  int GetLabelWidth() const { return m_nLabelWidth; }
  BOOL IsSelected() const { return s_nSelected == m_nNumber; }
  static void SetSelected(int number) { s_nSelected = (short)number; }
  static int GetSelected() { return s_nSelected; }

  // Only the line, over the price figure that lies under it.
  void Draw(CDC* dc, const RECT* clip) override;

 private:
  CTrendSeries m_series;
  TrendStockContext m_context;
  ColorSetting* m_pColour = nullptr;
  int m_nNumber = 0;
  int m_nLabelLeft = 0, m_nLabelWidth = 0;
  static short s_nSelected;
};
