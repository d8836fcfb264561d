#pragma once
// The index figure of the index intraday pages: the index line on an axis symmetric around the
// previous close whose half span is a whole percent of it, optionally the leading (unweighted)
// line and bars of rises minus falls. Within a day the span only grows.
#include "charts/trend/DrawTStockTrend.h"

class CDrawTMajorIndexTrend : public CDrawTStockTrend {
 public:
  CDrawTMajorIndexTrend();

  // Takes the page's block: series [0] points, [1] the leading line, [2] rises minus falls.
  void SetIndexData(const TrendFigureData& data);
  // The half span after it was raised to a whole percent of the previous close.
  double GetRangeD() const { return m_dRangeD; }
  // A half span raised to the next whole percent of p (one already whole stays); p of 0 or
  // below keeps it.
  static double WholePercentRange(long long range, int p);

 protected:
  void UpdateRange() override;
  void OnRowsChanged() override;
  int SpareRows() const override { return 0; }

 private:
  double m_dRangeD = 0;
};
