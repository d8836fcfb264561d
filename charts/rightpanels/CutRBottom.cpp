/*
 * Shows one panel kind at a time, in most cases under a title strip and a quote table, for the
 * stock the pane holds. A new kind or stock ends in RecalcLayout, which picks the tables for the
 * stock's market, places them and sets the visibility of the owned objects through ShowPanel.
 * Objects are made on first need, stay in m_owned until DeleteContents and get the server's
 * answers even while hidden. MakeRequests builds the packets of the current kind, and
 * SendPaneRequests sends and frees them. Table creation, requests, layout and input read
 * m_nPanelType, so it must be set before they run.
 */
#include "charts/rightpanels/CutRBottom.h"

#include "pageframe/HostRoles.h"

#include <algorithm>
#include <cstring>

#include "companions/RecvSend/CommNotice.h"
#include "chartbase/FigureActions.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/RequesterIds.h"
#include "chartbase/PublicData.h"
#include "charts/rightpanels/CutRCostPane.h"
#include "charts/rightpanels/DrawRAverages.h"
#include "charts/rightpanels/DrawRFutures.h"
#include "charts/rightpanels/DrawRHKBroker.h"
#include "charts/rightpanels/DrawRHKTable.h"
#include "charts/rightpanels/DrawRIndexInfo.h"
#include "charts/rightpanels/DrawRPriceLadder.h"
#include "charts/rightpanels/DrawRStockDetail.h"
#include "charts/rightpanels/DrawRStockInfo.h"
#include "charts/rightpanels/DrawRStockTitle.h"
#include "charts/rightpanels/PanelRecords.h"
#include "charts/trend/CutStockTrend.h"
#include "market/StockFind.h"
#include "foundation/RunLog.h"
#include "market/MarketType.h"
#include "mfc/Wnd.h"

IMPLEMENT_DYNCREATE(CCutRBottom, CCutBase)

