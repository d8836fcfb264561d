#pragma once
// The page view of almost every page. It fills a page frame or one box of a page cut into boxes,
// and hosts a chart page (panes made by the chart host's page factory) or a table window, or is
// itself cut into two child boxes held in a page splitter. It writes its layout into the page file,
// hands every answer to all views of its page and collects the requests of its page or table.
#include <cstddef>

#include "chartbase/FigureActions.h"
#include "chartbase/LinkedUnits.h"
#include "pageframe/PageCommands.h"
#include "pageframe/PageFrameLinks.h"
#include "pages/ChartPageOps.h"
#include "pages/QvBaseView.h"

class CQvSplitterWnd;
class CCutPageBox;
struct ContextMenuItem;
struct CommNotice;

// What "Compile Drag Data" hands the current chart page for a dropped value. The value is the
// message's whole lParam (an indicator drop's is a pointer), so it is as wide as a pointer.
struct DragDataRecord {
  int size;  // sizeof the record
  int reserved;
  LPARAM value;  // the message's lParam, at offset 8
  SHORT tail;
};
static_assert(offsetof(DragDataRecord, value) == 8);

// The display settings' cursor slots of the pan mode.
constexpr int kPanCursorSlot = 16;
constexpr int kNoPanCursorSlot = 0;
// The display settings' switch of the context-help mode.
constexpr DWORD kContextHelpSwitch = 0x10000000;

// Split modes of a box.
enum : int { BOX_PAGE = 0, BOX_ROWS = 1, BOX_COLUMNS = 2 };

