// Bars the user predicts on the K-line page (未来预测): kept with the shown bars until the page
// reloads its bars, never written to a file.
#include <algorithm>
#include <cstring>

#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/DrawTechKLine.h"

namespace {

// A bar of a date the series has replaces it; a later one follows the last bar. Anything else
// would put the series out of date order.
bool LayBar(std::vector<BarWords>& bars, const BarWords& bar) {
  auto same = std::find_if(bars.begin(), bars.end(), [&](const BarWords& b) { return (UINT)b.v[0] == (UINT)bar.v[0]; });
  if (same != bars.end())
    *same = bar;
  else if (bars.empty() || BarStampLess(bars.back().v[0], bar.v[0]))
    bars.push_back(bar);
  else
    return false;
  return true;
}

}  // namespace

void CCutTechAnalysis::ApplyPredictedBars() {
  for (const BarWords& bar : m_predictedBars) LayBar(m_shownBars, bar);
}

BOOL CCutTechAnalysis::PutPredictedBar(const KLineRecord& bar) {
  if (bar.nTime == 0) return FALSE;
  BarWords words;
  memcpy(&words, &bar, sizeof words);
  if (!LayBar(m_shownBars, words)) return FALSE;
  // Kept for the rebuilds that every live quote makes until the stock or period changes.
  LayBar(m_predictedBars, words);
  HandOverShownBars();
  // The predicted bar is where the user looks: the figures scroll to the last bar.
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
    if (auto* figure = dynamic_cast<CDrawTechKLine*>(m_figures[i]))
      figure->SetFirstBar(figure->GetBarCount() - figure->GetVisibleCount());
  return TRUE;
}
