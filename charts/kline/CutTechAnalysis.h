#pragma once
// The technical-analysis page: one stock as K-line bars of a chosen period with indicator panes
// below them, a cursor driven by keys and mouse, zoom, the time axis with its period label and the
// cross-hair. Bars come from the local files, adjusted for ex-rights and merged into the period.
#include <memory>
#include <vector>

#include "charts/kline/KLineBars.h"
#include "charts/kline/KLineCombination.h"
#include "charts/kline/KLineTimes.h"
#include "chartbase/KLineBarEdit.h"
#include "chartbase/AnswerRoutes.h"
#include "chartbase/QvDrawObj.h"
#include "foundation/InfoRecords.h"
#include "mfc/Collections.h"
#include "pages/ChartPageOps.h"

class CDragPicture;
class CDrawTechKLine;
class CMenu;
class CFigureGroup;
class CQvDataSource;
class CStockInfo;
struct CommNotice;
struct KLineStatistics;

// Bar marks in the ninth word of a shown bar.
enum : int {
  BAR_MARK_INFO = 0x0001,
  BAR_MARK_EXRIGHTS = 0x0080,
  BAR_MARK_STOCK_INFO = 0x0100,
  BAR_MARK_INDEX_FILE = 0x0400,
  BAR_MARK_RECORD = 0x2000,
};
// Bar modes (the commands that choose them).
enum : int { KLINE_BARS_ORDINARY = 28748, KLINE_BARS_TREND = 28749 };

// The tip of the figure under the mouse: title, text, the cursor's date and value tags.
struct KLineTip {
  CString title, text, date, value;
};

// A stock drawn over the main figure, its bars aligned with the main stock's dates.
struct KLineOverlay {
  CodeInfo code{};
  int number = 0;  // 1, 2, 3: the lowest free
  CDrawTechKLine* figure = nullptr;
  std::vector<BarWords> base;
  std::vector<BarWords> shown;
  BOOL firstSent = FALSE;
};

// One information item of the stock's after-hours list as the marks use it.
struct KLineInfoMark {
  int date = 0;
  std::vector<CString> titles;
};

// The view range a selection zoom replaced, restored by Esc.
struct KLineZoomState {
  int firstBar = 0;
  int zoomLevel = 0;
  float barWidth = 0;
};

// A zoom record a figure sends with the page keys 1024 and 1025: 1 fit count bars (value: the
// last), 2 a bar width, 3 and 4 widen or narrow by count pixels, 5 forget the zoom history.
struct KLineZoomRecord {
  BYTE kind = 0;
  float count = 0;
  float value = 0;
};

// Values of the bar information display.
struct KLineBarInfo {
  UINT stamp = 0;
  int open = 0, high = 0, low = 0, close = 0, amount = 0;
  DWORD volume = 0;
  int eighth = 0;
  int previousClose = 0;
};

// The indicators new panes and the * and / keys take, in order, as far as the formula store knows them.
std::vector<CString> KnownPaneIndicators();
// Merges runs of rising or falling bars (a change above 0.03 percent rises) into one bar each.
void MergeTrendBars(std::vector<BarWords>& bars);
// Exchange rates the other way round ("反汇率"), prices in units of 1/unit.
void InvertRates(std::vector<BarWords>& bars, int unit);
// The overlay's bars at the main stock's dates, gaps where it has none (stamp -1, values 0).
void AlignOverlayBars(const std::vector<BarWords>& main, std::vector<BarWords>& overlay);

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
// The period F8 moves to, and F7 (the other way).
int NextKLinePeriod(int period);
int PreviousKLinePeriod(int period);

