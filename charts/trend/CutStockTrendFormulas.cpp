// Formulas on the intraday figures: the page's minutes become one-minute bars of a data source,
// and a figure that carries a formula draws its lines; the title line on and off.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "charts/kline/TechAnalysisObj.h"
#include "charts/trend/CutStockTrend.h"
#include "charts/trend/DrawTSubFigures.h"
#include "charts/trend/DrawTVolume.h"
#include "formula/Expression.h"
#include "formula/QvDataSource.h"

CTrendFigure* CCutStockTrend::GetDataFigure(int index) const {
  switch (index) {
    case 0: return m_pPrice;
    case 1: return m_pVolume;
    case 2: return m_pRatio;
    case 3: return m_pForce;
    case 4: return m_pInterest;
    default: return nullptr;
  }
}

void CCutStockTrend::FillDataSource(int count, int first) {
  const int held = m_series.Count();
  if (held <= 0 || !m_series.Points() || !m_series.Volumes() || count < 1 || first < 0) return;
  count = std::min(count, held);
  if ((int)m_bars.size() < count) m_bars.resize((size_t)count);
  // A minute without a trade yet carries the last price (the previous close before the first):
  // the formulas see a price, never the empty mark.
  int last = m_stock.prevClose;
  for (int i = 0; i < first && i < count; ++i)
    if (m_series.Points()[i].Value != TREND_INVALID) last = m_series.Points()[i].Value;
  for (int i = first; i < count; ++i) {
    const int value = m_series.Points()[i].Value;
    if (value != TREND_INVALID && value > 0) last = value;
    KLineRecord& bar = m_bars[(size_t)i];
    bar = KLineRecord{};
    bar.nTime = atoi(GetTimeText(i, 0));
    bar.nOpen = bar.nHigh = bar.nLow = bar.nClose = last;
    bar.nVolume = (DWORD)std::max(0, m_series.Volumes()[i]);
  }
  if (!m_pDataSource) m_pDataSource = std::make_unique<CQvDataSource>(nullptr, 0x120000);
  m_pDataSource->SetData(m_bars.data(), count, std::max(1, m_nVolumeUnit), 1, 0, std::max(1, m_nPriceUnit),
                         (short)m_nDecimals, 0, FALSE);
}

void CCutStockTrend::RefreshIndicators() {
  BOOL any = FALSE;
  for (int i = 0; i < 5; ++i)
    if (CTrendFigure* f = GetDataFigure(i)) any |= f->GetIndicator() != nullptr;
  if (!any) return;
  FillDataSource(m_series.Count(), 0);
  if (!m_pDataSource || m_series.Count() <= 0) return;
  for (int i = 0; i < 5; ++i)
    if (CTrendFigure* f = GetDataFigure(i)) f->ComputeIndicator(m_pDataSource.get());
}

int CCutStockTrend::DropIndicator(int kind, LPCSTR name, int formulaKind, int figure) {
  // The compact, multi-day, TICK and menu-less pages draw their own lines only.
  if (TestStyle(TrendStyleTick | TrendStyleMultiDay | TrendStyleNoMenu | TrendStyleEmbedded)) return 0;
  if (!name || !*name) return 0;
  CExpression* formula = FindIndicatorFormula(name, formulaKind);
  int index = -1;
  if (kind == INDICATOR_DROP_SAVED) {
    index = figure;
  } else if (kind == INDICATOR_DROP_FORMULA) {
    if (!formula) return 0;
    if (formula->HasStyle(8)) {
      index = 0;
    } else {
      index = 1;
      for (int i = 2; i <= 4; ++i)
        if (m_pHotFigure && m_pHotFigure == GetDataFigure(i) && m_pHotFigure->IsShown()) index = i;
    }
  }
  CTrendFigure* target = GetDataFigure(index);
  if (!target || !formula) return 0;
  const CString formulaName = formula->GetName();
  if (kind == INDICATOR_DROP_FORMULA && target->GetIndicatorName().CompareNoCase(formulaName) == 0) {
    target->AttachIndicator(nullptr);
    m_figureFormulas[index] = FigureFormula{};
  } else {
    std::unique_ptr<CTechAnalysisObj> object(CreateTechObj(formulaName, FALSE));
    // The bars of a K-line chart are not a formula of the minutes.
    if (!object || object->IsMainChart() || !object->PrepareFormula(formulaName, formulaKind)) return 0;
    target->AttachIndicator(object.release());
    m_figureFormulas[index] = FigureFormula{formulaName, formulaKind};
  }
  RefreshIndicators();
  if (kind == INDICATOR_DROP_FORMULA) {
    m_nZoomLevel = -1;
    StepZoom(0);
  }
  RepaintPage();
  return 1;
}

void CCutStockTrend::AttachSavedFormulas() {
  for (int i = 0; i < 5; ++i) {
    const FigureFormula saved = m_figureFormulas[i];
    if (!saved.name.IsEmpty()) DropIndicator(INDICATOR_DROP_SAVED, saved.name, saved.kind ? saved.kind : 1, i);
    // A formula the settings do not know stays named, to be written back.
    m_figureFormulas[i] = saved;
  }
}

void CCutStockTrend::ShowTitle(int mode) {
  if (!m_pPrice) return;
  if (mode == 2) {
    m_pPrice->SetDisplayName("");
    RepaintPage();
    return;
  }
  if (mode == m_nTitleMode) return;
  m_nTitleMode = mode;
  m_pPrice->SetTitleShown(mode != 0);
  if (m_rcArea.right > m_rcArea.left && m_rcArea.bottom > m_rcArea.top) RecalcLayout(&m_rcArea, m_pHost, 1);
  RepaintPage();
}