namespace {

// Host style bits the pane reads.
constexpr int HOST_FROZEN = 0x2;
// This bit is tested not only on the host but also on the pane itself and on single tables, where
// it makes a panel take the quote table's place.
constexpr int HOST_ALL_EXPANDED = 0x800000;
constexpr int HOST_EMBEDDED = 0x1000000;
constexpr int HOST_FIXED_PANEL = 0x2000000;

// An index has category 0x1000, a market digit that is not zero and kind 0 or 0xE. The middle test
// keeps out a bare 0x1000, which names no market.
BOOL IsIndexMarket(WORD type) {
  return MarketCategory(type) == 0x1000 && (type & 0x0F00) && (MarketKind(type) == 0 || MarketKind(type) == 0xE);
}

// While one of these kinds is current, the quote table's request is the panel's whole request. For
// most other kinds MakeRequests puts the quote request in front of the panel's own, so a kind
// added here is no longer asked for twice.
BOOL IsQuoteKind(int kind) {
  switch (kind) {
    case PANEL_QUOTE_ONLY: case 40012: case 40021: case PANEL_FUTURES_QUOTE: case PANEL_QUOTE_8000:
    case PANEL_HOST_QUOTE: case PANEL_ETF:
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL IsCostKind(int kind) { return kind == PANEL_COST || kind == PANEL_COST_HOLDERS; }

BOOL IsTickKind(int kind) { return kind == PANEL_TICKS || kind == PANEL_TICKS_ALONE || kind == PANEL_FUTURES_TICKS; }

// The cursor slot of the display settings shown over the title strip.
constexpr int kTitleCursorSlot = 13;


}  // namespace

CCutRBottom::CCutRBottom() {
  SetDisplayName("[个股-右小图基本信息]");
  CStockInfo none;
  CQvDrawObj::SetStock(&none);
}

CCutRBottom::CCutRBottom(const RECT* area, const CStockInfo* stock, CQvViewObj* host) : CCutBase(area, host) {
  SetDisplayName("[个股-右小图基本信息]");
  // A missing stock is logged, not refused: the pane goes on with a default-made record.
  CStockInfo copy;
  if (stock)
    copy = *stock;
  else
    WriteRunLog(FormatErrorReport("DrawBaseLib", ".\\CutRBottom.cpp", 230, "出错了"));
  CQvDrawObj::SetStock(&copy);
}

CCutRBottom::~CCutRBottom() { CCutRBottom::DeleteContents(); }

// Each object leaves the host's pane list before it is deleted, newest first. The figure and child
// lists are emptied before the base class runs, so it finds no pointers to deleted tables. The
// members must be set to null as well, because the Ensure functions take a non-null member as a
// table already made; once cleared, the pane can build its tables anew.
void CCutRBottom::DeleteContents() {
  // The pane owns its tables; the figure list only names them.
  for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it) {
    if (m_pHost) m_pHost->RemovePane(*it);
    delete *it;
  }
  m_owned.clear();
  m_figures.RemoveAll();
  m_children.RemoveAll();
  m_pTitleTable = nullptr;
  for (CDrawRStockInfo*& table : m_pStockQuote) table = nullptr;
  m_pIndexQuote = nullptr;
  m_pQuoteTable = nullptr;
  m_pTick[0] = m_pTick[1] = nullptr;
  m_pFuturesTick = m_pTick8000 = m_pDetailTable = nullptr;
  m_pLadder = nullptr;
  m_pAverages = nullptr;
  m_pQuote8000 = nullptr;
  m_pHKQuote = nullptr;
  m_pHKText[0] = m_pHKText[1] = nullptr;
  m_pHKStatic[0] = m_pHKStatic[1] = nullptr;
  m_pHKValue[0] = m_pHKValue[1] = nullptr;
  m_pHKBidAsk = nullptr;
  for (CDrawRHKBroker*& broker : m_pBroker) broker = nullptr;
  m_pRelated = nullptr;
  for (CDrawRFuturesQuote*& quote : m_pFuturesQuote) quote = nullptr;
  m_pLongShort = nullptr;
  m_pCommodityTrend = m_pIndexTrend = nullptr;
  m_pCost[0] = m_pCost[1] = nullptr;
  if (m_pHtmlWindow && m_pHost) {
    FigureSideWindow destroy{1, m_pHtmlWindow};
    RunFigureAction(m_pHost, FIGURE_ACTION_SIDE_WINDOW, &destroy);
  }
  m_pHtmlWindow = nullptr;
  CCutBase::DeleteContents();
}

// SetPanelType refuses a kind that fails this test, so a new kind has to be added here as well as
// to the switches for requests and layout. For the kinds that IsWindowKind covers, the answer
// depends on what the host offers at that moment.
BOOL CCutRBottom::IsKindBuilt(int kind) {
  switch (kind) {
    case PANEL_QUOTE_ONLY: case PANEL_TICKS: case PANEL_LADDER: case PANEL_TREND: case PANEL_INDEX:
    case PANEL_TICKS_ALONE: case PANEL_FUTURES_TICKS:
    case PANEL_FUTURES_QUOTE: case PANEL_LONG_SHORT: case PANEL_AVERAGES: case PANEL_ETF: case PANEL_TITLE:
    case PANEL_COST: case PANEL_COST_HOLDERS: case PANEL_NOTHING: case PANEL_HOST_QUOTE: case PANEL_QUOTE_8000:
    case PANEL_WEB:
      return TRUE;
    default:
      return (kind >= PANEL_HK_TEXT_QUOTE && kind <= PANEL_HK_VALUE_0) || IsWindowKind(kind);
  }
}

BOOL CCutRBottom::IsWindowKind(int kind) {
  return kind >= 40030 && kind <= PANEL_HOST_GRID_LAST && Host<CRightPaneHost>().HasRightPane(kind);
}

// Gives the place that RecalcLayout last reserved for a window of the host. It fails for the kinds
// the pane draws itself, for which m_rcWindow is not kept up to date.
BOOL CCutRBottom::GetWindowArea(RECT* area) {
  if (!area || !IsWindowKind(m_nPanelType)) return FALSE;
  *area = m_rcWindow;
  return TRUE;
}

BOOL CCutRBottom::KindFitsStock(int kind, const CStockInfo* stock) {
  // A null stock gives category 0, which fits none of the market-bound kinds. That is also why the
  // cost test further down can read the stock's type: a null stock has already failed the category
  // comparison before it.
  const WORD category = stock ? MarketCategory(stock->m_code.wMarketType) : 0;
  if (kind >= PANEL_HK_TEXT_QUOTE && kind <= PANEL_HK_VALUE_0) return category == 0x2000;
  if (kind == PANEL_QUOTE_8000) return category == 0x8000;
  if (kind == PANEL_FUTURES_TICKS || kind == PANEL_FUTURES_QUOTE || kind == PANEL_LONG_SHORT)
    return category == 0x4000 || category == 0x5000;
  // Holding costs need day bars and circulating shares: the domestic stocks, not the indices.
  if (IsCostKind(kind)) return category == 0x1000 && !IsIndexMarket(stock->m_code.wMarketType);
  return TRUE;
}

// ---- host tests

int CCutRBottom::HostStyle(int mask) const { return m_pHost ? m_pHost->TestStyle(mask) : 0; }
BOOL CCutRBottom::IsCompactHost() const { return HostStyle(HOST_EMBEDDED | HOST_FROZEN) != 0; }
BOOL CCutRBottom::IsFrozenHost() const { return HostStyle(HOST_FROZEN | HOST_EMBEDDED) != 0; }

// ---- tables made on first use

void CCutRBottom::AdoptObject(CQvDrawObj* object) {
  // A pane of a past day makes tables that take only that day's answers.
  if (TestStyle(TABLE_NO_INPUT)) object->SetStyleBits(TABLE_NO_INPUT);
  // Entry into m_owned makes the pane the one that deletes the object, and brings it the answers,
  // host changes and visibility set for the whole list. The figure list and the host name the same
  // object without owning it, so it has to leave them before it is deleted.
  m_figures.Add(object);
  object->SetOwner(this);
  m_owned.push_back(object);
  if (m_pHost) m_pHost->AddPane(object);
}

void CCutRBottom::Adopt(CDrawRTable* table) {
  // A table made late gets the current stock here, since the SetStock call that brought this stock
  // ran before the table existed.
  if (CStockInfo* stock = TableStock()) table->SetStocks(stock, 1, m_pHost);
  AdoptObject(table);
}

CDrawRStockTitle* CCutRBottom::EnsureTitleTable() {
  if (m_pTitleTable) return m_pTitleTable;
  const RECT none{};
  m_pTitleTable = new CDrawRStockTitle(&none);
  // The order repeated in the Ensure functions is: host, then rows or columns, then Adopt. Adopt
  // may fill the table with the stock, so the table must be set up by then.
  m_pTitleTable->SetHostOnly(m_pHost);
  m_pTitleTable->Setup(m_pHost);
  Adopt(m_pTitleTable);
  return m_pTitleTable;
}

CDrawRStockInfo* CCutRBottom::EnsureStockQuoteTable(int variant) {
  // Variants count from 1 and slots from 0, so variant 1 lives in m_pStockQuote[0]. The reference
  // makes the assignment below fill the member itself.
  CDrawRStockInfo*& table = m_pStockQuote[variant - 1];
  if (table) return table;
  // A compact host gets a new quote table only for kinds that show one: any variant for
  // PANEL_QUOTE_ONLY, and just QUOTE_STOCK for the four kinds listed. Callers must therefore
  // expect null. A table that already exists is returned before this test, whatever the current
  // kind.
  if (IsCompactHost() && m_nPanelType != PANEL_QUOTE_ONLY &&
      (variant != QUOTE_STOCK || !(m_nPanelType == 40012 || m_nPanelType == 40021 ||
                                   m_nPanelType == PANEL_FUTURES_QUOTE || m_nPanelType == PANEL_QUOTE_8000)))
    return nullptr;
  const RECT none{};
  table = new CDrawRStockInfo(&none, variant);
  table->SetHostOnly(m_pHost);
  table->SetupRows(m_pHost);
  Adopt(table);
  return table;
}

CDrawRIndexInfo* CCutRBottom::EnsureIndexQuoteTable() {
  if (m_pIndexQuote) return m_pIndexQuote;
  if (IsCompactHost() && m_nPanelType != PANEL_QUOTE_ONLY) return nullptr;
  const RECT none{};
  m_pIndexQuote = new CDrawRIndexInfo(&none);
  m_pIndexQuote->SetHostOnly(m_pHost);
  m_pIndexQuote->Setup(m_pHost);
  Adopt(m_pIndexQuote);
  return m_pIndexQuote;
}

CDrawRStockDetail* CCutRBottom::EnsureTickTable() {
  if (m_pTick[0]) return m_pTick[0];
  // On a compact host the tick list is made only for the two kinds named here, and below that only
  // for the categories 0x1000 and 0x2000. Otherwise the result is null, and the layout shows the
  // panel without a detail table.
  if (IsCompactHost() && m_nPanelType != PANEL_TICKS_ALONE && m_nPanelType != PANEL_FUTURES_TICKS) return nullptr;
  const WORD category = m_pStock ? MarketCategory(m_pStock->m_code.wMarketType) : 0;
  if (category != 0x1000 && category != 0x2000) return nullptr;
  const RECT none{};
  m_pTick[0] = new CDrawRStockDetail(&none);
  m_pTick[0]->SetHostOnly(m_pHost);
  m_pTick[0]->SetupColumns(m_pHost, TICKS_PLAIN);
  Adopt(m_pTick[0]);
  return m_pTick[0];
}

CDrawRStockDetail* CCutRBottom::EnsureTickTableSz() {
  if (m_pTick[1]) return m_pTick[1];
  const RECT none{};
  m_pTick[1] = new CDrawRStockDetail(&none);
  m_pTick[1]->SetHostOnly(m_pHost);
  m_pTick[1]->SetupColumns(m_pHost, TICKS_COUNT);
  Adopt(m_pTick[1]);
  return m_pTick[1];
}

CDrawRStockDetail* CCutRBottom::EnsureTickTable8000() {
  if (m_pTick8000) return m_pTick8000;
  if (IsCompactHost() && m_nPanelType != PANEL_TICKS_ALONE && m_nPanelType != PANEL_FUTURES_TICKS) return nullptr;
  const RECT none{};
  m_pTick8000 = new CDrawRStockDetail(&none);
  m_pTick8000->SetHostOnly(m_pHost);
  m_pTick8000->SetupColumns(m_pHost, TICKS_PRICE);
  Adopt(m_pTick8000);
  return m_pTick8000;
}

CDrawRStockDetail* CCutRBottom::EnsureFuturesTickTable() {
  static const int kWidths[5] = {70, 60, 50, 50, 40};
  const WORD type = m_pStock ? m_pStock->m_code.wMarketType : 0;
  // Category 0x5000 gets the shorter column set except for market 0x5900, while category 0x4000
  // keeps the five columns. So 0x5100 ends with TICKS_CHANGE, and 0x5900 with TICKS_FUTURES and
  // the five widths.
  const BOOL threeColumns = MarketOfType(type) == 0x5100 || (MarketCategory(type) == 0x5000 && MarketOfType(type) != 0x5900);
  // The cast holds because m_pFuturesTick is set in one place only, a few lines below, and there
  // to a CDrawRFuturesDetail.
  auto* futures = static_cast<CDrawRFuturesDetail*>(m_pFuturesTick);
  if (!futures) {
    if (IsCompactHost() && m_nPanelType != PANEL_FUTURES_TICKS) return nullptr;
    const RECT none{};
    futures = new CDrawRFuturesDetail(&none);
    futures->SetHostOnly(m_pHost);
    futures->SetColumnRatios(m_pHost, TICKS_FUTURES, kWidths, 5);
    m_pFuturesTick = futures;
    Adopt(futures);
  }
  // The columns are set again on each call, not just when the table is made, because one table
  // serves these markets in turn and the stock may have moved from one column set to the other.
  if (threeColumns)
    futures->SetColumnRatios(m_pHost, TICKS_CHANGE, nullptr, 0);
  else
    futures->SetColumnRatios(m_pHost, TICKS_FUTURES, kWidths, 5);
  return futures;
}

CDrawRPriceLadder* CCutRBottom::EnsurePriceLadder() {
  if (m_pLadder) return m_pLadder;
  const RECT none{};
  m_pLadder = new CDrawRPriceLadder(&none, 60, 30, 30, 40);
  m_pLadder->SetHost(m_pHost);
  m_pLadder->SetStyleBits(LADDER_COMPACT);
  if (CStockInfo* stock = TableStock()) m_pLadder->SetStock(stock);
  AdoptObject(m_pLadder);
  return m_pLadder;
}

CDrawRAverages* CCutRBottom::EnsureAveragesTable() {
  if (m_pAverages) return m_pAverages;
  const RECT none{};
  m_pAverages = new CDrawRAverages(&none);
  m_pAverages->SetHostOnly(m_pHost);
  m_pAverages->Init(m_pHost);
  Adopt(m_pAverages);
  return m_pAverages;
}

CDrawRQuote8000* CCutRBottom::EnsureQuoteTable8000() {
  if (m_pQuote8000) return m_pQuote8000;
  if (IsCompactHost() && m_nPanelType != PANEL_QUOTE_8000 && m_nPanelType != PANEL_FUTURES_QUOTE) return nullptr;
  const RECT none{};
  m_pQuote8000 = new CDrawRQuote8000(&none);
  m_pQuote8000->SetHostOnly(m_pHost);
  m_pQuote8000->Init(m_pHost, 0);
  Adopt(m_pQuote8000);
  return m_pQuote8000;
}

CDrawRHKQuote* CCutRBottom::EnsureHKQuoteTable() {
  if (m_pHKQuote) return m_pHKQuote;
  const RECT none{};
  m_pHKQuote = new CDrawRHKQuote(&none);
  m_pHKQuote->SetHostOnly(m_pHost);
  m_pHKQuote->SetupRows(m_pHost);
  Adopt(m_pHKQuote);
  return m_pHKQuote;
}

CDrawRFuturesQuote* CCutRBottom::ChooseFuturesQuoteTable() {
  const WORD type = m_pStock ? m_pStock->m_code.wMarketType : 0;
  // Types 0x4501 and 0x4401 share slot 1, 0x5900 has slot 2 and the rest use slot 0. The whole
  // type is compared here, not just its market part, so 0x4502 goes to slot 0.
  const int which = type == 0x4501 || type == 0x4401 ? 1 : type == 0x5900 ? 2 : 0;
  CDrawRFuturesQuote*& table = m_pFuturesQuote[which];
  if (table) return table;
  const RECT none{};
  table = new CDrawRFuturesQuote(&none);
  table->SetHostOnly(m_pHost);
  table->Init(m_pHost, TableStock());
  Adopt(table);
  return table;
}

CDrawRHKBroker* CCutRBottom::EnsureBrokerTable(int kind) {
  // The four broker kinds must stay consecutive from PANEL_HK_BUY_CODES, since the kind's distance
  // from it is the slot. Kinds from PANEL_HK_BUY_NAMES up are set up to show names.
  CDrawRHKBroker*& table = m_pBroker[kind - PANEL_HK_BUY_CODES];
  if (table) return table;
  const RECT none{};
  const BOOL buy = kind == PANEL_HK_BUY_CODES || kind == PANEL_HK_BUY_NAMES;
  table = new CDrawRHKBroker(&none, buy ? 1 : 0);
  table->SetHostOnly(m_pHost);
  table->Init(m_pHost, kind >= PANEL_HK_BUY_NAMES ? 1 : 0);
  Adopt(table);
  return table;
}

// Trend page styles: embedded in the panel, and without menus for the index's.
constexpr int kCommodityTrendStyle = 0x4004000;
constexpr int kIndexTrendStyle = 0x4084000;

CCutStockTrend* CCutRBottom::EnsureTrendPage(CCutStockTrend*& page, CStockInfo* stock, int style, LPCSTR name) {
  // The page argument refers to the member that keeps the page, so the new page is stored at once
  // and the next call returns it. A new page starts hidden with its figures; the layout of its own
  // kind brings it up.
  if (page) return page;
  page = new CCutStockTrend(m_pHost, stock, style);
  page->SetDisplayName(name);
  AdoptObject(page);
  ShowTrendPage(page, FALSE);
  return page;
}

CCutStockTrend* CCutRBottom::EnsureCommodityTrend() {
  return EnsureTrendPage(m_pCommodityTrend, TableStock(), kCommodityTrendStyle, "[商品-右小图势]");
}

CCutRCostPane* CCutRBottom::EnsureCostPane(int variant) {
  // Variant 0 is PANEL_COST and variant 1 PANEL_COST_HOLDERS. Another number gives null, but the
  // callers in this class pass 0 or 1 and use the result without a test.
  if (variant != 0 && variant != 1) return nullptr;
  if (m_pCost[variant]) return m_pCost[variant];
  const RECT none{};
  auto* pane = new CCutRCostPane(&none, TableStock(), m_pHost, variant);
  pane->CreateFigure(variant == 0 ? PANEL_COST : PANEL_COST_HOLDERS);
  pane->SetShown(0, m_pHost);
  m_pCost[variant] = pane;
  AdoptObject(pane);
  return pane;
}

// Market 0x1100 has its own reference index and the other markets share one. If that index cannot
// be found, the pane's own stock stands in, so the index trend still has something to show.
CStockInfo* CCutRBottom::ReferenceIndex() const {
  const WORD market = m_pStock ? MarketOfType(m_pStock->m_code.wMarketType) : 0;
  CStockInfo* index = GetReferenceIndexStock(market == 0x1100 ? 17 : 26);
  return index ? index : m_pStock;
}

CCutStockTrend* CCutRBottom::GetDetailFigure() {
  return EnsureTrendPage(m_pIndexTrend, ReferenceIndex(), kIndexTrendStyle, "[个股-右小图指]");
}

CCutStockTrend* CCutRBottom::KindTrend(int kind) const {
  return kind == PANEL_TREND ? m_pCommodityTrend : kind == PANEL_INDEX ? m_pIndexTrend : nullptr;
}

void CCutRBottom::ShowTrendPage(CCutStockTrend* page, BOOL shown) {
  if (!page) return;
  page->SetShown(shown ? 1 : 0, m_pHost);
  // The page lays its own figures out (and shows those of its sub-figure kind) when it is placed.
  if (!shown)
    for (int i = 0; i < page->GetFigureCount(); ++i)
      if (CQvBase* figure = page->GetFigure(i)) figure->SetShown(0, m_pHost);
}

CDrawRTable* CCutRBottom::KindTable(int kind, BOOL make) {
  const RECT none{};
  // Makes the table once: constructed, given the host, set up, taken into the lists.
  auto ensure = [&](auto*& table, auto construct, auto init) -> CDrawRTable* {
    // The table parameter is a reference to the member pointer, so the new table is stored in its
    // slot before init and Adopt work on it.
    if (table || !make) return table;
    table = construct();
    table->SetHostOnly(m_pHost);
    init(table);
    Adopt(table);
    return table;
  };
  switch (kind) {
    case PANEL_AVERAGES:
      return make ? EnsureAveragesTable() : m_pAverages;
    case PANEL_HK_TEXT_QUOTE:
    case PANEL_HK_TEXT_QUOTE_0: {
      const int variant = kind == PANEL_HK_TEXT_QUOTE ? 1 : 0;
      return ensure(m_pHKText[variant], [&] { return new CDrawRHKTextQuote(&none, variant); },
                    [&](CDrawRHKTextQuote* t) { t->Init(m_pHost); });
    }
    case PANEL_HK_BID_ASK:
      return ensure(m_pHKBidAsk, [&] { return new CDrawRHKBidAsk(&none); }, [&](CDrawRHKBidAsk* t) { t->Init(m_pHost); });
    case PANEL_HK_BUY_CODES:
    case PANEL_HK_SELL_CODES:
    case PANEL_HK_BUY_NAMES:
    case PANEL_HK_SELL_NAMES:
      return make ? EnsureBrokerTable(kind) : m_pBroker[kind - PANEL_HK_BUY_CODES];
    case PANEL_HK_RELATED:
      return ensure(m_pRelated, [&] { return new CDrawRHKRelated(&none); }, [&](CDrawRHKRelated* t) { t->Init(m_pHost, 3); });
    case PANEL_HK_STATIC:
    case PANEL_HK_STATIC_0: {
      const int variant = kind == PANEL_HK_STATIC ? 1 : 0;
      return ensure(m_pHKStatic[variant], [&] { return new CDrawRHKStatic(&none, variant); },
                    [&](CDrawRHKStatic* t) { t->Init(m_pHost); });
    }
    case PANEL_HK_VALUE:
    case PANEL_HK_VALUE_0: {
      const int variant = kind == PANEL_HK_VALUE ? 1 : 0;
      return ensure(m_pHKValue[variant], [&] { return new CDrawRHKValue(&none); },
                    [&](CDrawRHKValue* t) { t->Init(m_pHost, variant); });
    }
    case PANEL_LONG_SHORT:
      return ensure(m_pLongShort, [&] { return new CDrawRFuturesLongShort(&none); },
                    [&](CDrawRFuturesLongShort* t) { t->SetupRows(m_pHost); });
    default:
      return nullptr;
  }
}

BOOL CCutRBottom::IsQuoteTable(const CQvBase* object) const {
  // Slots of tables not made yet are null, so a null object would match one of them without this
  // test.
  if (!object) return FALSE;
  const CQvBase* quotes[] = {m_pStockQuote[0], m_pStockQuote[1], m_pStockQuote[2], m_pStockQuote[3], m_pIndexQuote, m_pHKQuote, m_pQuote8000,
                             m_pHKText[0], m_pHKText[1], m_pFuturesQuote[0], m_pFuturesQuote[1], m_pFuturesQuote[2]};
  for (const CQvBase* quote : quotes)
    if (quote == object) return TRUE;
  return FALSE;
}

void CCutRBottom::PlaceTable(int kind, CDrawRTable* table, RECT rest) {
  if (!table) return;
  const BOOL alone = table->TestStyle(HOST_ALL_EXPANDED) || m_expand.GetFlag(kind, m_pHost) ||
                     HostStyle(HOST_FROZEN) || HostStyle(HOST_EMBEDDED);
  // The height comes from the table's own rectangle. If the rest of the pane starts at 320 and the
  // table is 180 high, it ends at 500, wherever the pane's bottom is.
  const RECT own = table->GetClientRect();
  const int height = own.bottom - own.top;
  // Every table keeps the height of its rows: rows of an equal share stretched over the whole
  // rest of the pane stood five text lines apart, the values lost among them.
  rest.bottom = rest.top + height;
  table->MoveTo(&rest, m_pHost);
  ShowPanel(alone ? nullptr : m_pQuoteTable, table, kind);
  if (m_pHost) m_pHost->RedrawObject(this);
}

// Sets m_pQuoteTable and m_pDetailTable, which only point at tables kept elsewhere in the pane.
// Layout and requests both call this first, so it has to be cheap to repeat: tables already made
// are simply found again. An Ensure function may answer null on a compact host, so either pointer
// can be null afterwards. A market category without a case leaves both as they were.
void CCutRBottom::ChooseTablesForStock() {
  if (!m_pStock) return;
  if (m_nPanelType == PANEL_TITLE || m_nPanelType == 40007) {
    m_pQuoteTable = nullptr;
    m_pDetailTable = nullptr;
    return;
  }
  const WORD m = m_pStock->m_code.wMarketType;
  switch (MarketCategory(m)) {
    case 0x4000:
    case 0x5000:
      m_pQuoteTable = ChooseFuturesQuoteTable();
      m_pDetailTable = EnsureFuturesTickTable();
      break;
    case 0x8000:
      m_pQuoteTable = EnsureQuoteTable8000();
      m_pDetailTable = EnsureTickTable8000();
      break;
    case 0x2000:
      // The text quote stands in for the compact one in the narrow window styles of a fixed host.
      if (GetPublicData()->TestStyleBits(0x84) && HostStyle(HOST_FROZEN))
        m_pQuoteTable = KindTable(MarketKind(m) == 3 ? PANEL_HK_TEXT_QUOTE_0 : PANEL_HK_TEXT_QUOTE, TRUE);
      else
        m_pQuoteTable = EnsureHKQuoteTable();
      m_pDetailTable = EnsureTickTable();
      break;
    case 0x1000:
      if (MarketKind(m) == 3)
        m_pQuoteTable = EnsureStockQuoteTable(QUOTE_BOND);
      else if (MarketKind(m) == 4 || MarketKind(m) == 8)
        m_pQuoteTable = EnsureStockQuoteTable(QUOTE_FUND);
      else if (MarketKind(m) == 9)
        // An ETF shows its own levels beside its stock basket's.
        m_pQuoteTable = EnsureStockQuoteTable(QUOTE_ETF);
      else if (IsIndexMarket(m))
        m_pQuoteTable = EnsureIndexQuoteTable();
      else
        m_pQuoteTable = EnsureStockQuoteTable(QUOTE_STOCK);
      // One tick table serves stocks and indices alike, so its columns follow the stock. Say an
      // index of market 0x1200 gives m_pTick[1] the TICKS_RELATED columns; when a share of that
      // market follows, the layout kind is still TICKS_RELATED and the table goes back to
      // TICKS_COUNT. The other table goes back to TICKS_PLAIN.
      m_pDetailTable = MarketOfType(m) == 0x1200 ? EnsureTickTableSz() : EnsureTickTable();
      // An index lists its related indices.
      if (m_pDetailTable && IsIndexMarket(m)) m_pDetailTable->SetupColumns(m_pHost, TICKS_RELATED);
      else if (m_pDetailTable && m_pDetailTable->GetLayoutKind() == TICKS_RELATED)
        m_pDetailTable->SetupColumns(m_pHost, m_pDetailTable == m_pTick[1] ? TICKS_COUNT : TICKS_PLAIN);
      break;
    default:
      break;
  }
}

void CCutRBottom::HideOtherQuoteTables() {
  // The quote tables of earlier markets stay alive in m_owned. Without this step, one of them
  // could remain visible over the table of the new market.
  for (CQvBase* object : m_owned)
    if (object != m_pQuoteTable && IsQuoteTable(object)) object->SetShown(0, m_pHost);
}

void CCutRBottom::ShowPanel(CQvBase* quote, CQvBase* figure, int) {
  // Decides visibility for the whole of m_owned: the two objects passed in are shown, the title
  // strip too unless the host is compact, and the rest is hidden. A null argument matches nothing,
  // as the list holds only real objects. It runs after placing, so a panel appears at its new
  // position.
  for (CQvBase* object : m_owned) {
    const BOOL shown = object == figure || object == quote ||
                       (m_pHost && !IsCompactHost() && object == static_cast<CQvBase*>(m_pTitleTable));
    if (object == static_cast<CQvBase*>(m_pCommodityTrend) || object == static_cast<CQvBase*>(m_pIndexTrend)) {
      // A shown trend page was laid out just now, its figures with it.
      if (!shown) ShowTrendPage(static_cast<CCutStockTrend*>(object), FALSE);
      else object->SetShown(1, m_pHost);
      continue;
    }
    object->SetShown(shown ? 1 : 0, m_pHost);
  }
}

// ---- kind, mode, stock

int CCutRBottom::SetPanelType(int kind) {
  // A kind the pane cannot show leaves the shown one in place.
  if (kind == m_nPanelType || !IsKindBuilt(kind)) return 0;
  // The kind is stored before the switch because the Ensure functions and ChooseTablesForStock
  // read m_nPanelType to decide what may be made. With the old kind still in place, a compact host
  // could be refused the very table this panel needs.
  m_nPanelType = kind;
  switch (kind) {
    case PANEL_TICKS:
    case PANEL_TICKS_ALONE:
      ChooseTablesForStock();
      RefreshRequests();
      break;
    case PANEL_FUTURES_TICKS:
      EnsureFuturesTickTable();
      RefreshRequests();
      break;
    case PANEL_QUOTE_ONLY:
    case PANEL_FUTURES_QUOTE:
    case PANEL_HOST_QUOTE:
      RefreshRequests();
      break;
    case PANEL_QUOTE_8000:
      EnsureQuoteTable8000();
      RefreshRequests();
      break;
    case PANEL_LADDER:
      EnsurePriceLadder();
      RefreshRequests();
      break;
    case PANEL_TREND:
      EnsureCommodityTrend();
      RefreshRequests();
      break;
    case PANEL_INDEX:
      GetDetailFigure();
      RefreshRequests();
      break;
    case PANEL_WEB:
      // The host makes the window and gives its pointer back as a number. The window is made once
      // and kept when another kind is chosen; RecalcLayout then has it hidden.
      if (!m_pHtmlWindow) {
        FigureSideWindow make{2, nullptr};
        m_pHtmlWindow = reinterpret_cast<CWnd*>(RunFigureAction(m_pHost, FIGURE_ACTION_SIDE_WINDOW, &make));
      }
      break;
    case PANEL_COST:
    case PANEL_COST_HOLDERS:
      // The pane asks for the stock's day bars itself.
      EnsureCostPane(kind == PANEL_COST ? 0 : 1)->GetFigure(TRUE);
      RefreshRequests();
      break;
    default:
      // Kinds that have no table in KindTable, such as PANEL_TITLE and PANEL_NOTHING, get null
      // here and send no request. They still go through the layout below.
      if (KindTable(kind, TRUE)) RefreshRequests();
      break;
  }
  RECT area = m_rcArea;
  RecalcLayout(&area, m_pHost, 0);
  return 0;
}

void CCutRBottom::SetPanelMode(int mode) {
  if (IsFrozenHost() || HostStyle(HOST_FIXED_PANEL)) return;
  m_nPanelMode = mode;
  // The first mode also picks the first kind. With no kind yet, mode 15 gives PANEL_TICKS and mode
  // 4 gives PANEL_QUOTE_ONLY. Mode 17 is not in this block and gets PANEL_TICKS from the one
  // below, unless the pane has the expanded style, which ends the call in between. A mode such as
  // 5 is only remembered.
  if (m_nPanelType == -1) {
    if (mode == 3 || mode == 15) m_nPanelType = PANEL_TICKS;
    // The trend panel comes with the small trend page; until then the quote table stands alone.
    if (mode == 4) m_nPanelType = PANEL_QUOTE_ONLY;
  }
  if (TestStyle(HOST_ALL_EXPANDED)) return;
  if (mode == 3 || mode == 15 || mode == 17) {
    if (m_nPanelType != PANEL_TICKS) {
      m_nPanelType = PANEL_TICKS;
      EnsureTickTable();
    }
    RefreshRequests();
    RECT area = m_rcArea;
    RecalcLayout(&area, m_pHost, 0);
  } else if (mode == 4) {
    // Mode 4 keeps a kind that was already chosen and only asks for its data and lays it out
    // again.
    RefreshRequests();
    RECT area = m_rcArea;
    RecalcLayout(&area, m_pHost, 0);
  }
}

int CCutRBottom::ForwardCommand(INT_PTR) { return 0; }

void CCutRBottom::SetStock(CStockInfo* record) {
  if (!record) return;
  // A record equal byte for byte is ignored, unless the host carries the expanded style; there the
  // same stock is set again in full.
  if (m_pStock && !(m_pHost && m_pHost->TestPaneStyle(HOST_ALL_EXPANDED)) && memcmp(m_pStock, record, sizeof *record) == 0)
    return;
  // The new stock must be in place before the kind is checked against it. If a long/short panel
  // meets a stock of category 0x1000, futures ticks do not fit either, so the kind becomes
  // PANEL_TICKS. If a Hong Kong panel meets category 0x4000, PANEL_FUTURES_TICKS fits and is
  // taken.
  CQvDrawObj::SetStock(record);
  // A market's own panel does not outlive a stock of another market: the details take its place.
  if (m_nPanelType != -1 && !KindFitsStock(m_nPanelType, m_pStock))
    m_nPanelType = KindFitsStock(PANEL_FUTURES_TICKS, m_pStock) ? PANEL_FUTURES_TICKS : PANEL_TICKS;
  RECT area = m_rcArea;
  // The layout runs twice on purpose. This pass picks, and if need be makes, the tables for the
  // new market, so that the lines below fill the right ones. The pass at the end places them again
  // once they and the title strip hold the new stock.
  RecalcLayout(&area, m_pHost, 0);
  CStockInfo* stock = TableStock();
  if (!stock) return;
  for (CDrawRTable* table : {m_pQuoteTable, static_cast<CDrawRTable*>(m_pDetailTable)})
    if (table) table->SetStocks(stock, 1, m_pHost);
  // The ladder is not reached by the loops over CDrawRTable pointers here, so it gets the stock by
  // itself and drops the levels of the previous one.
  if (m_pLadder) {
    m_pLadder->SetStock(stock);
    m_pLadder->Clear();
  }
  // The small trends follow: the stock's own, and its market's reference index.
  if (m_pCommodityTrend) m_pCommodityTrend->SetStockRecord(stock);
  if (m_pIndexTrend)
    if (CStockInfo* index = ReferenceIndex()) m_pIndexTrend->SetStockRecord(index);
  for (CCutRCostPane* cost : m_pCost)
    if (cost) cost->SetStock(stock);
  // Every table of the pane follows the stock (the market's own tables show nothing for others).
  for (CQvBase* object : m_owned)
    if (auto* table = dynamic_cast<CDrawRTable*>(object))
      if (table != m_pQuoteTable && table != m_pDetailTable && table != static_cast<CDrawRTable*>(m_pTitleTable))
        table->SetStocks(stock, 1, m_pHost);
  // The loop above leaves out the title table and the two current tables, because they are filled
  // in their own statements. Only a host that is not compact shows the strip, so only there is it
  // made.
  if (m_pHost && !IsCompactHost()) EnsureTitleTable()->SetStocks(stock, 1, m_pHost);
  RecalcLayout(&area, m_pHost, 0);
}

int CCutRBottom::OnStockChange(CStockInfo* stock) {
  // SetStock comes first because MakeRequests reads the stock from the pane and its tables; in the
  // other order the requests would name the old stock.
  SetStock(stock);
  RefreshRequests();
  return 1;
}

void CCutRBottom::SetHost(CQvViewObj* host) {
  CCutBase::SetHost(host);
  // Tables keep a host pointer of their own from the time they were made, so a change of host has
  // to be passed on to each of them.
  for (CQvBase* object : m_owned) object->SetHost(host);
}

int CCutRBottom::AttachToHost(CQvViewObj* host, int addSelf) {
  const int attached = CCutBase::AttachToHost(host, addSelf);
  // A kind chosen before the pane had a host was laid out without the title strip. Now that the
  // host is known, the layout is done again.
  if (attached && m_nPanelType != -1) {
    RECT area = m_rcArea;
    RecalcLayout(&area, host, 0);
  }
  return attached;
}

// ---- layout

int CCutRBottom::MoveTo(const RECT* rect, CMoveNotifyTarget* notify) {
  if (!CQvDrawObj::MoveTo(rect, notify)) return 0;
  return RecalcLayout(rect, m_pHost, 1);
}

int CCutRBottom::RecalcLayout(const RECT* areaIn, CQvViewObj* host, int) {
  // Until a kind has been chosen there is nothing to place, and the pane makes no tables.
  if (m_nPanelType == -1 || !areaIn) return 0;
  if (host) m_pHost = host;
  const RECT area = *areaIn;
  // The web page shows only while its kind does.
  if (m_pHtmlWindow && m_pHost) {
    FigureSideWindow shown{m_nPanelType == PANEL_WEB ? 3 : 4, m_pHtmlWindow};
    RunFigureAction(m_pHost, FIGURE_ACTION_SIDE_WINDOW, &shown);
  }
  ChooseTablesForStock();
  // PANEL_TITLE gives the strip the whole area. It leaves before the general part, since
  // ChooseTablesForStock has just set the quote and detail pointers to null for this kind.
  if (m_nPanelType == PANEL_TITLE) {
    EnsureTitleTable()->MoveTo(&area, m_pHost);
    ShowPanel(nullptr, m_pTitleTable, PANEL_TITLE);
    return 1;
  }
  HideOtherQuoteTables();
  RECT title{}, rest = area, quote = area;
  // On a normal host the parts are stacked by their own heights. In an area from 0 to 600 with a
  // strip 20 high and a quote table 300 high, the strip takes 0 to 20, the quote table 20 to 320,
  // and the rest runs from 320 to 599. Each rectangle is read back after MoveTo, because the next
  // part starts at the real edge.
  if (m_pHost && !IsCompactHost()) {
    CDrawRStockTitle* strip = EnsureTitleTable();
    RECT own;
    strip->GetAreaRect(&own);
    RECT top{area.left, area.top, area.right, area.top + (own.bottom - own.top)};
    strip->MoveTo(&top, m_pHost);
    strip->GetAreaRect(&title);
    if (m_pQuoteTable) {
      RECT current;
      m_pQuoteTable->GetAreaRect(&current);
      quote = RECT{area.left, title.bottom, area.right,
                   HostStyle(HOST_ALL_EXPANDED) ? area.bottom : title.bottom + (current.bottom - current.top)};
      m_pQuoteTable->MoveTo(&quote, m_pHost);
      m_pQuoteTable->GetAreaRect(&quote);
      rest = RECT{area.left, quote.bottom, area.right, area.bottom - 1};
    }
  } else {
    if (m_pQuoteTable && m_pQuoteTable->IsShown()) m_pQuoteTable->MoveTo(&quote, m_pHost);
    rest = area;
    InflateRect(&rest, -1, -1);
  }
  // A pane too small for its quote table would leave a rest turned upside down. If the table ends
  // at 150 and the area at 100, the rest is 150 to 99, and its top is set to 99. The cases below
  // take 3 more off the bottom, so they repeat the check.
  if (rest.top > rest.bottom) rest.top = rest.bottom;
  if (rest.left > rest.right) rest.left = rest.right;

  switch (m_nPanelType) {
    case PANEL_QUOTE_ONLY:
    case PANEL_FUTURES_QUOTE:
    case PANEL_QUOTE_8000:
    case PANEL_HOST_QUOTE:
    case PANEL_ETF:
      ShowPanel(m_pQuoteTable, nullptr, PANEL_QUOTE_ONLY);
      if (m_pHost) m_pHost->RedrawObject(this);
      break;
    case PANEL_NOTHING:
      // Only the title strip: the kind shows nothing under it.
      ShowPanel(nullptr, nullptr, PANEL_NOTHING);
      if (m_pHost) m_pHost->RedrawObject(this);
      break;
    case PANEL_TICKS_ALONE:
    case PANEL_TICKS:
    case PANEL_FUTURES_TICKS: {
      if (!m_pDetailTable) {
        ShowPanel(m_nPanelType == PANEL_TICKS_ALONE ? nullptr : m_pQuoteTable, nullptr, m_nPanelType);
        break;
      }
      const BOOL alone = m_nPanelType == PANEL_TICKS_ALONE;
      const BOOL hidden = alone || m_pDetailTable->TestStyle(HOST_ALL_EXPANDED) ||
                          m_expand.GetFlag(m_nPanelType, m_pHost) != 0 || HostStyle(HOST_FROZEN) || !m_pQuoteTable;
      // With the quote table out of the way, the list starts right under the strip. If the strip
      // ends at 20, PANEL_TICKS_ALONE starts at 20, and an expanded PANEL_TICKS at 21.
      if (hidden) rest.top = title.bottom + (alone ? 0 : 1);
      rest.bottom -= 3;
      if (rest.bottom < rest.top) rest.bottom = rest.top;
      m_pDetailTable->MoveTo(&rest, m_pHost);
      m_pDetailTable->FollowNewest();
      // The trading window, when it is up, stands over the tick list.
      if (m_nPanelType == PANEL_TICKS && m_pHost) {
        RECT list;
        m_pDetailTable->GetAreaRect(&list);
        RunFigureAction(m_pHost, FIGURE_ACTION_TRADE_WINDOW, &list);
      }
      // The quote table is hidden in exactly the cases in which the list was given its place
      // above. The two uses of the flag must agree, or the tables would overlap or leave a gap.
      ShowPanel(hidden ? nullptr : m_pQuoteTable, m_pDetailTable, m_nPanelType);
      break;
    }
    case PANEL_LADDER: {
      CDrawRPriceLadder* ladder = EnsurePriceLadder();
      const BOOL hidden = ladder->TestStyle(HOST_ALL_EXPANDED) || m_expand.GetFlag(m_nPanelType, m_pHost) != 0 ||
                          HostStyle(HOST_FROZEN) || !m_pQuoteTable;
      // The ladder follows the same rule as the expanded tick list: it moves up to one unit under
      // the strip when the quote table is hidden.
      if (hidden) rest.top = title.bottom + 1;
      rest.bottom -= 3;
      if (rest.bottom < rest.top) rest.bottom = rest.top;
      ladder->MoveTo(&rest, m_pHost);
      ShowPanel(hidden ? nullptr : m_pQuoteTable, ladder, m_nPanelType);
      break;
    }
    case PANEL_TREND:
    case PANEL_INDEX: {
      CCutStockTrend* page = m_nPanelType == PANEL_TREND ? EnsureCommodityTrend() : GetDetailFigure();
      const BOOL hidden = HostStyle(HOST_ALL_EXPANDED) || m_expand.GetFlag(m_nPanelType, m_pHost) != 0 ||
                          HostStyle(HOST_FROZEN) || !m_pQuoteTable;
      if (hidden) rest.top = title.bottom + 1, rest.left += 1;
      rest.bottom -= 3;
      if (rest.bottom < rest.top) rest.bottom = rest.top;
      // The page has to be laid out before ShowPanel, which for a trend page switches on just the
      // page itself and leaves its figures as this layout set them.
      page->RecalcLayout(&rest, m_pHost, 0);
      ShowPanel(hidden ? nullptr : m_pQuoteTable, page, m_nPanelType);
      if (m_pHost) m_pHost->RedrawObject(this);
      break;
    }
    case PANEL_WEB: {
      // Under the title strip, over the place of the quote table.
      if (m_pHost && m_pHtmlWindow && ::IsWindow(m_pHtmlWindow->m_hWnd) && m_pHtmlWindow->IsWindowVisible()) {
        RECT place{area.left, title.bottom > area.top ? title.bottom : area.top, area.right, area.bottom - 3};
        if (place.bottom < place.top) place.bottom = place.top;
        // The layout works in the host's logical units, while MoveWindow expects device pixels, so
        // the rectangle is converted after the last change to it.
        m_pHost->LogicalToDevice(&place);
        m_pHtmlWindow->MoveWindow(&place, TRUE);
      }
      ShowPanel(nullptr, nullptr, PANEL_WEB);
      break;
    }
    case PANEL_COST:
    case PANEL_COST_HOLDERS: {
      CCutRCostPane* cost = EnsureCostPane(m_nPanelType == PANEL_COST ? 0 : 1);
      // Below the title strip, over the place of the quote table.
      rest.top = IsCompactHost() || !m_pTitleTable ? area.top : title.bottom;
      rest.bottom -= 3;
      if (rest.bottom < rest.top) rest.bottom = rest.top;
      cost->MoveTo(&rest, m_pHost);
      ShowPanel(nullptr, cost, m_nPanelType);
      if (m_pHost) m_pHost->RedrawObject(this);
      break;
    }
    default:
      if (IsWindowKind(m_nPanelType)) {
        // The view puts the kind's window here, below the quote table.
        rest.bottom -= 3;
        if (rest.bottom < rest.top) rest.bottom = rest.top;
        // The rectangle is only recorded here, for GetWindowArea to hand out. None of the pane's
        // own objects is placed in it, which is why ShowPanel gets no figure.
        m_rcWindow = rest;
        ShowPanel(m_pQuoteTable, nullptr, m_nPanelType);
        break;
      }
      if (CDrawRTable* table = KindTable(m_nPanelType, TRUE)) {
        // Bit 4 of the window style leaves room under the averages.
        if (m_nPanelType == PANEL_AVERAGES && GetPublicData()->TestStyleBits(0x10)) rest.bottom -= 10;
        PlaceTable(m_nPanelType, table, rest);
        break;
      }
      ShowPanel(nullptr, nullptr, m_nPanelType);
      break;
  }
  return 1;
}

// ---- requests

void CCutRBottom::RefreshRequests() {
  if (IsFrozenHost()) return;
  // Asking with PANEL_QUOTE_ONLY makes MakeRequests add the quote table's request in front of the
  // panel's own, so one call refreshes both.
  SendPaneRequests(this, PANEL_QUOTE_ONLY);
}

void SendPaneRequests(CCutBase* pane, int kind) {
  // The panel asks beside the chart's pass, under its serial: a serial of its own would make the
  // chart's answers still on their way stale, and the chart would drop them.
  const int serial = (BYTE)NextRequestSerial(0);
  CPtrArray packets;
  CShortArray lengths;
  SHORT length = 0;
  const CodeInfo* none = nullptr;
  if (BYTE* packet = pane->MakeRequests(none, serial, &length, kind, 0, &packets, &lengths)) {
    // A packet without a length would be an empty entry in the batch, so it is freed instead of
    // sent.
    if (length > 0) {
      packets.Add(packet);
      lengths.Add(length);
    } else {
      delete[] packet;
    }
  }
  if (packets.GetSize() == 0) return;
  SendRequestBatch(serial, &packets, &lengths, nullptr, 0x801, pane);
  // The packets belong to this function once they are in the list, including those the pane added
  // by itself. Whoever adds one must therefore have made it with new[] and must not free or keep
  // it.
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
}

BYTE* CCutRBottom::MakeRequests(const CodeInfo*, int serial, SHORT* length, INT_PTR kind, INT_PTR extra,
                                CPtrArray* packets, CArray<SHORT, SHORT>* lengths) {
  if (length) *length = 0;
  // The page's own collection (kind 0) asks for the quote table's data with the kind's.
  if (kind == 0) kind = PANEL_QUOTE_ONLY;
  // With PANEL_TICKS current and kind 0, the call first runs itself as PANEL_QUOTE_ONLY to get the
  // quote table's packet, then goes on with the ticks. It goes no deeper than one level, because
  // the inner call finds a quote kind in m_nPanelType and skips this block.
  if (IsQuoteKind((int)kind) && !IsQuoteKind(m_nPanelType) && m_nPanelType != PANEL_LONG_SHORT) {
    // The quote table's own request goes into the lists first.
    const int kept = m_nPanelType;
    // The kind is swapped only for the length of the inner call and must be put back before
    // anything else reads it. The swap also lets a compact host make its quote table, which the
    // Ensure functions would refuse under the real kind.
    m_nPanelType = (int)kind;
    SHORT own = 0;
    BYTE* packet = MakeRequests(nullptr, serial, &own, 0, extra, packets, lengths);
    m_nPanelType = kept;
    // The quote packet goes into the lists, not into the return value, which is kept for the
    // panel's own packet. If it cannot be added, it is freed here; delete[] accepts the null of a
    // table with nothing to ask.
    if (packet && own > 0 && packets && lengths) {
      packets->Add(packet);
      lengths->Add(own);
    } else {
      delete[] packet;
    }
  }
  // The inner call chose its tables under another kind, so the choice is made again for the real
  // one.
  ChooseTablesForStock();
  if (m_nPanelType == PANEL_LADDER)
    return m_pLadder ? m_pLadder->MakeRequests(nullptr, serial, length, 0, extra, packets, lengths) : nullptr;
  if (IsCostKind(m_nPanelType)) {
    CCutRCostPane* cost = m_pCost[m_nPanelType == PANEL_COST ? 0 : 1];
    return cost ? cost->MakeRequests(nullptr, serial, length, 0, extra, packets, lengths) : nullptr;
  }
  // A trend page puts its requests into the lists itself.
  if (CCutStockTrend* page = KindTrend(m_nPanelType)) {
    // The null in place of the length matches the null returned below: the caller gets no packet
    // of its own to add, since the page has already filled the lists.
    if (packets && lengths) page->MakeRequests(nullptr, serial, nullptr, 0, extra, packets, lengths);
    return nullptr;
  }
  // The long/short figures are the quote table's data.
  if (m_nPanelType == PANEL_LONG_SHORT)
    return m_pQuoteTable ? m_pQuoteTable->MakeRequests(nullptr, serial, length, 0, extra, packets, lengths) : nullptr;
  if (CDrawRTable* table = KindTable(m_nPanelType, FALSE))
    return table->MakeRequests(nullptr, serial, length, 0, extra, packets, lengths);
  if (IsQuoteKind(m_nPanelType)) {
    if (!m_pQuoteTable) return nullptr;
    BYTE* packet = m_pQuoteTable->MakeRequests(nullptr, serial, length, 0, extra, packets, lengths);
    return packet;
  }
  if (m_nPanelType == PANEL_CHART_VALUES && m_pHost) {
    // The view's grid pane of the kind builds the requests.
    int own = serial;
    PaneRequestRecord record;
    record.command = m_nPanelType;
    record.serial = &own;
    record.length = length;
    record.stock = m_pStock;
    record.packets = packets;
    record.lengths = lengths;
    record.extra = extra;
    return m_pHost->BuildPaneRequests(&record);
  }
  // From here on only tick kinds are left. The stock is taken from the detail table, not from the
  // pane, so the request names the stock whose list will receive the answer.
  if (!IsTickKind(m_nPanelType) || !m_pDetailTable) return nullptr;
  CStockInfo* stock = m_pDetailTable->GetStock();
  if (!stock) return nullptr;
  if (m_pDetailTable->ListsRelated())
    return m_pDetailTable->MakeRequests(nullptr, serial, length, 0, extra, packets, lengths);
  const DWORD requester = GetRequesterId(m_pDetailTable);
  // A host in mode 2 shows a past day, so its ticks are asked for by date and not as the newest
  // ones.
  if (m_pHost && m_pHost->IsMode(2))
    return NewHistoryTickRequest(serial, m_pDetailTable, stock->m_code, ShownDayDate(), length);
  // The braces clear the whole structure, so fields that are not set below go out as zero.
  TickDetailRequest request{};
  request.head.wType = ANSWER_TICKS;
  request.head.bySerial = (BYTE)serial;
  request.head.dwRequester = requester;
  request.head.code = stock->m_code;
  request.nCount = 2;
  request.code = stock->m_code;
  request.nTickCount = (SHORT)m_pDetailTable->TicksToAsk();
  // For category 0x2000 a second packet with the same head but the type ANSWER_PUSH_TICKS is added
  // to the lists. It needs both lists, as the return value can carry only the tick request.
  if (MarketCategory(stock->m_code.wMarketType) == 0x2000 && packets && lengths) {
    PanelQuoteRequest push{};
    push.head = request.head;
    push.head.wType = ANSWER_PUSH_TICKS;
    push.nCount = 1;
    push.code = stock->m_code;
    packets->Add(NewPacket(push));
    lengths->Add((SHORT)sizeof push);
  }
  if (length) *length = (SHORT)sizeof request;
  return NewPacket(request);
}

int CCutRBottom::ShownDayDate() const {
  // The date is 0 when there is no host, or when neither the host nor its linked host has a trend
  // page as its current pane.
  if (!m_pHost) return 0;
  // The host's own intraday page, or the one of the view it stands beside (the history window).
  auto* page = dynamic_cast<CCutStockTrend*>(m_pHost->GetCurrentPane());
  if (CQvViewObj* linked = page ? nullptr : m_pHost->GetLinkedHost())
    page = dynamic_cast<CCutStockTrend*>(linked->GetCurrentPane());
  return page ? page->GetCurrentDay().head.Date : 0;
}

int CCutRBottom::OnCommData(CommNotice* notice, CWnd* view) {
  // Hidden tables get the answer too, so they are up to date when their kind comes back. The
  // return value is 0 whatever the tables did with it.
  for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it) (*it)->OnCommData(notice, view);
  return 0;
}

