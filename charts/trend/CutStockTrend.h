#pragma once
// The stock intraday page: one stock's trading day minute by minute as a price figure with its
// average line, the minute volumes and one switchable sub-figure (buy/sell force, volume ratio,
// open interest), a cursor driven by keys and mouse with its cross-hair, the title tabs, the
// text export, and the day modes (multi-day, history day, TICK). Points come from trend answers
// (the local store offline, the quote station online) and move with pushed quotes.
#include <algorithm>
#include <memory>
#include <vector>

#include "charts/trend/DrawTStockTrend.h"
#include "charts/trend/EtfFieldMap.h"
#include "foundation/InfoRecords.h"
#include "charts/trend/TrendSeries.h"
#include "chartbase/ChartTipLabel.h"
#include "chartbase/IntradayDayPane.h"
#include "chartbase/QvDrawObj.h"
#include "localdata/Records.h"
#include "pages/ChartPageOps.h"

class CDrawTVolume;
class CDrawTBuySellForce;
class CDrawTVolumeRatio;
class CDrawTOpenInterest;
class CTrendSubFigure;
class CDrawTOverlayTrend;
class CFigureSplitter;
class CQvDataSource;
struct CommNotice;
struct RealtimeRecord;

// Page modes (style bits).
enum : int {
  TrendStyleEmbedded = 0x4000,
  TrendStyleNoMenu = 0x80000,
  TrendStyleMultiDay = 0x200000,
  TrendStyleTick = 0x400000,
  TrendStyleHistoryDay = 0x800000,
};

// Lower areas of the page.
enum : int {
  TREND_SUB_VOLUME = 48,
  TREND_SUB_BUY_SELL = 49,
  TREND_SUB_VOLUME_RATIO = 50,
  TREND_SUB_OPEN_INTEREST = 51,
  TREND_SUB_ETF = 52,
  TREND_SUB_NONE = 53,
};

// The stock page's day record (the day answers carry its head).
struct TrendDayRecord {
  TrendDayHeader head{};
  BYTE Trade[24] = {};
};

// The zoom step of the time axis in points for the stock's market.
int GetMarketTrendConstant(const CStockInfo* stock);
// Forex and outer markets hide the average line (but type 0x5900).
BOOL HidesAverageLine(WORD market);
BOOL IsExchangeIndexType(WORD market);
// Exchange-traded funds (domestic, kind 9) have ETF lines.
BOOL IsEtfMarket(WORD market);

class CCutStockTrend : public CCutBase, public CIntradayDayPane, public CChartPageOps {
  DECLARE_DYNCREATE(CCutStockTrend)

 public:
  CCutStockTrend();
  CCutStockTrend(CQvViewObj* host, CStockInfo* stock, int styleBits = 0, int subFigureKind = TREND_SUB_VOLUME);
  ~CCutStockTrend() override;

  // The page's part of the page file: the ticked ETF lines and, from version 3 on, the formula each
  // data figure carries. A damaged record is refused whole and the page stays as it was.
  void Serialize(CArchive& ar) override;
  // The formula name the page file gave a data figure (price, volume, volume ratio, buy/sell
  // force, open interest), kept to be written back; empty for none.
  const CString& GetFigureFormula(int figure) const { return m_figureFormulas[std::clamp(figure, 0, 4)].name; }

  // ---- stock and sub-figure
  // -1 without a stock, 0 for the stock already shown (only the host hears of it), 1 when switched.
  int SetStockRecord(CStockInfo* stock);
  int OnStockChange(CStockInfo* stock) override { return SetStockRecord(stock); }
  void SetSubFigureType(int kind, BOOL request);
  int GetSubFigureKind() const { return m_nSubKind; }
  int GetPointsPerDay() const { return m_nPointsPerDay; }
  void GetPriceFormat(int* unit, int* decimals) const;
  void SetHistoryDay(int dayOffset) override;
  const TrendDayRecord& GetCurrentDay() const { return m_currentDay; }
  // "2024/12/31 二": the day a history-day page shows, drawn after its title tabs.
  const CString& GetDayTitle() const { return m_strTitle; }
  // A day whose minutes are not held (none stored or none traded, or not come yet): the figures
  // say so in words instead of drawing empty scales around 0.00. Several days shown keep their
  // past days' lines.
  BOOL ShowsNoDayData() const {
    return m_series.Count() < 1 && (TestStyle(TrendStyleHistoryDay) || !TestStyle(TrendStyleMultiDay));
  }

