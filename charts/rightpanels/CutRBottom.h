#pragma once
// The pane in the lower part of a stock page's right side: a title strip with the stock's code
// and name, the quote table of the stock's market and, below it, one panel kind at a time (tick
// details, ...). The kind is a command id from 40000; the right-side manager switches it. The
// pane makes each table on first use, keeps them all, shows the ones the kind needs, builds the
// kind's requests and hands every answer to all of its tables.
#include <vector>

#include "chartbase/PaneFactory.h"
#include "chartbase/QvDrawObj.h"
#include "charts/kline/PanelFlags.h"
#include "market/Records.h"

class CDrawRTable;
class CDrawRStockTitle;
class CDrawRStockInfo;
class CDrawRIndexInfo;
class CDrawRStockDetail;
class CDrawRPriceLadder;
class CDrawRAverages;
class CDrawRQuote8000;
class CDrawRHKQuote;
class CDrawRHKTextQuote;
class CDrawRHKStatic;
class CDrawRHKValue;
class CDrawRHKBidAsk;
class CDrawRHKBroker;
class CDrawRHKRelated;
class CDrawRFuturesQuote;
class CDrawRFuturesLongShort;
class CCutStockTrend;
class CCutRCostPane;

// Panel kinds (command ids) the pane knows.
enum : int {
  PANEL_QUOTE_ONLY = 40000,
  PANEL_TICKS = 40001,
  PANEL_LADDER = 40002,
  PANEL_TREND = 40003,
  PANEL_INDEX = 40004,
  PANEL_NOTHING = 40005,
  PANEL_WEB = 40007,
  PANEL_COST = 40008,
  PANEL_TICKS_ALONE = 40010,
  PANEL_HK_TEXT_QUOTE = 40012,
  PANEL_HK_BID_ASK = 40013,
  PANEL_HK_BUY_CODES = 40014,
  PANEL_HK_SELL_CODES = 40015,
  PANEL_HK_BUY_NAMES = 40016,
  PANEL_HK_SELL_NAMES = 40017,
  PANEL_HK_RELATED = 40018,
  PANEL_HK_STATIC = 40019,
  PANEL_HK_VALUE = 40020,
  PANEL_HK_TEXT_QUOTE_0 = 40021,
  PANEL_HK_STATIC_0 = 40022,
  PANEL_HK_VALUE_0 = 40023,
  PANEL_AVERAGES = 40024,
  PANEL_LONG_SHORT = 40028,
  PANEL_FUTURES_TICKS = 40025,
  PANEL_FUTURES_QUOTE = 40026,
  PANEL_QUOTE_8000 = 40027,
  PANEL_HOST_QUOTE = 40029,
  PANEL_CHART_VALUES = 40034,
  PANEL_HOST_GRID_LAST = 40035,
  PANEL_ETF = 40039,
  PANEL_COST_HOLDERS = 40041,
  PANEL_TITLE = 40040,
};

class CCutRBottom : public CCutBase, public CRightBottomPanel {
  DECLARE_DYNCREATE(CCutRBottom)

 public:
  CCutRBottom();
  CCutRBottom(const RECT* area, const CStockInfo* stock, CQvViewObj* host);
  ~CCutRBottom() override;

  // ---- the manager's operations
  int SetPanelType(int kind) override;
  void SetMode(int mode) override { SetPanelMode(mode); }
  void SetPanelMode(int mode);
  int ForwardCommand(INT_PTR command) override;
  // Whether the pane can show the kind at all (the menus gray the others).
  static BOOL IsKindBuilt(int kind);
  CWnd* GetHtmlWindow() const { return m_pHtmlWindow; }
  // A built kind that fits the market of the stock (Hong Kong panels for Hong Kong stocks, ...).
  static BOOL KindFitsStock(int kind, const CStockInfo* stock);
  BOOL CanShowKind(int command) override { return IsKindBuilt(command) && KindFitsStock(command, m_pStock); }
  // A kind the view shows in a window of its own below the quote table (the grid containers).
  static BOOL IsWindowKind(int kind);
  BOOL GetWindowArea(RECT* area) override;