// ---- input

int CCutRBottom::OnMouseWheel(UINT flags, SHORT delta, int x, int y) {
  // The wheel goes to the panel shown under the quote table, wherever the pointer stands; the
  // quote table itself does not scroll.
  if (IsTickKind(m_nPanelType)) return m_pDetailTable ? m_pDetailTable->OnMouseWheel(flags, delta, x, y) : 0;
  if (m_nPanelType == PANEL_LADDER) return m_pLadder ? m_pLadder->OnMouseWheel(flags, delta, x, y) : 0;
  CDrawRTable* table = KindTable(m_nPanelType, FALSE);
  return table ? table->OnMouseWheel(flags, delta, x, y) : 0;
}

int CCutRBottom::OnLButtonDown(UINT flags, int x, int y, CWnd* window) {
  // The first part that takes the click ends the search, and the title strip is asked before the
  // others. The strip and the Hong Kong tables get the panel kind in place of the mouse flags,
  // because what a click means there depends on the kind.
  if (m_pTitleTable && m_pTitleTable->OnLButtonDown((UINT)m_nPanelType, x, y, window)) return 1;
  if (m_nPanelType >= PANEL_HK_TEXT_QUOTE && m_nPanelType <= PANEL_HK_STATIC)
    if (CDrawRTable* table = KindTable(m_nPanelType, FALSE); table && table->OnLButtonDown((UINT)m_nPanelType, x, y, window) > 0)
      return 1;
  if (m_pQuoteTable && m_pQuoteTable->OnLButtonDown(0, x, y, window)) return 1;
  if (m_pDetailTable && m_pDetailTable->OnLButtonDown(0, x, y, window)) return 1;
  // A click on the ladder selects the level under it.
  if (m_nPanelType == PANEL_LADDER && m_pLadder && m_pLadder->OnLButtonDown(flags, x, y, window)) return 1;
  return 0;
}

