#pragma once
// The table window of a report page: the quote report grid above, and along the bottom edge the
// tab strip of the stock sets the report can show (markets and their kinds, system and user
// sectors), read from the report tab definitions. Choosing a tab shows its set in the grid.
#include "formula/StockItemInfo.h"
#include "mfc/Afx.h"
#include "pages/PageTable.h"
#include "tabs/CoolTab.h"
#include "tabs/ReportTabs.h"
#include "uikit/SheetScrollBar.h"
#include "grid/table/ReportTableHost.h"

class IReportTable;
class CStockInfo;
class CViewCutPage;

// The web view a quote report shows its web page in, beside the grid (the web views' library,
// bound at start): a child of the bar with the id, showing the named page; null when not made.
struct QuoteWebHooks {
  CWnd* (*createQuoteView)(CWnd* parent, UINT id, LPCSTR page) = nullptr;
};
QuoteWebHooks& GetQuoteWebHooks();

class CTableBaseWnd : public CWnd, public CPageTable {
  DECLARE_DYNCREATE(CTableBaseWnd)
 public:
  CTableBaseWnd();
  ~CTableBaseWnd() override;

  // ---- CPageTable
  INT_PTR BuildTableRequests(int serial, SHORT* count, CPtrArray* packets, CArray<SHORT, SHORT>* lengths) override;
  // The report is made again from the page view's target: the table keeps no record of its own.
  // The page file's table record: the grid's column set and tab name (from version 4 on).
  void SerializeTable(CArchive& ar) override { SerializeColumns(ar); }
  void SerializeColumns(CArchive& ar);
  void RefreshTable(int first, int last, int redraw, int extra) override;
  CWnd* GetTableGrid() override;
  BOOL CreateTable(const StockItemInfo* target, const RECT& rect, CWnd* parent, UINT id) override;
  void SetOwnerView(CWnd* view) override { m_pOwnerView = view; }
  void SetTarget(const StockItemInfo* target, BOOL refresh) override;
  StockItemInfo* GetOwnerRecord() override { return m_bHasTarget ? &m_target : nullptr; }
  CString GetTabItemName() override;
  int ExportTable(LPCSTR path, int kind, CWnd* parent) override;
  int SaveTabAsSector() override;
  void NarrowScrollBar() override;

  // The report while its window lives (the grid deletes itself with its window).
  IReportTable* GetReport() { return LiveReport(); }
  // The stock of the report's focus row, null when none.
  CStockInfo* GetFocusStock();
  CTevCoolTab& GetTabStrip() { return m_tabs; }
  // The bars the grid scrolls with instead of its own: 0 horizontal (257), 1 vertical (258), each
  // handing its scrolling to the grid's window; null for any other bar.
  CSheetScrollBar* GetSheetScrollBar(int bar, CWnd* grid);
  // The page keeps its tab row without tabs and gives the scroll bars no room (split pages).
  BOOL TestPageStyle();
  // Quotes beside a web page: the report's right half shows the page "FilterMenu.cfg" names.
  BOOL IsHyperTextQuote();
  // The quote web view, made on first use (id 10163); null when it cannot be made.
  CWnd* GetHtmlPane(LPCSTR page);
  CWnd* GetQuoteView() const { return m_pQuoteView; }
  int GetScrollWidth() const { return m_nScrollWidth; }
  const CRect& GetSplitterRect() const { return m_rcSplitter; }
  // The tabs' texts and items: written whole, read back onto the tabs there are.
  void Serialize(CArchive& ar) override;

