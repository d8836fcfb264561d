#pragma once
// The switchable sub-figures under the volume figure: buy/sell force (two lines and their
// difference as bars), volume ratio and open interest. Their ranges only widen until an empty
// block arrives.
#include <vector>

#include "charts/trend/TrendFigure.h"

class CTrendSubFigure : public CTrendFigure {
 public:
  explicit CTrendSubFigure(LPCSTR name) : CTrendFigure(name) {}
  int GetCount() const { return m_nCount; }
  // The values' range; the plot's top lies one grid row above the maximum so the highest point
  // stays inside the plot.
  double GetMaximum() const { return m_dMax; }
  double GetMinimum() const { return m_dBottom; }
  // The legend line's values at the cursor (the last point without one).
  virtual CString GetLegendText() const = 0;

 protected:
  // Widens the range over [start, count) of the series; TRUE when it changed.
  BOOL Widen(const int* const* series, int n, int start);
  void ClearRange() { m_dMax = m_dTop = m_dBottom = 0; }
  // The top above the maximum by one row of the grid.
  void PlaceTop();
  void OnRowsChanged() override { PlaceTop(); }
  void ScaleTexts(double value, CString& left, CString& right, COLORREF& colour) const override;
  void DrawTitleLine(CDC* dc) override;
  int LegendPoint() const { return m_nCursor >= 0 && m_nCursor < m_nCount ? m_nCursor : m_nCount - 1; }
  int m_nCount = 0;
  double m_dMax = 0;
  int m_nUnit = 1;
  int m_nDecimals = 0;
};

class CDrawTBuySellForce : public CTrendSubFigure {
 public:
  CDrawTBuySellForce();
  void SetData(const TrendFigureData& data);
  void SetValueFormat(int unit, int decimals) {
    m_nUnit = unit > 0 ? unit : 1;
    m_nDecimals = decimals;
  }
  CString GetLegendText() const override;

 protected:
  void DrawContent(CDC* dc) override;
  const int* m_pBuy = nullptr;
  const int* m_pSell = nullptr;
  // Buy minus sell of the shown points: two station values apart may not fit an int.
  std::vector<long long> m_differences;
};

class CDrawTVolumeRatio : public CTrendSubFigure {
 public:
  CDrawTVolumeRatio();
  void SetData(const TrendFigureData& data);
  CString GetLegendText() const override;

 protected:
  void DrawContent(CDC* dc) override;
  void ScaleTexts(double value, CString& left, CString& right, COLORREF& colour) const override;
  const int* m_pRatios = nullptr;
};

class CDrawTOpenInterest : public CTrendSubFigure {
 public:
  CDrawTOpenInterest();
  void SetCapacity(int n) override;
  void SetData(const TrendFigureData& data);
  CString GetLegendText() const override;

 protected:
  void DrawContent(CDC* dc) override;
  std::vector<int> m_interest;  // own copy of the series
};

// The index page's one-line sub-figures: the advance-decline line (ADL) and the long/short line
// (constituents up minus down). The range always holds 0.
class CDrawTIndexLine : public CTrendSubFigure {
 public:
  enum Kind { ADL, LONG_SHORT };
  explicit CDrawTIndexLine(Kind kind);
  Kind GetKind() const { return m_kind; }
  void SetData(const TrendFigureData& data);
  const int* GetSeries() const { return m_pSeries; }
  CString GetLegendText() const override;

 protected:
  void DrawContent(CDC* dc) override;
  void ScaleTexts(double value, CString& left, CString& right, COLORREF& colour) const override;
  Kind m_kind;
  const int* m_pSeries = nullptr;
};

// "[大盘-ADL指标]": the exchange's advance-decline line as the station keeps it.
class CDrawTIndexADL : public CDrawTIndexLine {
 public:
  CDrawTIndexADL() : CDrawTIndexLine(ADL) {}
};

// "[大盘-多空指标]": constituents up minus constituents down, minute by minute.
class CDrawTIndexLongShort : public CDrawTIndexLine {
 public:
  CDrawTIndexLongShort() : CDrawTIndexLine(LONG_SHORT) {}
};