int CCutRBottom::OnLButtonUp(UINT flags, int x, int y, CWnd* window) {
  // Only the four broker kinds use the release of the button.
  if (m_nPanelType < PANEL_HK_BUY_CODES || m_nPanelType > PANEL_HK_SELL_NAMES) return 0;
  CDrawRTable* table = KindTable(m_nPanelType, FALSE);
  return table ? table->OnLButtonUp((UINT)m_nPanelType, x, y, window) : 0;
}

int CCutRBottom::OnLButtonDblClk(UINT flags, int x, int y, CWnd* window) {
  if (m_nPanelType >= PANEL_HK_BUY_CODES && m_nPanelType <= PANEL_HK_SELL_NAMES)
    if (CDrawRTable* table = KindTable(m_nPanelType, FALSE))
      return table->OnLButtonDblClk((UINT)m_nPanelType, x, y, window);
  CQvBase* figure = IsTickKind(m_nPanelType) ? static_cast<CQvBase*>(m_pDetailTable)
                    : m_nPanelType == PANEL_LADDER ? static_cast<CQvBase*>(m_pLadder) : nullptr;
  if (!figure) return 0;
  RECT detail;
  figure->GetAreaRect(&detail);
  const POINT point{x, y};
  // Only a double click inside the list or the ladder counts; one on the quote table or the strip
  // is left to others by returning 0.
  if (!PtInRect(&detail, point)) return 0;
  // The detail list takes the quote table's place, or gives it back.
  m_expand.Toggle(m_nPanelType, m_pHost);
  RECT area = m_rcArea;
  // Toggling only changes the stored flag for this kind. The layout reads it and shows or hides
  // the quote table, so it must run before the redraw.
  RecalcLayout(&area, m_pHost, 0);
  if (m_pHost) m_pHost->RedrawObject(this);
  return 1;
}

