#pragma once
// The technical-analysis page: one stock as K-line bars of a chosen period with indicator panes
// below them, a cursor driven by keys and mouse, zoom, the time axis with its period label and the
// cross-hair. Bars come from the local files, adjusted for ex-rights and merged into the period.
#include <memory>
#include <vector>

#include "charts/kline/KLineBars.h"
#include "chartbase/QvDrawObj.h"
#include "mfc/Collections.h"

class CDrawTechKLine;
class CQvDataSource;
class CStockInfo;

// Period numbers of the page.
enum : int {
  KPERIOD_MIN1 = 1,
  KPERIOD_MIN5 = 2,
  KPERIOD_MIN15 = 3,
  KPERIOD_MIN30 = 4,
  KPERIOD_MIN60 = 5,
  KPERIOD_DAY = 6,
  KPERIOD_WEEK = 7,
  KPERIOD_MONTH = 8,
  KPERIOD_MULTI = 9,
  KPERIOD_MIN180 = 10,
};

// The name the page shows for a period number ("日线" for an unknown one).
CString KLinePeriodName(int period, int multiDays);
// The period F8 moves to.
int NextKLinePeriod(int period);

class CCutTechAnalysis : public CCutBase {
  DECLARE_DYNCREATE(CCutTechAnalysis)

 public:
  CCutTechAnalysis();
  // The default panes: the bars with moving averages, "VOL" and "MACD" for up to three panes.
  CCutTechAnalysis(CQvViewObj* host, CStockInfo* stock, int paneCount, int period, BYTE hostMode = 0);
  ~CCutTechAnalysis() override;

  // ---- stock, period, bars
  int SetStockRecord(CStockInfo* stock);
  int OnStockChange(CStockInfo* stock) override { return SetStockRecord(stock); }
  // Sets the period and reloads the bars; the shown bar count.
  int ChangePeriod(int period);
  int GetPeriod() const { return m_nPeriod; }
  const CString& GetPeriodName() const { return m_strPeriodName; }
  // Reads the base bars from the local files again and shows them; the shown bar count.
  int ReloadBars();
  // The period's bars from the base bars, handed to the data source and the figures.
  int RebuildShownBars();
  int GetBaseCount() const { return (int)m_baseBars.size(); }

  // ---- the data road
  // The K-line request for the page's stock (the caller owns it, also added to the lists).
  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR a, INT_PTR b, CPtrArray* packets,
                     CArray<SHORT, SHORT>* lengths) override;
  // K-line answers for the page's stock are merged into its base bars.
  int OnCommData(CommNotice* notice, CWnd* view) override;
  int GetShownCount() const { return (int)m_shownBars.size(); }
  const BarWords* GetBars() const { return m_shownBars.empty() ? nullptr : m_shownBars.data(); }
  void SetExRightsMode(int mode) { m_nExRights = mode; }
  int GetExRightsMode() const { return m_nExRights; }

  // ---- figures and layout
  // A figure of the indicator: its own pane below the others, or drawn over the main figure's pane.
  CDrawTechKLine* AddFigure(LPCSTR name, int id, BOOL ownPane);
  CDrawTechKLine* GetMainFigure() const { return m_pMainFigure; }
  CDrawTechKLine* GetAxisFigure() const { return m_pAxisFigure; }
  int GetPaneCount() const { return (int)m_panes.size(); }
  const std::vector<CDrawTechKLine*>& GetPane(int i) const { return m_panes[i]; }
  int RecalcLayout(const RECT* rect, CQvViewObj* host, int keep) override;

  // ---- cursor, zoom, keys
  int GetCursorBar() override { return m_nCursorBar; }
  CQvMinuteFigure* GetTopFigure() override;
  CQvMinuteFigure* GetBottomFigure() override;
  CQvMinuteFigure* GetCurrentFigure() override;
  void MoveCursor(int bar, int y);
  int ChangeZoom(int delta);
  int GetZoomLevel() const { return m_nZoomLevel; }
  // Paging, zoom keys and period cycling; 1 when handled.
  int HandleKey(UINT code, INT_PTR a, INT_PTR b);
  // Enter, Esc, Home, End, the arrows; 0 when not handled.
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj* host) override;
  int OnKeyInput(UINT key, UINT repeat, UINT flags) override;
  int OnLButtonDown(UINT flags, int x, int y, CWnd* window) override;
  int OnMouseMove(UINT flags, int x, int y, CWnd* window) override;

  // ---- drawing
  // The figures, then the time axis, the period label and the cross-hair.
  void DrawAll(CDC* dc);
  void Draw(CDC* dc, const RECT* clip) override;
  void DrawTimeAxis(CDC* dc);
  void DrawCrossHairLines(CDC* dc);
  // The next bar from index on that starts a new label unit, with its label; -1 for none.
  int GetNextTimeLabel(int index, CString& text) const;
  RECT GetPeriodLabelRect() const;
  // The cursor bar's values as a text (date, open, high, low, close, volume).
  CString GetCursorInfoText() const;

 private:
  void InitMembers();
  void CreateDefaultPanes(int paneCount);
  void FeedFigures();
  void ApplyValueFormats();
  CDrawTechKLine* FigureAt(int x, int y) const;

  int m_nPeriod = KPERIOD_DAY;
  int m_nVolumeUnit = 1;
  int m_nPriceUnit = 1000;
  SHORT m_nDecimals = 2;
  int m_nCursorBar = -1;
  int m_nZoomLevel = -1;
  CString m_strPeriodName;
  int m_nMultiDays = 10;
  CDrawTechKLine* m_pTipFigure = nullptr;
  int m_nCursorY = -1;
  BYTE m_byHostMode = 0;
  int m_nExRights = KLINE_EXRIGHTS_FORWARD;
  CDrawTechKLine* m_pMainFigure = nullptr;
  CDrawTechKLine* m_pAxisFigure = nullptr;
  std::vector<std::vector<CDrawTechKLine*>> m_panes;
  std::vector<BarWords> m_shownBars;
  std::vector<BarWords> m_baseBars;
  BOOL m_bRequested = FALSE;
  std::unique_ptr<CQvDataSource> m_pSource;
  BOOL m_bCrossHair = FALSE;
};

// Registers the page class with the chart host's page table (K-line pages, view kinds 4 and 5).
void RegisterKLinePage();