  // ---- data road
  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR type, INT_PTR b, CPtrArray* packets,
                     CArray<SHORT, SHORT>* lengths) override;
  void OnDelayTimer() override;
  int OnCommData(CommNotice* notice, CWnd* view) override;
  // An answer or push as received; 1 when the page took it.
  virtual int TakeAnswer(const BYTE* data, int received);
  CTrendSeries& Series() { return m_series; }
  int GetCount() const { return m_series.Count(); }
  int GetPrevClose() const { return m_stock.prevClose; }
  int GetVolumeUnit() const { return m_nVolumeUnit; }

  // ---- ETF lines (kind 52): the lines asked by id and drawn by the ETF figure under the volumes
  const CEtfFieldMap& GetEtfLines() const { return m_etfLines; }
  const CEtfFieldMap& GetEtfLines2() const { return m_etfLines2; }
  CDrawTStockTrend* GetEtfFigure() const { return m_pEtf; }
  // The two maps back to their default lines (price and IOPV; the first cost line), values cleared.
  void ResetEtfLines();
  // Removes a line the map has, else adds it with the page's points; the requests go at once.
  void ToggleEtfLine(SHORT id);
  // Shows the ETF lines under the volumes (an ETF only), or goes back to the volume ratio.
  void ShowEtfLines(BOOL on);
  // The ETF line menu (the page's menu while it shows the ETF lines): 返回 and the lines by id in
  // their submenus, the ticked ones checked.
  void BuildEtfMenu(CMenu& menu) const;
  // A choice of that menu: 返回 goes to the page frame, a line id is ticked or unticked.
  void OnEtfMenuCommand(UINT id);

  // ---- figures and layout
  int RecalcLayout(const RECT* rect, CQvViewObj* host, int keep) override;
  CDrawTStockTrend* GetPriceFigure() const { return m_pPrice; }
  CDrawTVolume* GetVolumeFigure() const { return m_pVolume; }
  CTrendSubFigure* GetSubFigure() const;
  virtual CTrendFigure* GetLowerFigure() const;
  BOOL IsLastPaintedFigure(const CTrendFigure* figure) const;
  TrendAxisMode GetAxisMode() const { return (TrendAxisMode)m_byAxisMode; }
  double GetAxisScale() const { return m_dAxisScale; }
  int GetAxisStep() const;
  void OnPriceStepChanged(CDrawTStockTrend* figure);

  // ---- cursor, keys, time texts
  int GetCursor() const { return m_nCursor; }
  int GetCursorBar() override { return m_nCursor; }
  // Moves the cursor (-1 hides it); y is the horizontal line's height (-1: at the price).
  void SetCursor(int index, int y);
  // Where the cross-hair stands now (for the repaint of its strips); x -1 for none.
  POINT GetCrossHair() const { return m_crossHair; }
  void DrawCursorLines(CDC* dc);
  // Paints again what the last cursor move changed (the lines, their tags, the legends), each
  // strip clipped, as the page view does for the strips it was told of.
  void RepaintCursor(CDC* dc);
  // Paints again what the last change told the host to repaint (the strips, or the plots after a
  // push that kept the scales, or the whole page).
  void RepaintDirty(CDC* dc) { RepaintCursor(dc); }
  const std::vector<RECT>& GetCursorStrips() const { return m_dirty; }
  // Draws the title tabs into the price figure's strip; the x where they end.
  virtual int DrawTitleLegend(CDC* dc, CDrawTStockTrend* figure, int x);
  // The values the title shows for the cursor minute (the last without a cursor): time, price,
  // average and change.
  CString GetTitleValues(const CDrawTStockTrend* figure) const;
  CString GetTitleText() const;
  // Mode 0 "MMDDHHMM", 1 the tip text, 2 the axis label.
  CString GetTimeText(int index, int mode) const;
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj* host) override;
  int OnKeyInput(UINT key, UINT repeat, UINT flags) override;
  int OnMouseMove(UINT flags, int x, int y, CWnd* window) override;
  int OnLButtonDown(UINT flags, int x, int y, CWnd* window) override;
  int OnLButtonDblClk(UINT flags, int x, int y, CWnd* window) override;
  // The time-axis zoom: step 0 re-applies it.
  virtual void StepZoom(int step);
  int GetZoomLevel() const { return m_nZoomLevel; }
  // The tip lines of the cursor point (time, price, change, average, volume).
  CStringArray& GetTipLines() { return m_tipLines; }

  // ---- points on the screen and interval statistics
  // The stock and the price of the minute under a point of the price figure; FALSE off its minutes.
  BOOL GetPointInfo(int x, int y, TrendPointInfo* out) const;
  // The screen point of a figure's value at a point index (price, volume, volume ratio, buy force,
  // open interest); FALSE, with (-1, -1), when the index or the figure is not the page's.
  BOOL ValueToPoint(int index, POINT* out, const CTrendFigure* figure) const;
  // The time (seconds since 1970) of a point; 0 outside the day's minutes.
  int PointTime(int index) const;
  // Fills the record for its range of minutes (the price figure's shown part for dates -1, -1);
  // FALSE when the range holds no point.
  BOOL ComputeIntervalStats(IntervalStatsRecord* stats) const;
  // The statistics 阶段统计 took last (the window shows them).
  const IntervalStatsRecord& GetLastIntervalStats() const { return m_lastStats; }

  // ---- title, menus, commands, export
  int GetContextMenuId(UINT flags, int x, int y) override;
  // 28722 (remove the selected overlay) is offered while an overlay is selected.
  int TestCommand(CQvViewObj* host, int test, int flag) override;
  void UpdateMenuChecks(CMenu* menu) override;
  int OnCommand(UINT id, INT_PTR extra = 0);
  int ForwardToChildren(WPARAM wParam, LPARAM lParam) override;
  int Export(CString path, int kind, CWnd* window) override;
  // The text of the export (kind 0 or another); FALSE without a stock.
  BOOL BuildExportText(int kind, CString& text) const;
  // A history-day page steps the history window's day (-1 the day before, 1 the day after).
  void StepHistoryDay(int step);
  // Multi-day mode with n previous days (0: one day).
  void SetPrevDays(int n);
  int GetPrevDays() const { return m_nPrevDays; }
  // The previous days held in the multi-day mode, oldest first (the current day follows them).
  const std::vector<TrendDayRecord>& GetDays() const { return m_days; }
  // Back to the one day (drops the previous days) and the several days (command 29937 + n - 1).
  void ShowOneDay();
  void ShowSeveralDays(int prevDays);
  // One day answer joined into the several days at its place by date.
  void AddDayToMultiDay(const TrendDayView& day);

  void Draw(CDC* dc, const RECT* clip) override;

  // ---- overlays (up to three stocks drawn over the price line on the shared percent scale)
  static constexpr int kMaxOverlays = 3;
  // Index pages draw their own lines only.
  virtual BOOL TakesOverlays() const { return TRUE; }
  // The stock's overlay (the existing one when it is overlaid already); null when refused.
  CDrawTOverlayTrend* AddOverlay(CStockInfo* stock);
  // All overlays (-1), the selected one (1) or the stock's; with `request` the page asks again.
  enum { OVERLAYS_ALL = -1, OVERLAY_SELECTED = 1, OVERLAY_OF_STOCK = 0 };
  void RemoveOverlay(int which, const CStockInfo* stock, BOOL request);
  CDrawTOverlayTrend* FindOverlay(const CStockInfo* stock) const;
  int GetOverlayCount() const { return (int)m_overlays.size(); }
  CDrawTOverlayTrend* GetOverlay(int i) const { return i >= 0 && i < GetOverlayCount() ? m_overlays[(size_t)i] : nullptr; }
  // Before the page takes an overlaid stock as its own: the overlay goes and comes back (as an
  // overlay) at the next stock switch.
  void RememberOverlay(const CStockInfo* stock);
  void ApplyPendingOverlay();
  BOOL HasPendingOverlay() const { return m_bPendingOverlay; }
  // A stock dropped on the page (figure message 13) is overlaid.
  int OnPageMessage(WPARAM wParam, LPARAM lParam) override;
  // The overlay whose label is under a point (the label is selected); null for none.
  CDrawTOverlayTrend* HitTestOverlayLabels(int x, int y);

  // The splitter bar under a point (0x10000 under the price figure, 0x10001 under the volumes);
  // null off them.
  CFigureSplitter* SplitterAt(int x, int y) const;
  CFigureSplitter* GetSplitter(int i) const { return i == 0 || i == 1 ? m_splitters[i] : nullptr; }

  // The title line on (1) or off (0), laid out again keeping the split; 2 clears the price
  // figure's name.
  void ShowTitle(int mode);
  int GetTitleMode() const { return m_nTitleMode; }

  // ---- formulas on the figures, computed over the minutes taken as one-minute bars
  enum { INDICATOR_DROP_FORMULA = 14, INDICATOR_DROP_SAVED = -9999 };
  // A formula for a figure: kind -9999 (a page file) names the figure (0 price, 1 volume, 2 volume
  // ratio, 3 buy/sell force, 4 open interest); kind 14 (a formula dropped on the page) goes to the
  // price figure when it is drawn over the prices, else to the sub-figure last clicked, else to the
  // volume figure. The same formula dropped again on its figure takes it off. 1 when it changed.
  int DropIndicator(int kind, LPCSTR formula, int formulaKind, int figure = -1);
  // The data figure of an index above (null for none).
  CTrendFigure* GetDataFigure(int index) const;
  // Rows first..count-1 of the bars rebuilt from the points, then `count` rows handed to the data
  // source; nothing without points, for a count below 1 or a negative first.
  void FillDataSource(int count, int first);
  const std::vector<KLineRecord>& GetBars() const { return m_bars; }
  CQvDataSource* GetDataSource() const { return m_pDataSource.get(); }

  // ---- information mines (news items of the day marked on their minutes)
  // A list answer (0x0501/0x0502) of the stock's intraday information; 1 when taken.
  int TakeInfoListAnswer(const BYTE* data, int received);
  // The items of the stock's list; the minutes they fall on are marked.
  void SetInfoItems(const std::vector<InfoItem>& items);
  const std::vector<InfoItem>& GetInfoItems() const { return m_infoList; }
  BOOL IsInfoListReceived() const { return m_bInfoListReceived; }
  void MarkInfoMineMinutes();
  // The marked minute whose mark is at a point of the price figure's mark band (a few minutes
  // either side count); -1 for none.
  int InfoMineAt(int x, int y) const;
  // The numbered titles of a marked minute's items, one a line; empty for none.
  CString InfoMineText(int minute) const;
  // Shows the titles of the mark under a point in the data tip; FALSE when there is none.
  BOOL ShowInfoMineTip(int x, int y);
  // Opens the first item of a marked minute in the information page; FALSE when it cannot.
  virtual BOOL OpenInfoMine(int minute);

 protected:
  // For pages of another price figure (the index pages): the figures are made with it.
  CCutStockTrend(CQvViewObj* host, CDrawTStockTrend* priceFigure);
  // Every figure shows `shown` points of the capacity from the first shown one.
  void ApplyZoom(int level, int step);
  // A cursor outside the shown points moves the shown part over it.
  BOOL KeepCursorInView(int index);
  // The code under which the information lists of the page's stock come back (the index pages
  // ask them under another); null for the stock's own.
  virtual const CodeInfo* GetInfoCode() const { return nullptr; }
  // A message for the user (overlay limit); a test answers it itself.
  virtual int TellUser(LPCSTR text, LPCSTR caption, UINT type);
  // Answers and pushes of the overlays; 1 when the answer was an overlay's own.
  int TakeOverlayData(const BYTE* data, int received);
  void FeedOverlays(int start);
  void PlaceOverlays();
  void RenumberOverlays();
  void CreateFigures(CDrawTStockTrend* priceFigure = nullptr);
  virtual void RebuildForStock();
  virtual void FeedFigures(int start);
  void FeedVolumeFigure(int start);
  // The tabs of the title line: texts and colours.
  struct TitleTab {
    CString text;
    COLORREF colour;
  };
  virtual void BuildTitleTabs(std::vector<TitleTab>& tabs) const;
  // The one-line legend of a page embedded in a pane: name, price, change, percentage and the
  // last trade's hands, coloured by the change.
  std::vector<TitleTab> BuildCompactLegend() const;
  int DrawTabsAndValues(CDC* dc, CDrawTStockTrend* figure, int x, const std::vector<TitleTab>& tabs);
  void FeedSubFigures(int start);
  void Relayout();
  void RepaintPage();
  // After a push that kept every scale: the legends and the plots' columns of the points from
  // `first` on.
  void RepaintPlots(int first);
  void InvalidateDirty();
  void RepaintCursorStrips(POINT before, POINT after);
  void AddCursorStrips(POINT at, std::vector<RECT>& out) const;
  // The boxes of the cursor's time tag (under the lowest plot) and value tag (left scale band).
  RECT TimeTagRect(int x, int width) const;
  RECT ValueTagRect(int y) const;
  void ShowCursorTip();
  // The cursor minute's values in the page's side table (when one can be made).
  void ShowCursorValues();
  // The cursor value table's corner of the price plot; `filled` once its values sized it.
  // FALSE (the table hidden) when the price plot has no room for it.
  BOOL PlaceCursorValues(BOOL filled);
  // The cursor's tip and side table go with the cursor.
  void HideCursorValues();
  virtual int TakeRealtimePush(const BYTE* data, int received);
  // An ETF line answer of the page's stock into the lines of its map; 1 when taken.
  int TakeEtfAnswer(const BYTE* data, int received);
  void FeedEtfFigure(int start);
  int PointTimeOfDay(int index, int* month, int* day) const;
  CTrendFigure* FigureAt(int x, int y) const;
  void SetKindAndLayout(int kind, BOOL request);

  CTrendSeries m_series;
  TrendStockContext m_stock;
  TrendDayRecord m_currentDay;
  CDrawTStockTrend* m_pPrice = nullptr;
  CDrawTVolume* m_pVolume = nullptr;
  CDrawTVolumeRatio* m_pRatio = nullptr;
  CDrawTBuySellForce* m_pForce = nullptr;
  CDrawTOpenInterest* m_pInterest = nullptr;
  CDrawTStockTrend* m_pEtf = nullptr;
  CEtfFieldMap m_etfLines;   // the lines the user ticked
  CEtfFieldMap m_etfLines2;  // the lines shown by their ids
  int m_nSubKind = TREND_SUB_VOLUME;
  int m_nSavedKind = TREND_SUB_VOLUME;
  int m_nPointsPerDay = 241;
  int m_nVolumeUnit = 100;
  int m_nPriceUnit = 1000;
  int m_nDecimals = 2;
  int m_nCursor = -1;
  int m_nCursorY = -1;
  int m_nZoomLevel = -1;
  int m_nPrevDays = 0;
  std::vector<TrendDayRecord> m_days;
  BOOL m_bAskCurrentDay = FALSE;
  double m_dAxisScale = 0;
  BYTE m_byAxisMode = 0;
  POINT m_crossHair{-1, -1};
  CStringArray m_tipLines;
  std::vector<RECT> m_dirty;
  CQvDrawObj m_strip;  // stands for one strip when the host is told what to repaint
  CString m_strTitle;
  BOOL m_bRequested = FALSE;
  int m_nHistoryDate = 0;
  // In the order they were added: numbers, colours and labels follow it.
  std::vector<CDrawTOverlayTrend*> m_overlays;
  CStockInfo m_pendingOverlay;
  BOOL m_bPendingOverlay = FALSE;
  // The stock's intraday information: the items, and per marked minute's group the items on it.
  std::vector<InfoItem> m_infoList;
  std::vector<std::vector<int>> m_mineGroups;
  BOOL m_bInfoListReceived = FALSE;
  int m_nTipMinute = -1;
  IntervalStatsRecord m_lastStats{-1, -1, -1, -1};
  struct FigureFormula {
    CString name;
    int kind = 0;
  };
  FigureFormula m_figureFormulas[5];
  // The figures' formulas computed again over the points held.
  void RefreshIndicators();
  void AttachSavedFormulas();
  std::vector<KLineRecord> m_bars;
  std::unique_ptr<CQvDataSource> m_pDataSource;
  CTrendFigure* m_pHotFigure = nullptr;  // the figure of the last press
  int m_nTitleMode = 1;
  CFigureSplitter* m_splitters[2] = {nullptr, nullptr};
  // The cursor's labels: its time under the lowest plot, its value on the price scale.
  CChartTipLabel m_timeLabel{TIP_LABEL_TIME_AXIS};
  CChartTipLabel m_valueLabel{TIP_LABEL_VALUE_AXIS | TIP_LABEL_ALIGN_RIGHT};
  void PlaceSplitters(int kind, CTrendFigure* sub);
};

// "%04d/%02d/%02d %s" of a date (yyyymmdd) and its weekday; empty for no date.
CString FormatDayTitle(int date);

// Registers the page with the chart host's page table (view kind 3).
void RegisterStockTrendPage();