// Its K-line answers and the pushed quotes come straight from the page frame (CAnswerReceiver).
class CCutTechAnalysis : public CCutBase, public CKLinePageOps, public CChartPageOps, public CAnswerReceiver,
                         public CKLineBarEditTarget {
  DECLARE_DYNCREATE(CCutTechAnalysis)

 public:
  CCutTechAnalysis();
  // The default panes: the bars with moving averages, "VOL" and "MACD" for up to three panes.
  CCutTechAnalysis(CQvViewObj* host, CStockInfo* stock, int paneCount, int period, BYTE hostMode = 0);
  ~CCutTechAnalysis() override;

  // ---- what the page view asks (its menu states, command 30072)
  int GetMainLineCommand() override;
  int HasIndicatorPanes() override { return GetPaneCount() > 1; }
  int AreIndicatorsShown() override { return HasIndicatorPanes() && !m_bMainOnly; }
  int DropLocalData() override;
  int GetMaGroupIndex() override;
  int StepPeriod(int step) override;

  // ---- stock, period, bars
  int SetStockRecord(CStockInfo* stock);
  // Bar stamp as shown ("2024/03/08,五", minutes with the time); empty for 0.
  CString FormatBarTime(UINT stamp) const;
  // The texts of the bar information display and their flags (Part of the cursor data).
  int BuildBarInfoTexts(const KLineBarInfo& info, CStringArray& out, CStringArray* labels = nullptr) const;
  // The cursor bar's information texts for the page's information display (none in host modes 1
  // and 2); their flags, 0 without a cursor bar.
  int ShowCursorData();
  const CStringArray& GetBarInfoTexts() const { return m_barInfoTexts; }
  const CStringArray& GetBarInfoLabels() const { return m_barInfoLabels; }
  // The floating data box of the view (the host's ShowPageBox): the cursor bar's values while the
  // cross-hair is on, in the box's rows (time, open, high, low, close, volume, amount, change,
  // turnover, net value or interest); hidden when the cursor goes. None in host modes 1 and 2.
  void BuildDataBoxValues(CStringArray& out) const;
  // The box's time value of a bar stamp: a day's date whole, a minute as month-day and hour-minute.
  UINT DataBoxTime(UINT stamp) const;
  BOOL IsDataBoxShown() const { return m_bDataBoxShown; }
  int OnStockChange(CStockInfo* stock) override { return SetStockRecord(stock); }

  // ---- the bars as the data editor ("修改数据") sees and changes them
  int GetEditPeriodKind() const override { return m_nPeriod; }
  CStockInfo* GetEditStock() const override { return m_pStock; }
  std::vector<KLineRecord> GetEditBars() const override;
  std::vector<KLineRecord> GetShownEditBars() const override;
  int GetEditCursorBar() const override;
  int GetEditGeneration() const override { return m_nBarGeneration; }
  void ReplaceEditBars(const std::vector<KLineRecord>& bars, BOOL showAll) override;
  BOOL SwitchEditStock(CStockInfo* stock) override;
  // "修改数据": the open editor comes to this chart, else the host opens one for it.
  int OpenDataEditor();
  // A double click on a bar while the editor is open hands the bar to it; FALSE when not.
  BOOL SendBarToDataEditor(int x, int y);
  // Sets the period and reloads the bars; the shown bar count.
  int ChangePeriod(int period);
  int GetPeriod() const { return m_nPeriod; }
  const CString& GetPeriodName() const { return m_strPeriodName; }
  // Reads the base bars from the local files again and shows them; the shown bar count.
  int ReloadBars();
  // The period's bars from the base bars, handed to the data source and the figures.
  int RebuildShownBars();
  // A predicted bar: it replaces the shown bar of its date or follows the last one; the figures
  // recompute. FALSE for a bar dated 0 or before the last bar without one of its date.
  BOOL PutPredictedBar(const KLineRecord& bar);
  // Lays the predicted bars over the shown ones (each replaces its date or follows the last bar).
  void ApplyPredictedBars();
  int GetBaseCount() const { return (int)m_baseBars.size(); }

  // ---- the data road
  // The K-line request for the page's stock (the caller owns it, also added to the lists).
  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR a, INT_PTR b, CPtrArray* packets,
                     CArray<SHORT, SHORT>* lengths) override;
  // K-line answers for the page's stock are merged into its base bars; paging answers, quotes,
  // pushed quotes (the live last bar) and formula data are taken too.
  int OnCommData(CommNotice* notice, CWnd* view) override;
  void OnRoutedAnswer(CommNotice* notice) override { TakeAnswer(notice); }
  HWND GetAnswerWindow() override;
  // A 0x0509 answer: the bars under its key for the formulas; the main stock's figures recompute.
  int OnFormulaDataAnswer(const BYTE* data, int received);
  // Every answer the page takes, however it came.
  int TakeAnswer(CommNotice* notice);
  // A pushed real-time record of the main stock extends or starts the last bar.
  int OnRealtimeBar(const BYTE* record, int size);
  // The time of the last finished base bar (the seconds variant takes the market's date); the
  // live bar counts its intervals from it.
  __time64_t UpdateLastBarTime();
  __time64_t GetLastBarTime() const { return m_tLastBar; }
  // The time a quote arriving now belongs to: the time set by SetLiveNow, else the market's
  // trading day at the clock's time.
  __time64_t LiveQuoteTime() const;
  int GetMultiKind() const { return m_nMultiKind; }
  // Bars to ask for when scrolling back; marks the request pending.
  int GetHistoryPagingCount();
  // Asks the server for older bars (Left past the first bar, zooming out); 1 when asked.
  int RequestOlderBars();
  int GetStartPosition() const { return m_nStartPos; }
  BOOL IsPagePending() const { return m_bPagePending; }
  int GetRequestedCount() const { return m_nRequestCount; }
  void SetLiveNow(__time64_t t) { m_tLiveNow = t; }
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
  // Pane count (command 1026): panes below n go, new ones take the formula list's names.
  int SetFigureCount(int n);
  // Index of a figure's pane, -1 when none.
  int FindPaneOf(const CDrawTechKLine* figure) const;
  CDrawTechKLine* FindFigureById(int id) const;
  // The figure under a point that draws its own axes (the tip figure); the bar under it through bar.
  CDrawTechKLine* HitTestFigure(int x, int y, int* bar);
  // Removes a figure (id -2: the first selected one); the main figure only with flags 2. 2 when done.
  int DeleteFigure(int id, int flags);
  // Moves a figure onto another's pane (merged) or, with insert, into a pane of its own before it
  // (-100 above all, -200 below all). 1 when moved.
  int MoveFigure(int dragged, int target, BOOL insert);
  // Drop target of a dragged figure at a point: a figure id, -100, -200, or -1.
  int HitTestFigureDrop(int x, int y, int dragged, BOOL* insert);
  // Dragging a figure by its title: begun by a press, followed by moves, ended by the release or
  // cancelled by Esc (nothing changes then).
  void BeginFigureDrag(int id, int x, int y);
  void TrackFigureDrag(int x, int y);
  int EndFigureDrag(int x, int y, BOOL cancel);
  BOOL IsDraggingFigure() const { return m_nDragId != 0; }
  // The base menu id of a point (24400, 24410, 31900, 26033 the period menu, 26034).
  int GetMenuIdAt(int x, int y);
  // The menu of the page's own at a point: the periods on the time axis (26033), over a figure's
  // title its line types (26009), its overlay's (26080) or its indicator's (26006); -1 elsewhere.
  int GetFigureMenuIdAt(int x, int y);
  // "返回(&B)" without zoom history, "取消放大(&B)" with it.
  CString GetZoomMenuText() const;
  // ---- what the page view asks for its menu
  int GetContextMenuId(UINT, int x, int y) override { return GetMenuIdAt(x, y); }
  CString GetMenuTitle() override { return GetZoomMenuText(); }
  // Loads one of the page's own menus, marks and trims it for the page and shows it through the
  // page view; 1 when it showed.
  int ShowFigureMenu(int id);
  // The value axis's menu: the scale shown, the inverse rate (exchange rates only) and the flip.
  void MarkAxisMenu(CMenu* popup) const;

  // ---- combinations, page file, export
  // "KLINE,MA;VOL;MACD;": the panes' indicator names.
  CString GetCombinationText() const;
  KLineCombination GetCombination() const;
  // Replaces the panes by the combination (a first pane without "KLINE" gets "KLINE", "MA" in front);
  // 1 when done, 0 without one.
  int ApplyCombination(int mode, const KLineCombination* panes);
  // A combination text (the profile's, a page's): a damaged one keeps the panes as they are and
  // leaves a run-log line. 1 when applied.
  int ApplyCombinationText(LPCSTR text);
  // Writes the area text and takes the combination text; TRUE when there is one.
  BOOL SaveLayoutText();
  int SaveDefaultCombination();
  AllindicatorSave* GetIndicatorSave() const { return m_pIndicatorSave.get(); }
  void Serialize(CArchive& ar) override;
  int Export(CString path, int kind, CWnd* window) override;
  // The text export of the shown bars; FALSE when the page has no stock or bars ("保存失败").
  BOOL BuildExportText(CString& text) const;
  // Double click: the main figure alone, or the full combination again.
  int OnLButtonDblClk(UINT flags, int x, int y, CWnd* window) override;
  BOOL IsMainOnly() const { return m_bMainOnly; }

  // ---- overlays, marks, commands
  // Draws another stock over the main figure: 0 when added, -1 when not (already shown, no bars
  // yet, or beyond the limit of three).
  // A stock set aside (`restored`) comes back without the percentage question or the limit.
  int AddOverlayStock(CStockInfo* stock, const std::vector<BarWords>* bars = nullptr, BOOL restored = FALSE);
  int GetOverlayCount() const { return (int)m_overlays.size(); }
  const KLineOverlay* GetOverlay(int i) const { return m_overlays[i].get(); }
  BOOL HasOverlays() const { return !m_overlays.empty(); }
  BOOL IsOverlayFigure(const CDrawTechKLine* figure) const;
  // Host mode 1 (a passive page): the first figure of the main stock whose indicator has values
  // turns them into the shown bars, one bar per value stamped with it (their prices invalid: a
  // series, not prices); that figure draws its own axes, the main figure goes over it. 1 when done.
  int RebuildFinanceSeries();
  BYTE GetHostMode() const { return m_byHostMode; }
  // The percentage range of the figures of the first pane over their shown bars.
  int CalcPercentRange();
  double GetPercentMax() const { return m_dPercentMax; }
  double GetPercentMin() const { return m_dPercentMin; }
  // After-hours information items and index-file dates, marked on the bars with the same date.
  void SetInfoMarks(const std::vector<KLineInfoMark>& items);
  void SetIndexFileDates(const std::vector<int>& dates);
  // The stock's memo entries (its index file): their dates mark the bars ("备忘录提示").
  int LoadMemoMarks();
  // The dates on which the last condition selection held for the stock, with the text of its
  // conditions ("选股提示"); read again with every preparation of the bars.
  void SetSelectionHints(const std::vector<int>& dates, const CString& conditions);
  int LoadSelectionHints();
  // The tip text of a bar's selection hint; empty when the bar has none.
  CString GetSelectionHintText(int bar) const;
  // The memo titles of a date, numbered as the tip shows them; empty when none.
  CString GetMemoText(int date) const;
  // The information item of a shown bar's mark, null when none.
  const KLineInfoMark* GetBarInfoMark(int bar) const;
  // Shows the information item of a mark: the information page lists the stock's after-hours
  // titles with the mark's first title chosen and its text opened. Where no page can open (no
  // page frame), its titles go to the floating data tip under "盘后信息地雷".
  void OpenInfoItem(const KLineInfoMark& mark);
  // The information page on the stock's after-hours list at a mark's first title; TRUE when shown.
  BOOL ShowInfoBrowser(const KLineInfoMark& mark);
  // The after-hours items of the stock's last information list, in the answer's order.
  const std::vector<InfoItem>& GetInfoList() const { return m_infoList; }
  // The tip record in the floating data tip at the mouse ("盘后信息地雷" for an empty title);
  // nothing without a text. 1 when shown.
  int ShowPageTip();
  int SetMainChartKind(LPCSTR name);
  // The selected figure other than the main one, else the first such figure.
  CDrawTechKLine* GetSelectedFigure() const;
  // An indicator of the formula store by name (and formula kind: 1 technical, 2 selection, 4
  // trading system, 8 colour K-line): replaces the target's (the selected figure's when none), or
  // with add is drawn over the target. Nothing is added over "MIKE". 1 when done.
  int ApplyIndicator(LPCSTR name, CDrawTechKLine* target, BOOL add, int kind = 1);
  // Something dropped on the page (operation 4096: a combination text; 1: at the point's drop
  // target; 0x1004: over the selected figure; others: in place of the selected figure's).
  // Types 11 (add a formula), 12 (replace) and 13 (overlay a stock) come only from the page's own
  // window and name their target figure by the operation; type 14 is a formula: one of the
  // selection, trading-system or colour K-line kinds, or drawn over the bars, joins the main
  // pane, and dropped again it goes. Ctrl or no target: a pane of its own. 1 when done.
  struct Drop {
    int type = 14;
    HWND source = nullptr;
    CString formula;
    int formulaKind = 1;
    CStockInfo* stock = nullptr;
    CString combination;
  };
  int ApplyDrop(int operation, const Drop& drop, int x = -1, int y = -1);
  // The selected figure takes the next (or previous) indicator of the list (keys * and /).
  int CycleIndicator(int step);
  // Commands of the page's menus; 1 when handled.
  int OnCommand(UINT id);
  CDrawTechKLine* GetHotFigure() const { return m_pHotFigure; }
  void SetHotFigure(CDrawTechKLine* figure) { m_pHotFigure = figure; }
  int GetBarMode() const { return m_nBarMode; }
  // Questions and messages to the user (a message box on the host's window).
  virtual int AskUser(LPCSTR text, LPCSTR caption, UINT type);

  // ---- cursor, zoom, keys
  int GetCursorBar() override { return m_nCursorBar; }
  CQvMinuteFigure* GetTopFigure() override;
  CQvMinuteFigure* GetBottomFigure() override;
  CQvMinuteFigure* GetCurrentFigure() override;
  void MoveCursor(int bar, int y);
  // Steps the zoom level (0..16; the first step goes to 9); a negative step with zoom history
  // restores the last view instead. 1 when something changed.
  int ChangeZoom(int delta, BOOL force = FALSE);
  int GetZoomLevel() const { return m_nZoomLevel; }
  int GetHistoryDate() const { return m_nHistoryDate; }
  int GetZoomStackSize() const { return (int)m_zoomStack.size(); }
  void ClearZoomStack() { m_zoomStack.clear(); }
  // Esc: the last zoom is undone, else the cursor goes. 1 when a zoom was undone.
  int CancelCursorOrZoom();
  int ToggleCrossHair();
  BOOL IsCrossHairOn() const { return m_bCrossHair; }
  const KLineTip& GetTip() const { return m_titleTip; }
  // Fills the tip of a bar of the figure (data text, date and value tags); FALSE when none.
  BOOL FillTip(CDrawTechKLine* figure, int bar, int y);
  // Paging, zoom keys and period cycling; 1 when handled.
  int HandleKey(UINT code, INT_PTR a, INT_PTR b);
  // Enter (40003: the cursor's day for its intraday chart; -40003 on the last bar), Esc, Home, End,
  // the arrows, Delete, * and /; 0 when not handled.
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj* host) override;
  int OnKeyInput(UINT key, UINT repeat, UINT flags) override;
  // What the page view passes on: its menu commands (argument 0) and the indicator a user chose
  // in the keyboard wizard ("Compile Drag Data" 0x1003 with a record holding the scope).
  int ForwardToChildren(WPARAM wParam, LPARAM lParam) override;
  // Enter: Shift asks the main window for command 29875; Ctrl opens the cursor bar's information
  // item (2); typed text (the keyboard entry) names an indicator for the page or a stock to show
  // (1); without text a day chart opens the cursor day's intraday chart (40003, -40003 on the
  // last bar). The entry is cleared.
  int OnEnterKey();
  // Cursor shapes: while a figure is dragged the drag, merge, insert or no-drop cursor; over the
  // time-axis strip (but its last 100 pixels) the left-right arrow; -1 elsewhere.
  int GetCursorIdAt(UINT flags, int x, int y) override;
  // The target of something dragged over the page at a point: a figure or bar id, -100 above all,
  // -200 below all, -1 none. With a DC and draw the target is framed; a new target redraws the page.
  int TrackDropTarget(int x, int y, BOOL draw, int last, CDC* dc = nullptr);
  // The companion pane (cost distribution) follows a bar of a holder (-1: the cursor bar; an index
  // past the bars: the last one); only day charts. The bar it follows, -1 when nothing was done.
  int SyncCursorBar(int overlay, int index) override;
  int GetSyncedBar() const { return m_nSyncedBar; }
  // "Compile Update Data" (and the id before it): formula results changed, the bars are
  // converted and fed again; then every figure takes the update.
  void OnUpdateData(void* data, void* view, INT_PTR more) override;
  // The drawn lines take the mouse first: an armed tool places a line on the figure under the
  // press, a press on a line selects it and the held mouse drags it; the release stores them; a
  // right click on the selected line opens the line's menu.
  int RouteToDrawnLines(UINT message, UINT flags, int x, int y);
  int OnLButtonDown(UINT flags, int x, int y, CWnd* window) override;
  // A drag of a figure ends here.
  int OnLButtonUp(UINT flags, int x, int y, CWnd* window) override;
  int OnMouseMove(UINT flags, int x, int y, CWnd* window) override;
  // The right button selects a range of bars over a figure; its menu (26005) zooms to it (28714)
  // or copies it (28739). A release over a figure's title or the time axis shows the page's own
  // menu there.
  int OnRButtonDown(UINT flags, int x, int y, CWnd* window, INT_PTR more) override;
  int OnRButtonUp(UINT flags, int x, int y, CWnd* window, INT_PTR more) override;
  BOOL HasRangeSelection() const { return m_selection.kind != 0; }
  // A drag of the pressed bars by the mouse to x: the bars follow it. 1 while panning.
  int PanBars(int x);
  // The interval statistics of the selected range ("阶段统计"): 1 when filled.
  int FillSelectionStatistics(KLineStatistics* record) const;
  const KLineStatistics& GetLastStatistics() const { return *m_pStatistics; }

  // ---- drawing
  // The figures, then the time axis, the period label and the cross-hair.
  void DrawAll(CDC* dc);
  void Draw(CDC* dc, const RECT* clip) override;
  // While the mouse drags a drawn line the page keeps a picture of itself without that line and
  // paints the line alone over it. TRUE when the picture serves this paint: the figures and the
  // page then draw nothing and FinishDragPaint puts the picture back.
  BOOL PaintsFromDragPicture(CDC* dc);
  // After the figures and the page: the dragged line on top, the picture taken first when the
  // paint did not come from it.
  void FinishDragPaint(CDC* dc, BOOL fromPicture);
  void DrawTimeAxis(CDC* dc);
  void DrawCrossHairLines(CDC* dc);
  // The next bar from index on that starts a new label unit, with its label; -1 for none.
  int GetNextTimeLabel(int index, CString& text) const;
  RECT GetPeriodLabelRect() const;
  // The next bar from index on that begins a new month (day bars), year (longer bars) or trading
  // day (minute bars): where the period separators stand; -1 for none.
  int GetNextPeriodStart(int index) const;
  // The cursor bar's values as a text (date, open, high, low, close, volume).
  CString GetCursorInfoText() const;

 private:
  // Hands the cursor bar's values to the host's data box, or hides the box this page showed.
  void ShowDataBox();
  void InitMembers();
  void CreateDefaultPanes(int paneCount);
  void FeedFigures();
  void ApplyValueFormats();
  CDrawTechKLine* FigureAt(int x, int y) const;
  // The figure whose title is under a point of a pane's title strip; null outside the strips.
  CDrawTechKLine* TitleFigureAt(int x, int y) const;
  void RemoveFigureObject(CDrawTechKLine* figure);
  void RemoveFiguresOfOtherStocks();
  void RemoveAllFigures();
  void Relayout();
  void MarkBars();
  void FeedOverlays();
  // The shown bars to the data source and the figures.
  void HandOverShownBars();
  // After figures came or went: value formats, layout, bars and a redraw.
  void RefreshFigures();
  // The panes as figure groups for the painters (titles one after another, the percent labels
  // of the first pane).
  void RebuildGroups();
  int OnKLineAnswer(const BYTE* data, int received, WORD type);
  // The stock's after-hours information list (0x0501, 0x0502): its items mark the bars of their dates.
  int OnInfoListAnswer(const BYTE* data, int received);
  void ApplyZoomRecord(int kind, float count, float value);
  // Until the user zooms, fewer bars than the opening width holds are fitted into it.
  void FitBarsToWidth();
  // The zoom level the keys step from: the page's, else the main figure's (for fitted bars, the
  // table's level of their width).
  int ShownZoomLevel() const;
  static constexpr int kOpeningZoomLevel = 6;

  int m_nPeriod = KPERIOD_DAY;
  int m_nVolumeUnit = 1;
  int m_nPriceUnit = 1000;
  SHORT m_nDecimals = 2;
  int m_nCursorBar = -1;
  int m_nZoomLevel = -1;
  CString m_strPeriodName;
  int m_nMultiDays = 10;
  int m_nMultiKind = 0;  // period 9: 0 days, 1 minutes, 2 seconds
  int m_nNextFigureId = 0x10000;
  int m_nHistoryDate = -1;
  BOOL m_bInfoListReceived = FALSE;  // the stock's information list came (asked once per stock)  // the day whose intraday chart Enter asked for
  CDrawTechKLine* m_pTipFigure = nullptr;
  int m_nCursorY = -1;
  BYTE m_byHostMode = 0;
  int m_nExRights = KLINE_EXRIGHTS_FORWARD;
  CDrawTechKLine* m_pMainFigure = nullptr;
  CDrawTechKLine* m_pAxisFigure = nullptr;
  std::vector<std::vector<CDrawTechKLine*>> m_panes;
  std::vector<std::unique_ptr<CFigureGroup>> m_groups;
  CPtrArray m_groupList;
  std::vector<BarWords> m_shownBars;
  // Bars predicted by the user for this stock and period; laid over the shown bars at every rebuild.
  std::vector<BarWords> m_predictedBars;
  std::vector<BarWords> m_baseBars;
  int m_nBarGeneration = 0;  // counts the times the bars came anew (the data editor's check)
  BOOL m_bRequested = FALSE;
  std::unique_ptr<CQvDataSource> m_pSource;
  BOOL m_bCrossHair = FALSE;
  // Paging of older bars: newest bars received (-1: none older exist), bars asked last.
  int m_nStartPos = 0;
  int m_nRequestCount = 0;
  BOOL m_bPagePending = FALSE;
  LiveBarState m_live;
  __time64_t m_tLiveNow = 0;
  __time64_t m_tLastBar = 0;
  int m_nSyncedBar = -1;
  CStringArray m_barInfoTexts;
  CStringArray m_barInfoLabels;
  int m_nBarInfoFlags = 0;
  BOOL m_bDataBoxShown = FALSE;
  RECT m_rcDropHighlight{0, 0, 0, 0};  // time of pushed quotes; 0: the layer's clock
  std::vector<KLineZoomState> m_zoomStack;
  int m_nSelectStartX = -1;      // x where a right-button range selection began, -1 none
  KLineZoomRecord m_selection;   // the last range selected (kind 0: none)
  KLineTip m_titleTip;
  BOOL m_bMarkTip = FALSE;  // the floating data tip shows a mark's tip
  CDrawTechKLine* m_pHotFigure = nullptr;
  // A left press that may become a pan of the bars or a drag of a figure's scale.
  POINT m_ptPress{-1, -1};
  int m_nPressFirst = 0;
  BOOL m_bPanning = FALSE;
  CDrawTechKLine* m_pScaleFigure = nullptr;
  // The figure whose drawn line the held mouse drags.
  CDrawTechKLine* m_pLineFigure = nullptr;
  // The page under that line, and what the page showed when it was taken.
  std::unique_ptr<CDragPicture> m_pDragPicture;
  std::vector<double> m_dragState;
  std::vector<double> DragPictureState() const;
  void EndLineDrag();
  static constexpr int kPanSlop = 4;
  int m_nDragId = 0;
  POINT m_dragStart{0, 0};
  BOOL m_bDragMoved = FALSE;
  BOOL m_bMainOnly = FALSE;
  int m_nBarMode = KLINE_BARS_ORDINARY;
  BOOL m_bInverseRate = FALSE;
  double m_dPercentMax = 50.0;
  double m_dPercentMin = -50.0;
  std::unique_ptr<AllindicatorSave> m_pIndicatorSave;
  std::unique_ptr<KLineStatistics> m_pStatistics;
  std::vector<std::unique_ptr<KLineOverlay>> m_overlays;
  // An overlaid stock the page now shows as its main stock: overlaid again over the next stock.
  std::unique_ptr<CStockInfo> m_pPendingOverlay;
  std::vector<KLineInfoMark> m_infoMarks;
  std::vector<InfoItem> m_infoList;
  std::vector<int> m_indexDates;
  std::vector<std::pair<int, CString>> m_memos;  // date, title
  std::vector<int> m_hintDates;  // sorted
  CString m_hintConditions;
};

// Registers the page class with the chart host's page table (K-line pages, view kinds 4 and 5).
void RegisterKLinePage();
