#pragma once
// The cost-distribution pane of the right side: one figure that spreads the holding cost of the
// stock's circulating shares over the price rows, from its day bars back to one turnover, in the
// colours of the chosen scheme. Variant 0 fills the pane (成本分布), variant 1 its upper two thirds
// (庄). The figure asks for the stock's day bars and keeps them; the figure of each variant is
// registered in a process-wide slot while its pane lives.
#include <vector>

#include "chartbase/CostDistribution.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/QvDrawObj.h"
#include "charts/kline/DrawTechKLine.h"
#include "charts/kline/KLineBars.h"

class CDrawRCostFigure : public CDrawTechKLine, public CCostCompanion {
 public:
  CDrawRCostFigure();
  ~CDrawRCostFigure() override;

  // The day bars (copied, oldest first) and the circulating shares as the K-line page reads them
  // (negative: unknown, the last half year of bars is used).
  void SetDayBars(const BarWords* bars, int count, double shareCapital);
  int GetDayBarCount() const { return (int)m_bars.size(); }
  const KLineRecord* GetDayBars() const;
  double GetShareCapital() const { return m_dCapital; }
  // The price range of the bars the distribution walks back over (one turnover from the bar).
  BOOL GetCostRange(int bar, double* low, double* high) const;
  // The distribution of the bar (-1: the newest) over the figure's plot.
  BOOL Compute(int bar, CostCalcResult* result);
  // The day the figure shows (0: its newest bar) and the bar of that day: the last one on or
  // before it, -1 for the newest.
  void FollowDay(int date) override;
  int GetShownDay() const { return m_nShownDay; }
  int ShownBar() const;

  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR a, INT_PTR b, CPtrArray* packets,
                     CArray<SHORT, SHORT>* lengths) override;
  int OnCommData(CommNotice* notice, CWnd* view) override;
  void Draw(CDC* dc, const RECT* clip) override;
  // The plot ends above the room the scheme's texts take at the area's bottom.
  void RecalAxisScalePos() override;

 private:
  // The room under the plot for the texts of the scheme now chosen; TRUE when it changed.
  BOOL FitTextRoom(CDC* dc);

  std::vector<BarWords> m_bars;
  double m_dCapital = -1;
  int m_nShownDay = 0;
  int m_nTextRoom = 0;
};

class CCutRCostPane : public CCutBase, public CPaneDrawing {
 public:
  CCutRCostPane(const RECT* area, const CStockInfo* stock, CQvViewObj* host, int variant);
  ~CCutRCostPane() override;

  // Makes the pane's figure (once) for the command 40008 or 40041; null for another variant.
  CDrawRCostFigure* CreateFigure(int argument);
  // Registers the figure in the slot of the variant; the figure when `figure`, else the pane.
  CQvBase* GetFigure(BOOL figure);
  CDrawRCostFigure* GetCostFigure() const { return m_pFigure; }
  int GetVariant() const { return m_nVariant; }

  int RecalcLayout(const RECT* area, CQvViewObj* host, int flag) override;
  int MoveTo(const RECT* rect, CMoveNotifyTarget* notify) override;
  void SetStock(CStockInfo* stock) override;
  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR a, INT_PTR b, CPtrArray* packets,
                     CArray<SHORT, SHORT>* lengths) override;
  int OnCommData(CommNotice* notice, CWnd* view) override;
  void Serialize(CArchive&) override {}
  void DeleteContents() override {}
  void OnDelayTimer() override {}
  int OnLButtonDblClk(UINT, int, int, CWnd*) override { return 0; }
  void Draw(CDC* dc, const RECT* clip) override;
  void DrawPane(CDC* dc, const RECT&) override { Draw(dc, nullptr); }

 private:
  int m_nVariant = 0;
  CDrawRCostFigure* m_pFigure = nullptr;
};

// The figure registered for a variant (0 or 1), null when none.
CDrawRCostFigure* GetCostPaneFigure(int variant);