int CCutRBottom::OnMouseMove(UINT flags, int x, int y, CWnd* window) {
  if (m_pQuoteTable && m_pQuoteTable->OnMouseMove(flags, x, y, window)) return 1;
  return m_pDetailTable && m_pDetailTable->OnMouseMove(flags, x, y, window) ? 1 : 0;
}

int CCutRBottom::OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj* host) {
  // The ladder and the two trend pages come from functions that make them if needed, so these
  // calls do not meet a null pointer. The other kinds take keys only if their table already
  // exists.
  if (m_nPanelType == PANEL_LADDER) return EnsurePriceLadder()->OnKeyDown(key, repeat, flags, host);
  if (m_nPanelType == PANEL_TREND) return EnsureCommodityTrend()->OnKeyDown(key, repeat, flags, host);
  if (m_nPanelType == PANEL_INDEX) return GetDetailFigure()->OnKeyDown(key, repeat, flags, host);
  if (CDrawRTable* table = KindTable(m_nPanelType, FALSE)) return table->OnKeyDown(key, repeat, flags, host);
  return IsTickKind(m_nPanelType) && m_pDetailTable ? m_pDetailTable->OnKeyDown(key, repeat, flags, host) : 0;
}

int CCutRBottom::OnKeyInput(UINT key, UINT repeat, UINT flags) { return OnKeyDown(key, repeat, flags, m_pHost); }

