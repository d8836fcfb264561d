// Bars the user predicts on the K-line page (未来预测): kept with the shown bars until the page
// reloads its bars, never written to a file.
#include <algorithm>
#include <cstring>

#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/DrawTechKLine.h"

BOOL CCutTechAnalysis::PutPredictedBar(const KLineRecord& bar) {
  if (bar.nTime == 0) return FALSE;
  BarWords words;
  memcpy(&words, &bar, sizeof words);
  // A bar of a date the series has replaces it; a later one follows the last bar. Anything else
  // would put the series out of date order.
  auto same = std::find_if(m_shownBars.begin(), m_shownBars.end(),
                           [&](const BarWords& b) { return (UINT)b.v[0] == (UINT)bar.nTime; });
  if (same != m_shownBars.end())
    *same = words;
  else if (m_shownBars.empty() || BarStampLess(m_shownBars.back().v[0], bar.nTime))
    m_shownBars.push_back(words);
  else
    return FALSE;
  HandOverShownBars();
  // The predicted bar is where the user looks: the figures scroll to the last bar.
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
    if (auto* figure = dynamic_cast<CDrawTechKLine*>(m_figures[i]))
      figure->SetFirstBar(figure->GetBarCount() - figure->GetVisibleCount());
  return TRUE;
}