  // ---- chart object
  void Serialize(CArchive&) override {}
  void DeleteContents() override;
  int MoveTo(const RECT* rect, CMoveNotifyTarget* notify) override;
  int RecalcLayout(const RECT* area, CQvViewObj* host, int flag) override;
  CStockInfo* GetStock() override { return m_pStock; }
  void SetStock(CStockInfo* stock) override;
  int OnStockChange(CStockInfo* stock) override;
  int AttachToHost(CQvViewObj* host, int addSelf) override;
  void SetHost(CQvViewObj* host) override;
  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR kind, INT_PTR extra,
                     CPtrArray* packets, CArray<SHORT, SHORT>* lengths) override;
  int OnCommData(CommNotice* notice, CWnd* view) override;
  int OnMouseWheel(UINT flags, SHORT delta, int x, int y) override;
  int OnLButtonDown(UINT flags, int x, int y, CWnd* window) override;
  int OnLButtonDblClk(UINT flags, int x, int y, CWnd* window) override;
  int OnLButtonUp(UINT flags, int x, int y, CWnd* window) override;
  int OnMouseMove(UINT flags, int x, int y, CWnd* window) override;
  int OnKeyInput(UINT key, UINT repeat, UINT flags) override;
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj* host) override;
  int OnSetCursor(UINT flags, int x, int y) override;
  // The broker-name commands of the Hong Kong panels (29988 Chinese names, 29989 English names,
  // 29990 seat numbers); other commands answer 0.
  int OnPanelCommand(int command, INT_PTR arg);
  int ForwardToChildren(WPARAM command, LPARAM arg) override { return OnPanelCommand((int)command, arg); }
  void OnDelayTimer() override {}

  // Asks for the current kind's data again (nothing while the host is frozen).
  void RefreshRequests();

  // The date of the day the host's intraday page shows (0 without one: the latest day).
  int ShownDayDate() const;
  int GetPanelType() const { return m_nPanelType; }
  int GetPanelMode() const { return m_nPanelMode; }
  CDrawRTable* GetQuoteTable() const { return m_pQuoteTable; }
  CDrawRStockDetail* GetDetailTable() const { return m_pDetailTable; }
  CDrawRPriceLadder* GetPriceLadder() const { return m_pLadder; }
  CDrawRTable* GetKindTable(int kind) { return KindTable(kind, FALSE); }
  // The small trend of the stock (40003) and of its market's reference index (40004), made on
  // first use.
  CCutStockTrend* EnsureCommodityTrend();
  CCutStockTrend* GetDetailFigure();
  CCutStockTrend* GetCommodityTrend() const { return m_pCommodityTrend; }
  CCutStockTrend* GetIndexTrend() const { return m_pIndexTrend; }
  // The cost-distribution pane of 40008 (variant 0) or 40041 (variant 1), made on first use.
  CCutRCostPane* EnsureCostPane(int variant);
  CCutRCostPane* GetCostPane(int variant) const { return variant == 0 || variant == 1 ? m_pCost[variant] : nullptr; }
  CDrawRStockTitle* GetTitleTable() const { return m_pTitleTable; }
  const std::vector<CQvBase*>& GetOwnedObjects() const { return m_owned; }
  PanelFlags& GetExpandFlags() { return m_expand; }
  // The title of what lies at (x, y): the quote table's over its area unless the kind's figure
  // takes its place, else the kind's own table, figure or pane; the pane's display name otherwise.
  void GetTitleAt(CString& out, int x, int y);

 protected:
  CDrawRStockTitle* EnsureTitleTable();
  CDrawRStockInfo* EnsureStockQuoteTable(int variant);
  CDrawRIndexInfo* EnsureIndexQuoteTable();
  CDrawRStockDetail* EnsureTickTable();
  CDrawRStockDetail* EnsureTickTableSz();
  CDrawRStockDetail* EnsureTickTable8000();
  CDrawRStockDetail* EnsureFuturesTickTable();
  CDrawRPriceLadder* EnsurePriceLadder();
  CDrawRAverages* EnsureAveragesTable();
  CDrawRQuote8000* EnsureQuoteTable8000();
  CDrawRHKQuote* EnsureHKQuoteTable();
  CDrawRFuturesQuote* ChooseFuturesQuoteTable();
  CDrawRHKBroker* EnsureBrokerTable(int kind);
  // The kind's table when it is one of the quote tables (they are shown above the other kinds).
  BOOL IsQuoteTable(const CQvBase* object) const;
  // The table a table kind (40012-40028) shows, made when `make`; null for other kinds.
  CDrawRTable* KindTable(int kind, BOOL make);
  // Places a table kind below the quote table with the height of its rows.
  void PlaceTable(int kind, CDrawRTable* table, RECT rest);
  // Takes an object the pane made into its lists.
  void AdoptObject(CQvDrawObj* object);
  // Takes a new table into the pane's lists and gives it the host and the stock.
  void Adopt(CDrawRTable* table);
  void ChooseTablesForStock();
  void HideOtherQuoteTables();
  void ShowPanel(CQvBase* quote, CQvBase* figure, int kind);
  // A trend page and the figures it painted with, shown or hidden together.
  void ShowTrendPage(CCutStockTrend* page, BOOL shown);
  CCutStockTrend* KindTrend(int kind) const;
  // Makes a trend page of the pane once, hidden until its kind is laid out.
  CCutStockTrend* EnsureTrendPage(CCutStockTrend*& page, CStockInfo* stock, int style, LPCSTR name);
  // The reference index of the stock's market: the Shenzhen one for 0x1100's neighbours.
  CStockInfo* ReferenceIndex() const;
  BOOL IsCompactHost() const;
  BOOL IsFrozenHost() const;
  int HostStyle(int mask) const;
  CStockInfo* TableStock() { return m_pStock && m_pStock->m_code.wMarketType ? m_pStock : nullptr; }

  CDrawRStockTitle* m_pTitleTable = nullptr;
  CDrawRStockInfo* m_pStockQuote[4] = {nullptr, nullptr, nullptr, nullptr};  // by variant: stock, bond, fund, ETF
  CDrawRIndexInfo* m_pIndexQuote = nullptr;
  CDrawRTable* m_pQuoteTable = nullptr;
  CDrawRStockDetail* m_pTick[2] = {nullptr, nullptr};
  CDrawRStockDetail* m_pFuturesTick = nullptr;
  CDrawRStockDetail* m_pTick8000 = nullptr;
  CDrawRStockDetail* m_pDetailTable = nullptr;
  CDrawRPriceLadder* m_pLadder = nullptr;
  CDrawRAverages* m_pAverages = nullptr;
  CDrawRQuote8000* m_pQuote8000 = nullptr;
  CDrawRHKQuote* m_pHKQuote = nullptr;
  CDrawRHKTextQuote* m_pHKText[2] = {nullptr, nullptr};  // by variant
  CDrawRHKStatic* m_pHKStatic[2] = {nullptr, nullptr};
  CDrawRHKValue* m_pHKValue[2] = {nullptr, nullptr};
  CDrawRHKBidAsk* m_pHKBidAsk = nullptr;
  CDrawRHKBroker* m_pBroker[4] = {nullptr, nullptr, nullptr, nullptr};  // kinds 40014-40017
  CDrawRHKRelated* m_pRelated = nullptr;
  CDrawRFuturesQuote* m_pFuturesQuote[3] = {nullptr, nullptr, nullptr};  // plain, deeper book, 0x5900
  CDrawRFuturesLongShort* m_pLongShort = nullptr;
  CCutStockTrend* m_pCommodityTrend = nullptr;
  CCutStockTrend* m_pIndexTrend = nullptr;
  CCutRCostPane* m_pCost[2] = {nullptr, nullptr};
  PanelFlags m_expand;
  int m_nPanelMode = -1;
  int m_nPanelType = -1;
  RECT m_rcWindow{};  // where the window of a window kind goes
  CWnd* m_pHtmlWindow = nullptr;  // the web page of 网, made and destroyed by the host
  std::vector<CQvBase*> m_owned;
};

// A pane's requests of `kind` sent as one batch with a new serial.
void SendPaneRequests(CCutBase* pane, int kind);

// The pane as the right-side manager's bottom panel.
void RegisterRightBottomPane();