int CCutRBottom::OnSetCursor(UINT, int x, int y) {
  if (!m_pTitleTable || !m_pTitleTable->IsShown()) return 0;
  RECT title;
  m_pTitleTable->GetAreaRect(&title);
  // The sensitive area reaches 10 units further left than the strip itself.
  title.left -= 10;
  if (!PtInRect(&title, POINT{x, y})) return 0;
  if (HCURSOR cursor = GetPublicData()->GetCursor(kTitleCursorSlot)) ::SetCursor(cursor);
  return 1;
}

int CCutRBottom::OnPanelCommand(int command, INT_PTR) {
  // 29988 and 29989 choose one of two name languages and 29990 goes back from names to codes;
  // other commands are left alone.
  if (command < 29988 || command > 29990) return 0;
  if (command == 29988 || command == 29989) {
    const int language = command == 29988 ? 1 : 2;
    int names;
    if (m_nPanelType == PANEL_HK_BUY_CODES || m_nPanelType == PANEL_HK_BUY_NAMES) {
      names = PANEL_HK_BUY_NAMES;
    } else if (m_nPanelType == PANEL_HK_SELL_CODES || m_nPanelType == PANEL_HK_SELL_NAMES) {
      names = PANEL_HK_SELL_NAMES;
    } else {
      // Not a broker panel: the name tables that exist take the language.
      for (int kind : {PANEL_HK_BUY_NAMES, PANEL_HK_SELL_NAMES})
        if (CDrawRHKBroker* table = m_pBroker[kind - PANEL_HK_BUY_CODES]) {
          table->SetNameMode(language);
          // The pages are built again after the mode is set, since those built before hold names
          // in the other language.
          table->BuildPages();
          if (m_pHost) m_pHost->RedrawObject(table);
        }
      return 0;
    }
    CDrawRHKBroker* table = EnsureBrokerTable(names);
    table->SetNameMode(language);
    if (m_nPanelType == names) {
      // Already the names: only their language changes, no new requests.
      table->BuildPages();
      if (m_pHost) m_pHost->RedrawObject(table);
      return 0;
    }
    // The names kind must be exactly two above its codes kind: names - 2 here and codes + 2 below
    // depend on it. Copying the queue gives the other table rows to show at once, before the
    // answer to the new request arrives.
    table->CopyQueueFrom(EnsureBrokerTable(names - 2));
    m_nPanelType = names;
  } else {
    int codes;
    // Going back to codes makes sense only from a names panel, so any other kind leaves without a
    // change.
    if (m_nPanelType == PANEL_HK_BUY_NAMES) codes = PANEL_HK_BUY_CODES;
    else if (m_nPanelType == PANEL_HK_SELL_NAMES) codes = PANEL_HK_SELL_CODES;
    else return 0;
    EnsureBrokerTable(codes)->CopyQueueFrom(EnsureBrokerTable(codes + 2));
    m_nPanelType = codes;
  }
  // The kind was written directly, not through SetPanelType, so the requests, the layout and the
  // redraw have to be started here.
  RefreshRequests();
  RECT area = m_rcArea;
  RecalcLayout(&area, m_pHost, 0);
  if (m_pHost) m_pHost->RedrawObject(this);
  return 0;
}