// It is the page frame's page view (CPageViewLink): the frame asks it for the page's requests,
// and its page commands reach the view through CPageCommandView.
class CViewCutPage : public CQvBaseView,
                     public CPageViewLink,
                     public CPageCommandView,
                     public CFigureActionHost,
                     public CLinkedUnitsView,
                     public CChartMenuHost {
  DECLARE_DYNCREATE(CViewCutPage)
 public:
  PageViewKind GetViewKind() const override { return PageViewKind::CutPage; }
  BOOL IsCutPageView() const override { return TRUE; }
  CViewCutPage();
  ~CViewCutPage() override;

  void Serialize(CArchive& ar) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;
  // The page of a kind not shown yet: "无数据" on the background.
  void DrawNoDataPage(CDC* dc);
  void DrawRefusedDataFile(CDC* dc);
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam) override;
  void AfterPageLoaded(CPtrArray* views) override;

  // ---- answers and requests
  virtual LRESULT DispatchAnswer(WPARAM wParam, CommNotice* notice);
  virtual BYTE* BuildRequests(const CodeInfo* code, int serial, SHORT* length, CPtrArray* packets,
                              CArray<SHORT, SHORT>* lengths);
  // Builds the view's requests and adds them, its main packet last, to the batch.
  void AddRequestsTo(int serial, CPtrArray& packets, CShortArray& lengths);
  void RefreshContent(int a, int b) override;
  // Whether the view is its page frame's current view (the one the frame routes keys and data to).
  BOOL IsFrameCurrentView();
  // ---- the page frame's view link
  BYTE* CollectPageRequests(void** extra, int serial, SHORT* length, CPtrArray* receivers, CPtrArray* packets,
                            CShortArray* lengths) override;
  CStockInfo* GetViewStock() override;
  void CollectShownStocks(CPtrArray& stocks) override;
  // The stock of the chart the view shows; none on a table page.
  CStockInfo* GetChartStock();
  void FullRefresh() override;
  virtual void Redraw();
  int IsTablePage();
  CWnd* GetTableWnd() { return IsTablePage() ? m_pTableWnd : nullptr; }
  void SetTableWnd(CWnd* table) { m_pTableWnd = table; }
  CPtrArray* GetPageViews();

  // ---- layout and boxes
  void RecalcLayout(RECT rect, int notify);
  // Lays the chart page out again in the rectangle (empty: the view's whole area) and redraws.
  void RelayoutPage(RECT rect, int notify);
  void LayoutView(RECT rect, int value) override { RecalcLayout(rect, value); }
  virtual void ResetFigures();
  void DetachTable() { m_pTableWnd = nullptr; }
  int GetSplitMode() { return GetVariant(); }
  void SetSplitMode(int mode) { SetVariant(mode); }
  // Cuts an empty box into two even rows or columns of boxes of the class (the split container
  // class when none is given) and rebuilds the frame's view list.
  int SplitEvenly(int mode, CRuntimeClass* boxClass);
  void SplitEvenly(int mode) override { SplitEvenly(mode, nullptr); }
  // After a cut: what the box showed goes into its first new box (a tab-hosting unit moves its
  // pages there).
  virtual void HandOverToFirstBox(CViewCutPage*) {}
  // A page and a side column of 180 pixels, both plain page views.
  int SplitWithSideColumn(int mode);
  // The view that holds the splitter keeps `kept` in its place and goes.
  int CollapseInto(CViewCutPage* kept);
  void RemoveCurrentBox() override;
  // The enclosing split container (a split view of the tabs layer, the view itself when it is
  // one); null outside one or past a plain splitter.
  CViewCutPage* FindOuterContainer();
  // The frame's split commands: the enclosing container is cut into rows or columns; 29987 zooms
  // the container's unit.
  void SplitCurrentBoxRows(int second) override;
  void SplitCurrentBoxColumns(int command) override;
  void RebuildViewList(CPtrArray* list);
  int CollectBoxes(CPtrArray* list, BOOL add, int* counter);
  int ReplaceChildBox(CViewCutPage* oldBox, CViewCutPage* newBox);
  int ShowBox(CViewCutPage* child, BOOL show);
  void MaximizeBox() override;
  int IsCollapsed();
  int IsSettled();
  int AllViewsSettled();
  int CollectUnitNumbers(CStringArray& numbers);
  CViewCutPage* FindUnitView(LPCSTR number) { return FindUnitByNumber(atol(number)); }
  CViewCutPage* FindUnitByNumber(int number);
  int LinkUnitsToStock(int selector, const CStockInfo* value, int send) override;
  // The code of the last stock applied to linked units, in this process.
  static CodeInfo GetLastLinkedCode();
  void SetUnitId(int id) { m_nUnitId = id; }
  LRESULT OnResetBoxes(WPARAM, LPARAM);
  CViewCutPage* GetFirstBox() const { return m_pFirstBox; }
  CViewCutPage* GetSecondBox() const { return m_pSecondBox; }
  CQvSplitterWnd* GetSplitter() const { return m_pSplitter; }
  virtual int HasSplitter();
  virtual int HasStockPage();
  virtual int IsEmptyBox();
  virtual CViewCutPage* GetSourceView() { return nullptr; }
  virtual CWnd* CreateHostedPage(CRuntimeClass* pageClass, LPCSTR title, int activate) { return nullptr; }
  virtual CWnd* LoadFigurePage(CArchive& ar, int keepTarget);
  // The record of a page hosted in a tab (target, class name, figure part, unit index). Loading,
  // on the hosting view, recreates the page and returns it (this view when the class is its own).
  virtual CWnd* SerializeHostedPage(CArchive& ar);
  // The same record where the page view names it for itself.
  void SaveFigurePage(CArchive& ar) { SerializeHostedPage(ar); }
  // The page of a class read from the page file: this view re-initialised (null) when the class
  // is its own, else a new hosted page; *known tells whether the program knows the class.
  CWnd* RestoreFigurePage(const CString& name, int keepTarget, BOOL* known);
  virtual void SerializeFigures(CArchive& ar);
  virtual int GetUnitIndex() { return m_nUnitIndex; }
  virtual void SetUnitIndex(int index) { m_nUnitIndex = index; }
  virtual CFrameWnd* GetPageFrame();
  virtual CFrameWnd* GetDataFrame() { return GetPageFrame(); }
  virtual CViewCutPage* GetPageRootView();
  CViewCutPage* RemoveViewByKey(void* key, CPtrArray* views);
  void LinkPeerView(CViewCutPage* peer);
  // The history window's day: the target shown in history mode (mode 2).
  void ShowHistoryDay(const StockItemInfo& target, CStockInfo* stock);
  CViewCutPage* GetPeerView() const { return m_pPeerView; }
  CQvViewObj* GetLinkedHost() override;
  // The linked main view when there is one, else the page frame's page view.
  CViewCutPage* GetMainView();
  int* GetSplitInfo() { return m_aSplitInfo; }

  // ---- the report side (table windows of the tab subsystem, found by class name)
  int EnsureTableWindow(int slot, LPCSTR className, int templateId, INT_PTR argument);
  int ShowQuoteReport(INT_PTR argument) { return EnsureTableWindow(TABLE_QUOTE, "CTableBaseWnd", 26201, argument); }
  int ShowQuoteReport2(INT_PTR argument) { return EnsureTableWindow(TABLE_QUOTE, "CTableBaseWnd", 26201, argument); }
  int ShowDetailReport(INT_PTR argument) {
    return EnsureTableWindow(TABLE_DETAIL, "CTableBaseWndDetail", 26023, argument);
  }
  int ShowAnalysisReport(INT_PTR argument) {
    return EnsureTableWindow(TABLE_ANALYSIS, "CTableBaseWndReportAnalysis", 26024, argument);
  }
  int ShowMainReport(INT_PTR argument) { return EnsureTableWindow(TABLE_MAIN, "CTableBaseWnd", 26201, argument); }
  // A page view opens the page of every item (the host alone stores categories it cannot show).
  int CanShowPage(const StockItemInfo*) override { return 1; }
  // The switch repaints the view: a page that went must not stay on screen (no page paints empty).
  void OnPageSwitched(int) override;
  void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override;
  // A report target (130-153) or a ranking (272) shows the page's quote report.
  int OpenTable130(CStockInfo*) override { return ShowMainReport(0); }
  // Detail reports (97-104) and analysis reports (134-144) show on their own bars.
  int OpenTable97(CStockInfo*) override { return ShowDetailReport(0); }
  int OpenTable134(CStockInfo*) override { return ShowAnalysisReport(0); }
  int OpenTable272(CStockInfo*) override { return ShowMainReport(0); }
  int OpenReportItem(StockItemInfo* target, int templateId, int refresh);
  int OpenMultiPage();
  // Shows an item on the information page (this view when it is a stand-alone information view);
  // 1 when a view took it.
  int ShowInfoItem(const StockItemInfo* item);
  // F10 without a configured link: the company information page of the stock; 1 when one shows it.
  int OpenCompanyInfoPage(CStockInfo* stock);
  // Takes the other view's page target (its table's owner record when it has one) into the buffer
  // and shows its stock here; 1 when this view has a table window.
  int AdoptPageTarget(CViewCutPage* other, StockItemInfo* buffer);
  // The host drops what it was waiting for (a pending page switch).
  virtual void DiscardPendingState() {}
  int SupportsReports() { return 1; }
  void DestroyTableWindows();
  void OpenSortReport(int code);
  CWnd* GetTableSlot(int slot) const { return m_pTables[slot]; }
  virtual CString GetTableState();
  // Report switch commands: markets, rankings, categories and sectors shown in the page's report.
  void OnBlockCommand(UINT id) override;
  // 财务图示 (30648): the finance chart page of the view's stock, when the program has that view.
  BOOL HasFinanceGraphics() override;
  void ShowFinanceGraphics() override;
  // WM_USER+100: the report switch of a short code (1, 2, 3, 5, 6, 7, 10); the command, or -1.
  LRESULT OnReportSwitchMessage(WPARAM wParam, LPARAM);
  void OpenSpecialReport(StockItemInfo* target);
  // The owner record takes a tab's sector name when its file lies in the sector folder; 0 (and an
  // empty name) otherwise.
  static int TakeTabSector(const CString& name, StockItemInfo* owner);
  // Layout flags of the host (a multi page tests its mode word).
  virtual int TestLayoutFlags(int bits) { return 0; }

  // Table slots.
  enum { TABLE_MAIN = 0, TABLE_QUOTE = 1, TABLE_SORT = 2, TABLE_DETAIL = 3, TABLE_ANALYSIS = 4, TABLE_SLOTS = 5 };

  // ---- mouse, keys and figure commands
  void OnLButtonDown(UINT flags, CPoint point) override;
  void EndTrackRect(UINT flags, CPoint point) override;
  int OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnRButtonUp(UINT flags, CPoint point) override;
  void OnKeyDownView(UINT key, UINT repeat, UINT flags) override { OnKeyDown(key, repeat, flags); }
  virtual int OnKeyDown(UINT key, UINT repeat, UINT flags);
  virtual int HandleViewKey(UINT key, UINT repeat, UINT flags);
  BOOL RouteMouseWheel(UINT flags, short delta, CPoint point);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) { return RouteMouseWheel(flags, delta, point); }
  void OnPageRangeCommand(UINT id);
  void OnUpdateDetailCommand(UINT id, CCmdUI* pCmdUI);
  virtual int ForwardToPage(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d);
  virtual int GetF10Command();
  // The page command 29999: a report page's tab rows become a sector (the table's operation).
  void ForwardTableCommand(int) override;
  // The mouse over the page: hover and move tracking go to the current chart page.
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
  // WM_USER+101: the pan-mode switch (wParam 0x8000) and figure-directed messages.
  LRESULT OnPanFigureMessage(WPARAM wParam, LPARAM lParam);
  // Enabled while the current page is one of the host's two remembered page pairs and passes
  // its test 6.
  void OnUpdatePagePair1(CCmdUI* pCmdUI) { UpdatePagePair(pCmdUI, 0); }
  void OnUpdatePagePair2(CCmdUI* pCmdUI) { UpdatePagePair(pCmdUI, 1); }
  void OnUpdateEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

  // ---- host traits the mouse and key roads test
  virtual int IsViewStyle(int style) { return m_nViewStyle == style; }
  void SetViewStyle(int style) { m_nViewStyle = style; }
  // The host draws its own box frame (the units of a split container).
  virtual int HasOwnPageBox() { return m_bOwnPageBox; }
  void SetOwnPageBox(BOOL own) { m_bOwnPageBox = own ? 1 : 0; }
  // Nonzero while the host holds its page against clicks.
  virtual int GetHoldWord() { return 0; }
  virtual int TestHostState(int value) { return 0; }
  // 1 when the page is the host's remembered page pair `pair` (0 or 1).
  virtual int IsSelectedFigure(CCutBase* page, int pair) { return 0; }
  virtual int IsStandaloneView() { return 0; }
  // The second style word: 0x20000 marks that the pan mode was left by the mouse, 0x800000
  // restricts the keyboard to Enter and the paging and arrow keys.
  DWORD TestStyleBits2(DWORD bits) const { return m_dwStyle2 & bits; }
  void SetStyleBits2(DWORD bits) { m_dwStyle2 |= bits; }
  void ClearStyleBits2(DWORD bits) { m_dwStyle2 &= ~bits; }
  // The pan mode of K-line pages (the host style HOSTSTYLE_HAND).
  int IsPanMode() { return TestStyle(HOSTSTYLE_HAND) != 0; }

  // ---- the frame accessors and hooks of the view family
  // The document of the page frame's active view.
  CDocument* GetPageDocument();
  // The view's own box frame when the host draws its own box, else the page frame's.
  CCutPageBox* GetBoxFrame();
  virtual int ContinueCycle() { return 0; }
  virtual int GetHookValue() { return -1; }
  virtual int HasStockPageHook() { return HasStockPage(); }
  virtual void OnViewHook1() {}
  virtual int OnViewHook2() { return 0; }
  virtual void OnViewHook3() {}
  virtual int OnViewHook4() { return 0; }
  virtual int OnViewHook5() { return 0; }
  virtual int OnViewHook6() { return 0; }
  virtual int OnViewHook7() { return 0; }
  virtual int OnViewHook8() { return 0; }
  virtual void OnViewHook9() {}
  virtual int OnViewHook10() { return 0; }
  virtual int OnViewHook11() { return 0; }
  // 29988-29990, broker names: a linked view passes them to its active figure.
  void OnBrokerNameCommand(UINT id);
  // 28826-28856: the innermost view of the active page frame (28826 the frame's 30849).
  void OnFrameFigureCommand(UINT id);
  // 28857-28877: the user's indicator combination of the command goes to the frame.
  void OnIndicatorGroupCommand(UINT id);
  // Writes the page's data to a file the user chooses (the table's, else the chart page's).
  void ExportData() override;
  // The export dialog in a mode (7 text, Excel and picture; 4 the picture alone), then the
  // question before the chosen file is written (with the icon); TRUE on Yes, with the path and kind.
  BOOL ChooseExportFile(int mode, UINT icon, CString* path, int* kind);
  // The view's own writer of kind 2, the picture: the page as the view draws it, as a bitmap
  // file. 0 when nothing was written.
  virtual int ExportPage(LPCSTR path, CWnd* parent) { return ExportBitmapByName(path, 0); }

  // ---- what figures ask of the view
  INT_PTR ExecuteFigureAction(int action, void* object) override;
  void* FindFigureObject(int command, INT_PTR argument) override;
  // A dialog a figure asks for, opened by the command host: its answer (1 when it has none), 0
  // when the host has no such dialog.
  INT_PTR RunFigureDialog(int action, void* object);
  // The Gann parameter dialogs of the command host, parented to this view.
  int OpenParamDialog(int kind, void* record) override;
  // The popup menu of a figure (indicator, main chart, overlay) at the cursor; 0 without it.
  int ShowFigureMenu(int menuId);
  // Command 30018: shows or hides the trading window, made once for the page's main view.
  void OnTradeWindowCommand();
  void OnUpdateTradeWindowCommand(CCmdUI* pCmdUI);
  // The page frame shows (flag 1, when the settings allow it) or hides (0) its right column for
  // the page kind (0: the view's own).
  void NotifyRightColumn(int flag, int unused, int kind) override;
  // A figure's values in the box frame (the view's own, made on first use, when it draws its own
  // box; else the page frame's) with the source's stock; without a source a visible box is only
  // repainted. Kind 8 shows nothing. 1 when a box took it.
  int ShowPageBox(const CStringArray* list, DWORD flags, int kind, const void* source, INT_PTR extra) override;

  // ---- stock page commands
  // A linked view (the right-hand panel) takes its stock and pages from its page's main view.
  virtual int IsLinkedView() { return 0; }
  // 30012: the stock on the technical-analysis page (this one when it is the active page).
  void ShowTechPage(CStockInfo* stock);
  // An intraday-type page for a command (30013, 30024 star field, 30038 ticks, 30074-30080 Gann).
  void SetStockFromCode(CStockInfo* stock, int command, CFrameWnd* frame);
  void OnStockPageCommand(UINT id);
  // 30012: the stock's technical page; 30013: its intraday page (the page the style names, else this one).
  void OnTechPage();
  void OnTrendPage();
  // The frame's page commands for the current stock (several days 29937-29947, one day 29858).
  void SetStockFromCodeDefault(UINT id) override { SetStockFromCode(nullptr, (int)id, nullptr); }
  void OnStarFieldCommand() { OnStockPageCommand(30024); }
  void OnInfoTabBarCommand();
  void OnTickPageCommand() { OnStockPageCommand(30038); }
  // The detail page (26023 by default, or this view when it is the standalone page of the template).
  int OpenInDetailPage(StockItemInfo* record, int templateId, int redraw);
  // " name-code text ": the market's information-source name and what the page shows; empty
  // without a current stock.
  virtual CString GetTitleText();
  // The main window's caption for the view: its display name, or with host style 0x20000 the
  // name of the page's current stock ("基本面分析" without one).
  virtual void OnCompanyInfo(INT_PTR);

  // ---- right-button menus
  int LoadFigureMenu(CMenu* menu, CPtrArray* popups);
  // Fills the K-line menu's popups: common indicators, moving-average groups, combinations.
  void AdjustKLineMenu(CMenu* menu);
  // The popup of the table menu (of its market class) or of the chart menu by page kind, filled
  // and trimmed for this view; null without one. Popups made for it go to `popups`.
  CMenu* BuildTableMenu(CMenu& menu, CPtrArray& popups, UINT requested);
  // ---- tab lists (the strips a page shows beneath its charts)
  // Appends an item; with `select` it becomes the current tab. 0 without a list.
  int AddTabItem(LPCSTR text, int id, int kind, BOOL select, DWORD style, struct CTabList* list);
  // A heading and the indicators of a list text; -1 when it names nothing.
  int FillTabFromNames(LPCSTR names, struct CTabList* list);
  // The commands of a menu resource (28696 only while the information service is connected);
  // 255 when the menu cannot be loaded, else whether it had items.
  int FillTabFromMenu(UINT menuId, struct CTabList* list);
  // The indicators of a list of formula names and "其他指标..."; 1 when the list was not empty.
  int FillTabFromFormulas(const CStringArray& names, struct CTabList* list);
  // Acts on the item of a chosen tab (code -1 of the strip's notice); 1 when it acted.
  int OnTabItemClicked(int index, int code, struct CTabList* list);
  // The chart menu asks the current chart page for its menu at the point (page coordinates).
  CMenu* BuildChartMenu(CMenu& menu, CPtrArray& popups, UINT flags = 0, int x = -1, int y = -1);
  // The page kind that chooses the chart menu: a linked view's is its peer's.
  int GetMenuPageKind();
  virtual void OnTableContextMenu(UINT flags, int x, int y);
  virtual void OnChartContextMenu(UINT flags, int x, int y, int handled);
  // Shows the popup at the cursor for the active page frame (this view without one); a popup
  // without entries is not shown.
  BOOL TrackViewMenu(CMenu* popup);
  int TrackContextMenu(CMenu* menu) override { return TrackViewMenu(menu ? menu->GetSubMenu(0) : nullptr); }
  // "加入到自选板块" becomes "从自选板块删除" while the current stock is in the self-selected sector.
  void MarkOwnSectorItem(CMenu* popup);
  void OnFigureCommand(UINT id);
  void OnTrendViewCommand(UINT id);
  // 大单...: the one large-order window, a window of the command host.
  void ShowMassDataDialog();
  // The right-panel commands of the page's menus go to the panel beside the page (its peer view).
  void OnPeerPanelCommand(UINT id);
  void OnUpdatePeerPanelCommand(UINT id, CCmdUI* pCmdUI);
  // WM_CONTEXTMENU: a right-button release at the cursor, in client coordinates.
  void OnContextMenuView(CWnd*, CPoint) override;
  // 29233-29243: the moving-average group of the command goes to the active page frame.
  void OnMaGroupCommand(UINT id);
  // Menu state of the K-line page's line and display items (28713-28751).
  void OnUpdateKLineCommand(UINT id, CCmdUI* pCmdUI);
  // 30072: the K-line page drops its local data of the stock and period and asks again.
  void OnDropKLineData();
  // The chart menu of the view as a flat list the view keeps until the next call; null when
  // the view has no chart menu.
  virtual ContextMenuItem* GetContextMenuItems(CWnd* owner, int* count);

  // ---- stock, layout commands and automatic switching
  // Gives the box a stock entry (a record with its code at offset 4) by the target's page type.
  virtual int SetTargetStock(const void* entry, DWORD flags, INT_PTR unused, CPtrArray* group);
  virtual void ReloadTarget();
  // Opens the multi-figure page (activating it when another page is active) and lays it out
  // with the argument; 1 when applied.
  virtual int OpenMultiFigurePage(INT_PTR argument);
  // Brings the right-side panel of the page's main view in line with a view that took a stock
  // (the entry, else the current page's) for a page kind: 1 when the panel already showed that
  // kind or took the stock.
  virtual int SyncPeerPanel(int kind, CStockInfo* entry, int flag, CViewCutPage* view);
  // The next or previous stock of the view's stock group; without a group, the code table's.
  CStockInfo* StepStock(CStockInfo* stock, BYTE forward) override;
  // Cuts a multi-figure page into a grid of panes of the class; the command picks the grid.
  virtual int ApplyLayoutCommand(CRuntimeClass* paneClass, int command, INT_PTR argument, void* extra);
  virtual void BeforeLayoutChange() {}
  virtual void AfterLayoutChange(int command, INT_PTR argument, int command2, void* extra) {}
  virtual void SetFigureKindWord(DWORD kind) {}
  // Hotkey actions that change the view's target record (F5, F6, F10, End, Home, Page Down,
  // Page Up, "/" and "*").
  // F1 and F2: the stock's tick details and price table (the detail page); F3 and F4: the
  // Shanghai and Shenzhen leading-index pages; F7 and F8 on a K-line page: the period before and
  // after.
  int OnHotKeyAction0(INT_PTR, INT_PTR) override;
  int OnHotKeyAction1(INT_PTR, INT_PTR) override;
  int OnHotKeyAction2(INT_PTR) override;
  int OnHotKeyAction3(INT_PTR) override;
  int OnHotKeyAction6(INT_PTR, INT_PTR, INT_PTR) override;
  int OnHotKeyAction7(INT_PTR, INT_PTR, INT_PTR) override;
  int OnHotKeyAction4(INT_PTR) override;
  int OnHotKeyAction5(INT_PTR) override;
  // The detail page of the page's stock (112 tick details, 113 price table); 1024 when opened.
  int OpenDetailOfStock(int kind);
  // The K-line pane's period one step back or on, its bars asked for; 1024 when it changed.
  int StepPanePeriod(int step);
  // After Page Up or Down: the target takes the stock the chart stepped to, shows and asks for it.
  void FollowChartStock();
  int OnHotKeyAction8(INT_PTR) override;
  int OnHotKeyAction10(INT_PTR) override;
  int OnHotKeyAction11(INT_PTR) override;
  int OnHotKeyAction12(INT_PTR) override;
  int OnHotKeyAction13(INT_PTR) override;
  int OnHotKeyAction14(INT_PTR) override;
  int OnHotKeyAction15(INT_PTR) override;
  // The Escape chain: the view's data box closes, else the next page frame becomes the active one
  // (it lays its view out and asks for its data). 1 when a step acted.
  virtual int OnEscape(int flag);
  void SetPageBox(CCutPageBox* box) { m_pPageBox = box; }
  // Runs after the view took a new target from a command.
  virtual void AfterTargetTaken() {}
  int SetAutoSwitchTimer(BYTE on);
  void OnTimer(UINT_PTR id);
  BYTE IsAutoSwitching() const { return m_bAutoSwitch; }

  // ---- the page commands' view (CPageCommandView)
  int GetPageType() override;
  int GetPageKind() override { return CQvViewObj::GetPageKind(); }
  int GetPageKind() const { return CQvViewObj::GetPageKind(); }
  // The K-line pane's period when the page shows one, else the host's.
  int GetPeriodIndex() override;
  DWORD GetHostStyle() override { return (DWORD)TestStyle(-1); }
  BOOL HasFigure() override { return GetCurrentPane() != nullptr; }
  BOOL IsAutoSwitching() override { return m_bAutoSwitch != 0; }
  void SetAutoSwitchTimer(BOOL on) override { SetAutoSwitchTimer((BYTE)(on ? 1 : 0)); }
  void HostBack(int steps) override;
  void ReloadExRights(BOOL on) override;
  CWnd* GetTableWindow() override { return GetTableWnd(); }
  // The grid of the page's table (the report an analysis or report command talks to).
  CWnd* GetGridWindow() override;
  void OpenReportItem(const StockItemInfo& target, int templateId, int refresh) override;
  BOOL GetCurrentCode(CodeInfo& code) override;
  BOOL HasCurrentStock() override;
  BOOL OverlayStock(const CodeInfo& code) override;
  // A detail report shows the stock chosen in the keyboard wizard over it, with the detail of the
  // same kind that fits the stock's market; other pages leave the choice to their road (FALSE).
  int TakeScopeCode(const CodeInfo& code) override;
  DWORD GetTargetFlags() override;
  BOOL IsSplitPart() override { return GetPageRootView() != this; }
  // The page's chart takes its own commands (the star field's item choices).
  void FigureCommand(UINT id, int update) override;
  BOOL UpdateCommand(CCmdUI* ui) override;
  // 从板块中删除 of a user sector's table: its selected rows leave the sector.
  void ApplyColumnCommand(int command, int extra) override;
  // The export entry of a user sector's table: its stocks to a text file.
  void ExportBlockToText() override;
  BOOL GetTableSectorName(CString& name) override;
  void ReloadTableSector() override;

  // Messages
  int OnCreate(LPCREATESTRUCT lpcs);
  void OnDestroy();
  void OnSize(UINT type, int cx, int cy);
  void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
  LRESULT OnViewMessage102(WPARAM wParam, LPARAM lParam);
  LRESULT OnViewMessage104(WPARAM, LPARAM);
  LRESULT OnViewMessage105(WPARAM, LPARAM);
  LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam);

 protected:
  DECLARE_MESSAGE_MAP()
  void StoreBoxes(CArchive& ar);
  void LoadBoxes(CArchive& ar);
  void ReadSizesFromSplitter();
  void ApplySizesToSplitter();
  CViewCutPage* CreateBox(int row, int column, CRuntimeClass* boxClass);
  // The splitter and its two boxes, sized evenly over the page rectangle.
  BOOL MakeBoxes(int mode, CRuntimeClass* boxClass = nullptr);
  void DropSplitter();
  void ApplyTechTarget(CViewCutPage* view, const CStockInfo* stock);
  void UpdatePagePair(CCmdUI* pCmdUI, int pair);
  int InContextHelp();
  // Activates the view in its frame and gives it the focus.
  void ActivateAndFocus();
  // The view of this page frame under the cursor that shows a chart page.
  CViewCutPage* FindViewOfObjectUnderCursor();
  // The key table: the action result of the key, or 0; `escapeSuppressed` is set in pan mode.
  int RunKeyTable(UINT key, UINT repeat, UINT flags, CViewCutPage* main, BOOL* escapeSuppressed);
  // After a key acted: the stock of the key goes to the linked units or windows.
  void SpreadKeyStock(UINT key);
  // The page sits in an analysis unit of a split page (a stock it takes goes to the related units).
  BOOL IsInSplitUnit();
  // Ctrl+Up, Ctrl+Down and the + and - keys go to the peer view (the linked one, else the one the
  // frame's function-group bar records); 1 when there was a peer to take it.
  int PassKeyToPeer(UINT key, UINT repeat, UINT flags);
  // The trading window follows a rectangle of this view in screen coordinates.
  void AdjustTradeRect(CRect* rect);

  int m_aSplitInfo[4] = {0, 0, 0, 0};
  void* m_pBoxKey;
  CViewCutPage* m_pFirstBox = nullptr;
  CViewCutPage* m_pSecondBox = nullptr;
  CViewCutPage* m_pPeerView = nullptr;
  CWnd* m_pTableWnd = nullptr;
  CQvSplitterWnd* m_pSplitter = nullptr;
  CCutPageBox* m_pPageBox = nullptr;
  BYTE m_bAutoSwitch = 0;
  int m_nUnitId = -1;
  // The index in the enclosing split container; -1 (0xFFFF in the file) outside one.
  int m_nUnitIndex = -1;
  CWnd* m_pTables[TABLE_SLOTS] = {};
  int m_nViewStyle = 0;
  int m_bOwnPageBox = 0;
  DWORD m_dwStyle2 = 0;
  // The market type the right-side panel was last lined up for.
  WORD m_wPanelMarket = 0;
  BOOL m_bOwnsPageBox = FALSE;
  CArray<ContextMenuItem, const ContextMenuItem&>* m_pMenuItems = nullptr;
};

// Keys of the page frame's cut-page view may go on while the activation guard is set; a view's
// activation clears it for its own call.
extern BOOL g_bActivationGuard;
// The page views' shared popup menus are released when the application closes.
void ReleaseViewMenus();

// The view that last took a right click or a figure-directed message.
extern CViewCutPage* g_pHotView;

// The trading window of the process (null when none was made or it died).
HWND GetTradeWindow();
void SetTradeWindow(HWND window);

// What the terminal does after a view switched its page: the right-side panel beside stock charts
// follows the view (null: nothing).
using StockPageSwitchHook = void (*)(CViewCutPage* view);
void SetStockPageSwitchHook(StockPageSwitchHook hook);
// While a page file is only checked (read into a closing page's views), the hook is not told.
void HoldStockPageSwitchHook(BOOL hold);