  // ---- tabs
  // Replaces the tabs: from saved definition lines (with a saved active index), else from the
  // section of the item's market category. Mode 2 also shows the chosen tab. 0 when refused.
  virtual int LoadTabs(StockItemInfo* item, int mode, LPCSTR section, const CStringArray* saved, const int* savedIndex);
  // One definition; the new top-level record, or null (ignored, dropped, duplicate or a child).
  ReportTabRecord* AddTabEntry(LPCSTR name, LPCSTR value, ReportTabRecord* parent);
  BOOL IsDuplicateTabName(LPCSTR name) const;
  // Shows the item in the grid on its tab (a temporary tab when none has it). 0 for null.
  virtual int ShowItem(const StockItemInfo* item, int mode, BOOL reload);
  virtual ReportTabRecord* SelectOrAddTab(LPCSTR name, const StockItemInfo* item, int* index);
  // A detail item with three values for the grid's detail hook; only the detail bar shows one.
  virtual int ShowDetailItem(const StockItemInfo* item, int a, int b, int c, BOOL show) { return 0; }
  int RemoveTab(int index);
  void ClearTabs(BOOL destroyGrid);
  virtual CString GetItemTitle(const StockItemInfo& item);
  void RefreshTabText(const StockItemInfo* item, int index);
  // The record of an item: the tab whose record matches it (selected and given the item), else for
  // type 0x83 the first record, else a new record without a tab. Null for a null item.
  virtual ReportTabRecord* FindOrAddRecord(const StockItemInfo* item, int* index, LPCSTR name);
  // Frees the record at a place of the record list; 0 outside the list.
  int RemoveRecordAt(int index);
  // A tab's item (the caller sets the mask); -1 the current tab. 0 for null or outside the tabs.
  int GetTabItem(TCITEM* item, int index);
  // With a window: whether it is live; with null: whether the owner grid is.
  BOOL HasOwner(CWnd* window);
  CWnd* GetOwner() { return GetTableGrid(); }
  // The owner grid's row move (from, to): the grid's only two-row operation; 0 without a grid.
  int ForwardGridQuery(int a, int b);
  // Lays the pieces out again whatever the size.
  void OnSizeWrap() { Relayout(); }
  // The definition lines ("name=value") the tabs were made from.
  const CStringArray& GetDefinitions() const { return m_definitions; }
  int GetRecordCount() const { return (int)m_records.GetSize(); }
  ReportTabRecord* GetRecordOfTab(int index);
  // Reloads the tabs of a named set of the definition files (the classification menu).
  void LoadTabSet(LPCSTR section);
  // The tab definitions in the definition dialog's list mode; on OK the page view's bar takes the
  // edited list. 1 when the tabs were made again.
  int EditDefinitions();
  // Makes the page view the active view of its page frame; 0 without either.
  int ActivateOwnerView();
  CViewCutPage* GetParentCutPage();

  LRESULT OnTabChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnTabRButtonUp(WPARAM wParam, LPARAM lParam);

  void OnSize(UINT type, int cx, int cy);
  void OnSetFocus(CWnd* old);
  void OnPaint();
  int OnCreate(LPCREATESTRUCT cs);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnDestroy();

 protected:
  void PostNcDestroy() override {}
  // Menu commands of the page reach the report: rankings, and what the grid itself handles.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

  IReportTable* LiveReport();
  // The grid that shows the item: the quote report here, made once and used for every tab.
  virtual IReportTable* CreateOwnerGrid(const StockItemInfo& item);
  // Takes a made grid as the owner grid; FALSE (and the grid deleted) when its window fails.
  BOOL AdoptGrid(IReportTable* grid);
  // Destroys the owner grid's window (the grid goes with it); FALSE when the grid refused.
  BOOL DropGrid(LPCSTR failureText, int line);
  void FreeOwnedGrid();
  // What the grid is told to show for an item.
  virtual ReportScope ScopeFor(const StockItemInfo& item);
  void ShowScope(const StockItemInfo& item, BOOL force);
  void Relayout();
  // The tab "FilterMenu.cfg" names for the start market, chosen once.
  void ChooseStartTab(const StockItemInfo& item);
  int FindTabOfItem(const StockItemInfo& item) const;

  IReportTable* m_pReport = nullptr;
  CWnd* m_pQuoteView = nullptr;  // the quote web page; deletes itself with its window
  HWND m_hReport = nullptr;
  CWnd* m_pOwnedGrid = nullptr;  // a grid that does not delete itself with its window
  CWnd* m_pOwnerView = nullptr;
  StockItemInfo m_target{};
  BOOL m_bHasTarget = FALSE;
  BOOL m_bRanked = FALSE;

  CTevCoolTab m_tabs;
  BYTE m_bShowTabs = 1;
  DWORD m_dwGroupFlags = 0;
  CStringArray m_definitions;
  CPtrArray m_records;          // ReportTabRecord*, owned
  ReportTabRecord m_temporary;  // the tab of an item no definition has
  CString m_strSection;
  BOOL m_bStartTabChosen = FALSE;         // the named tab set chosen from the classification menu
  // The notice of a tab chosen at start; it outlives the posted message that points at it.
  CoolTabNotify m_postedNotice{COOLTAB_CHOSEN, nullptr};
  // The grid's scroll bars, and the splitter left of the horizontal one that trades tab room for
  // its width.
  CSheetScrollBar m_hScroll, m_vScroll;
  CRect m_rcSplitter{0, 0, 0, 0};
  CPoint m_dragPoint{0, 0};
  BOOL m_bDragging = FALSE;
  int m_nScrollWidth = 120;
  // Picks tab 0 (0x8100) or the ini's foreign-index tab (0x5110) once the market's tabs stand.
  void ChooseMarketTab(const StockItemInfo& item);
  int TabRowHeight(BOOL groupsCount);
};

// The report's default order on a market: 涨幅% from the highest.
constexpr int kDefaultRankColumn = 10057;