// ---- registration

namespace {

CCutBase* CreateDefaultBottom() { return new CCutRBottom; }

CCutBase* CreateBottom(const PaneCreateArgs& args) {
  const RECT none{};
  return new CCutRBottom(&none, args.pStock, args.pHost);
}

}  // namespace

void RegisterRightBottomPane() {
  // The class gets two ways to be made: empty, with no stock or host yet, and with both taken from
  // the arguments. In the second case the area is still empty, and the first MoveTo brings the
  // real one.
  PaneClassEntry entry;
  entry.createDefault = CreateDefaultBottom;
  entry.create = CreateBottom;
  RegisterPaneClass(PANE_RIGHT_BOTTOM, entry);
}

void CCutRBottom::GetTitleAt(CString& out, int x, int y) {
  // The quote table is asked first, but not while the panel is expanded over its place. If the
  // point is not on it, the name of the current panel's object is used wherever the point lies,
  // and the pane's own name if the kind has no object here or it was never made.
  if (m_pQuoteTable && !m_expand.GetFlag(m_nPanelType, m_pHost) && m_nPanelType != PANEL_COST) {
    RECT area{};
    m_pQuoteTable->GetAreaRect(&area);
    if (::PtInRect(&area, POINT{x, y})) {
      out = m_pQuoteTable->GetDisplayName();
      return;
    }
  }
  CQvBase* object = nullptr;
  switch (m_nPanelType) {
    case PANEL_TICKS:
    case PANEL_FUTURES_TICKS: object = m_pDetailTable; break;
    case PANEL_LADDER: object = m_pLadder; break;
    case PANEL_TREND: object = m_pCommodityTrend; break;
    case PANEL_INDEX: object = m_pIndexTrend; break;
    case PANEL_COST: object = m_pCost[0]; break;
    case PANEL_COST_HOLDERS: object = m_pCost[1]; break;
    default: break;
  }
  out = object ? object->GetDisplayName() : GetDisplayName();
}
