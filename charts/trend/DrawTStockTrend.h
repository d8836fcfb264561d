#pragma once
// The price figure of the intraday pages: the day's price line minute by minute on an axis centred
// on the previous close, with the average price line, price labels on the left and percentages on
// the right.
#include "charts/trend/TrendFigure.h"

class CEtfFieldMap;

// How the price axis of a page is scaled (shared with its overlays).
enum TrendAxisMode : BYTE { TREND_AXIS_PRICE = 0, TREND_AXIS_PERCENT = 1, TREND_AXIS_TEN_PERCENT = 2 };

// The exchange record of ExchangeParams; a member of 0x7FFFFFFF leaves the figure's value alone.
struct TrendAxisParams {
  double Step = 0;
  int Range = 0;
  int Reference = 0;
};

class CDrawTStockTrend : public CTrendFigure {
 public:
  CDrawTStockTrend();

  // Takes the page's block (the figure keeps pointers into its arrays) and updates the scale.
  void SetTrendData(const TrendFigureData& data, double* pageScale);
  void SetPreClose(int preClose) { m_nPreClose = preClose; }
  void SetValueFormat(int unit, int decimals);
  int ExchangeParams(void* params, int set) override;
  // "[TICK图]" while the page is in its TICK mode.
  CString GetTitleName() const;
  // Switches the page's axis mode (request 2 toggles the fixed ten-percent scale).
  static void SwitchAxisMode(double* scale, BYTE* mode, int newMode);

  int GetRange() const { return m_nRange; }
  double GetStep() const { return m_dStep; }
  int GetPreClose() const { return m_nPreClose; }
  int GetCount() const { return m_nCount; }
  const MinutePoint* GetPoints() const { return m_pPoints; }
  const int* GetAverage() const { return m_pAverage; }
  const CEtfFieldMap* GetEtfLines() const { return m_pEtfLines; }
  // Index pages: rises minus falls as bars from the previous-close line (full scale 200).
  void SetRiseFall(const int* values) { m_pRiseFall = values; }
  // The prices of a range into the record: the shown part for dates -1, -1, else the minutes
  // between the two dates' times; FALSE when the range holds no point.
  BOOL GetIntervalStats(IntervalStatsRecord* stats) const;
  // The scale the figure draws with: its own step, or the page's shared percentage.
  double DrawStep() const;
  // The price and average lines on a scale of the grid's rows only (no spare row above or below).
  void DrawPlain(CDC* dc, CWnd* window) override;

 protected:
  void DrawContent(CDC* dc) override;
  void DrawTitleLine(CDC* dc) override;
  void ScaleTexts(double value, CString& left, CString& right, COLORREF& colour) const override;
  BOOL EvenRows() const override { return TRUE; }
  int SpareRows() const override { return m_bPlain ? 0 : 1; }
  void OnRowsChanged() override;
  virtual void UpdateRange();
  // Marks of the minutes that have information items.
  void DrawInfoMarks(CDC* dc);
  // Every line of the ETF map that has values, in its own colour.
  void DrawEtfLines(CDC* dc);

  int m_nRange = 0;
  int m_nPreClose = 0;
  int m_nCount = 0;
  double m_dStep = 0;
  int m_nUnit = 1000;
  int m_nDecimals = 2;
  const MinutePoint* m_pPoints = nullptr;
  const int* m_pAverage = nullptr;
  const CEtfFieldMap* m_pEtfLines = nullptr;
  BOOL m_bAverageInRange = FALSE;
  const int* m_pRiseFall = nullptr;
};
