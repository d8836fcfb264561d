/*
 * Shows one stock in the lower right pane as a title strip, a quote table and a detail list, made
 * on first use and kept in m_owned. The stock's market type decides in ChooseTablesForStock which
 * tables are current; RecalcLayout then places them and ShowPanel hides the rest. Changes of
 * stock, kind, mode or size end in RecalcLayout, which does nothing while the panel kind is -1.
 * Requests go out through SendPaneRequests, which collects packets from MakeRequests, and answers
 * come back through OnCommData to the tables. Mouse and keyboard input is handed on to the current
 * tables.
 */
#include "charts/panels/CutRBottom.h"

#include <algorithm>
#include <cstring>

#include "companions/RecvSend/CommNotice.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/RequesterIds.h"
#include "charts/panels/DrawRIndexInfo.h"
#include "charts/panels/DrawRStockDetail.h"
#include "charts/panels/DrawRStockInfo.h"
#include "charts/panels/DrawRStockTitle.h"
#include "charts/panels/PanelRecords.h"
#include "foundation/RunLog.h"
#include "market/MarketType.h"
#include "mfc/Wnd.h"

// Creation by run-time class uses the default constructor, so that one has to stay.
IMPLEMENT_DYNCREATE(CCutRBottom, CCutBase)

namespace {

// Host style bits the pane reads.
constexpr int HOST_FROZEN = 0x2;
// This bit is asked of three objects: the host, the pane itself and the detail list. On the host
// it stretches the quote table to the bottom, on the detail list it hides the quote table.
constexpr int HOST_ALL_EXPANDED = 0x800000;
constexpr int HOST_EMBEDDED = 0x1000000;
// Stops SetPanelMode from changing anything.
constexpr int HOST_FIXED_PANEL = 0x2000000;

// Needs category 0x1000, a non-zero digit under 0x0F00 and kind 0 or 0xE. A bare 0x1000 therefore
// fails, as its second digit is zero.
BOOL IsIndexMarket(WORD type) {
  return MarketCategory(type) == 0x1000 && (type & 0x0F00) && (MarketKind(type) == 0 || MarketKind(type) == 0xE);
}

// For these kinds MakeRequests returns the quote table's packet as its own. The list is wider than
// IsKindBuilt, so being named here does not mean SetPanelType accepts the kind.
BOOL IsQuoteKind(int kind) {
  switch (kind) {
    case PANEL_QUOTE_ONLY: case 40012: case 40021: case PANEL_FUTURES_QUOTE: case PANEL_QUOTE_8000:
    case PANEL_HOST_QUOTE: case PANEL_ETF:
      return TRUE;
    default:
      return FALSE;
  }
}

// Wheel, keys and double clicks reach the detail list only for these kinds.
BOOL IsTickKind(int kind) { return kind == PANEL_TICKS || kind == PANEL_TICKS_ALONE || kind == PANEL_FUTURES_TICKS; }

}  // namespace

CCutRBottom::CCutRBottom() {
  SetDisplayName("[个股-右小图基本信息]");
  CStockInfo none;
  // The base version is named on purpose: this class's SetStock would also lay out the pane, which
  // is not wanted during construction.
  CQvDrawObj::SetStock(&none);
}

// A missing stock is logged and replaced by a blank record, so the pane is still built.
CCutRBottom::CCutRBottom(const RECT* area, const CStockInfo* stock, CQvViewObj* host) : CCutBase(area, host) {
  SetDisplayName("[个股-右小图基本信息]");
  CStockInfo copy;
  if (stock)
    copy = *stock;
  else
    WriteRunLog(FormatErrorReport("DrawBaseLib", ".\\CutRBottom.cpp", 230, "出错了"));
  CQvDrawObj::SetStock(&copy);
}

// Runs here because the base destructor can no longer reach this class's members or its
// DeleteContents.
CCutRBottom::~CCutRBottom() { CCutRBottom::DeleteContents(); }

void CCutRBottom::DeleteContents() {
  // The pane owns its tables; the figure list only names them.
  for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it) {
    // The host forgets the table before it is deleted, or its pane list would keep a dangling
    // pointer.
    if (m_pHost) m_pHost->RemovePane(*it);
    delete *it;
  }
  m_owned.clear();
  m_figures.RemoveAll();
  m_children.RemoveAll();
  // The Ensure functions take a non-null pointer as a finished table, so these must be cleared for
  // tables to be made anew. m_pQuoteTable and m_pDetailTable are second names for tables already
  // deleted above.
  m_pTitle = nullptr;
  m_pStockQuote[0] = m_pStockQuote[1] = m_pStockQuote[2] = nullptr;
  m_pIndexQuote = nullptr;
  m_pQuoteTable = nullptr;
  m_pTick[0] = m_pTick[1] = nullptr;
  m_pFuturesTick = m_pTick8000 = m_pDetailTable = nullptr;
  CCutBase::DeleteContents();
}

BOOL CCutRBottom::IsKindBuilt(int kind) {
  switch (kind) {
    case PANEL_QUOTE_ONLY: case PANEL_TICKS: case PANEL_TICKS_ALONE: case PANEL_FUTURES_TICKS: case PANEL_ETF:
    case PANEL_TITLE:
      return TRUE;
    default:
      return FALSE;
  }
}

// ---- host tests

int CCutRBottom::HostStyle(int mask) const { return m_pHost ? m_pHost->TestStyle(mask) : 0; }
BOOL CCutRBottom::IsCompactHost() const { return HostStyle(HOST_EMBEDDED | HOST_FROZEN) != 0; }
// Tests the same two bits as IsCompactHost; a change to one meaning has to consider the other.
BOOL CCutRBottom::IsFrozenHost() const { return HostStyle(HOST_FROZEN | HOST_EMBEDDED) != 0; }

// ---- tables made on first use

void CCutRBottom::Adopt(CDrawRTable* table) {
  m_figures.Add(table);
  table->SetOwner(this);
  if (CStockInfo* stock = TableStock()) table->SetStocks(stock, 1, m_pHost);
  m_owned.push_back(table);
  if (m_pHost) m_pHost->AddPane(table);
}

CDrawRStockTitle* CCutRBottom::EnsureTitleTable() {
  if (m_pTitle) return m_pTitle;
  const RECT none{};
  m_pTitle = new CDrawRStockTitle(&none);
  m_pTitle->SetHostOnly(m_pHost);
  m_pTitle->Setup(m_pHost);
  Adopt(m_pTitle);
  return m_pTitle;
}

// The variant runs from 1 to 3 and picks slot variant - 1; the reference lets the new table be
// stored straight into that slot.
CDrawRStockInfo* CCutRBottom::EnsureStockQuoteTable(int variant) {
  CDrawRStockInfo*& table = m_pStockQuote[variant - 1];
  if (table) return table;
  // A compact host gets a quote table only for PANEL_QUOTE_ONLY, or the stock variant for the four
  // kinds listed. With PANEL_TICKS a bond there yields null, and callers must cope with that. A
  // table already made is returned before this test.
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
  if (IsCompactHost() && m_nPanelType != PANEL_TICKS_ALONE && m_nPanelType != PANEL_FUTURES_TICKS) return nullptr;
  // No stock counts as category 0, so no list is made then. Only 0x1000 and 0x2000 use this one.
  const WORD category = m_pStock ? MarketCategory(m_pStock->m_code.wMarketType) : 0;
  if (category != 0x1000 && category != 0x2000) return nullptr;
  const RECT none{};
  m_pTick[0] = new CDrawRStockDetail(&none);
  m_pTick[0]->SetHostOnly(m_pHost);
  m_pTick[0]->SetupColumns(m_pHost, TICKS_PLAIN);
  Adopt(m_pTick[0]);
  return m_pTick[0];
}

// Kept in a slot of its own because its columns are TICKS_COUNT. ChooseTablesForStock takes it for
// market 0x1200.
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
  // Market 0x5100 and category 0x5000 other than 0x5900 use the TICKS_CHANGE columns. So market
  // 0x5200 gets them, while 0x5900 and category 0x4000 use the five widths.
  const BOOL threeColumns = MarketOfType(type) == 0x5100 || (MarketCategory(type) == 0x5000 && MarketOfType(type) != 0x5900);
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
  // One list serves both column sets, so they are set on each call and not only on creation;
  // otherwise the previous stock's columns would remain.
  if (threeColumns)
    futures->SetColumnRatios(m_pHost, TICKS_CHANGE, nullptr, 0);
  else
    futures->SetColumnRatios(m_pHost, TICKS_FUTURES, kWidths, 5);
  return futures;
}

// Points m_pQuoteTable and m_pDetailTable at the tables for the stock's market, making them if
// needed. The Ensure functions read m_nPanelType, so the kind must be set before this runs.
// Without a stock, or for a category not listed, both pointers keep their former values.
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
      // The futures quote tables come with the futures markets.
      m_pQuoteTable = nullptr;
      m_pDetailTable = EnsureFuturesTickTable();
      break;
    case 0x8000:
      m_pQuoteTable = nullptr;
      m_pDetailTable = EnsureTickTable8000();
      break;
    case 0x2000:
      m_pQuoteTable = nullptr;
      m_pDetailTable = EnsureTickTable();
      break;
    case 0x1000:
      if (MarketKind(m) == 3)
        m_pQuoteTable = EnsureStockQuoteTable(QUOTE_BOND);
      else if (MarketKind(m) == 4 || MarketKind(m) == 8)
        m_pQuoteTable = EnsureStockQuoteTable(QUOTE_FUND);
      else if (IsIndexMarket(m))
        m_pQuoteTable = EnsureIndexQuoteTable();
      else
        m_pQuoteTable = EnsureStockQuoteTable(QUOTE_STOCK);
      // The detail list may still carry TICKS_RELATED from an index shown before. For an ordinary
      // stock it is put back to the columns of its slot; if it already has ordinary columns they
      // are left alone.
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

// After a change from, say, a bond to an index, the bond table still exists and may still be
// visible; it is hidden before the new one is placed.
void CCutRBottom::HideOtherQuoteTables() {
  CDrawRTable* quotes[] = {m_pStockQuote[0], m_pStockQuote[1], m_pStockQuote[2], m_pIndexQuote};
  for (CDrawRTable* table : quotes)
    if (table && table != m_pQuoteTable) table->SetShown(0, m_pHost);
}

// Sets visibility for every owned table: the two passed in are shown, the rest hidden, except the
// title strip, which stays on a host that is not compact. A null argument matches nothing.
void CCutRBottom::ShowPanel(CQvBase* quote, CQvBase* figure, int) {
  for (CQvBase* object : m_owned) {
    const BOOL shown = object == figure || object == quote ||
                       (m_pHost && !IsCompactHost() && object == static_cast<CQvBase*>(m_pTitle));
    object->SetShown(shown ? 1 : 0, m_pHost);
  }
}

// ---- kind, mode, stock

int CCutRBottom::SetPanelType(int kind) {
  // A kind the pane cannot show leaves the shown one in place.
  if (kind == m_nPanelType || !IsKindBuilt(kind)) return 0;
  // Set before tables are chosen, because their creation depends on the kind.
  m_nPanelType = kind;
  switch (kind) {
    case PANEL_TICKS:
    case PANEL_TICKS_ALONE:
      ChooseTablesForStock();
      RefreshRequests();
      break;
    case PANEL_FUTURES_TICKS:
      // Only makes the list. RecalcLayout below makes it current, provided the stock's market
      // calls for it.
      EnsureFuturesTickTable();
      RefreshRequests();
      break;
    case PANEL_QUOTE_ONLY:
      RefreshRequests();
      break;
    default:
      break;
  }
  RECT area = m_rcArea;
  RecalcLayout(&area, m_pHost, 0);
  return 0;
}

void CCutRBottom::SetPanelMode(int mode) {
  if (IsFrozenHost() || HostStyle(HOST_FIXED_PANEL)) return;
  m_nPanelMode = mode;
  // A pane with no kind yet takes its first one from the mode. Later, mode 4 keeps the kind
  // already shown: a pane on PANEL_TICKS stays there and is merely refreshed.
  if (m_nPanelType == -1) {
    if (mode == 3 || mode == 15) m_nPanelType = PANEL_TICKS;
    // The trend panel comes with the small trend page; until then the quote table stands alone.
    if (mode == 4) m_nPanelType = PANEL_QUOTE_ONLY;
  }
  // Asks the pane's own style, not the host's. The mode is stored by now, but a matching pane gets
  // no requests or layout from it.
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
    RefreshRequests();
    RECT area = m_rcArea;
    RecalcLayout(&area, m_pHost, 0);
  }
}

int CCutRBottom::ForwardCommand(INT_PTR) { return 0; }

void CCutRBottom::SetStock(CStockInfo* record) {
  if (!record) return;
  // A byte-for-byte equal record is skipped, which spares two layouts, unless the host has the
  // expanded style.
  if (m_pStock && !(m_pHost && m_pHost->TestPaneStyle(HOST_ALL_EXPANDED)) && memcmp(m_pStock, record, sizeof *record) == 0)
    return;
  CQvDrawObj::SetStock(record);
  RECT area = m_rcArea;
  // The first layout chooses the tables for the new market, so that the stock below goes to the
  // right ones. The second places them again, because their heights are read during layout and may
  // differ once they hold the stock.
  RecalcLayout(&area, m_pHost, 0);
  CStockInfo* stock = TableStock();
  if (!stock) return;
  for (CDrawRTable* table : {m_pQuoteTable, static_cast<CDrawRTable*>(m_pDetailTable)})
    if (table) table->SetStocks(stock, 1, m_pHost);
  if (m_pHost && !IsCompactHost()) EnsureTitleTable()->SetStocks(stock, 1, m_pHost);
  RecalcLayout(&area, m_pHost, 0);
}

int CCutRBottom::OnStockChange(CStockInfo* stock) {
  SetStock(stock);
  // Follows SetStock so that the packets carry the new stock's code.
  RefreshRequests();
  return 1;
}

void CCutRBottom::SetHost(CQvViewObj* host) {
  CCutBase::SetHost(host);
  for (CQvBase* object : m_owned) object->SetHost(host);
}

int CCutRBottom::AttachToHost(CQvViewObj* host, int addSelf) {
  const int attached = CCutBase::AttachToHost(host, addSelf);
  // A pane without a kind has nothing to place yet.
  if (attached && m_nPanelType != -1) {
    RECT area = m_rcArea;
    RecalcLayout(&area, host, 0);
  }
  return attached;
}

// ---- layout

int CCutRBottom::MoveTo(const RECT* rect, CMoveNotifyTarget* notify) {
  // When the base class reports 0 the tables stay where they are.
  if (!CQvDrawObj::MoveTo(rect, notify)) return 0;
  return RecalcLayout(rect, m_pHost, 1);
}

int CCutRBottom::RecalcLayout(const RECT* areaIn, CQvViewObj* host, int) {
  if (m_nPanelType == -1 || !areaIn) return 0;
  if (host) m_pHost = host;
  const RECT area = *areaIn;
  ChooseTablesForStock();
  if (m_nPanelType == PANEL_TITLE) {
    // This kind gives the whole area to the strip and needs no other table.
    EnsureTitleTable()->MoveTo(&area, m_pHost);
    ShowPanel(nullptr, m_pTitle, PANEL_TITLE);
    return 1;
  }
  HideOtherQuoteTables();
  RECT title{}, rest = area, quote = area;
  if (m_pHost && !IsCompactHost()) {
    CDrawRStockTitle* strip = EnsureTitleTable();
    RECT own;
    // The strip keeps its own height and only takes the pane's width. Its rectangle is read back
    // after the move, so the quote table starts where the strip really ends.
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
    // A compact host has no title strip; the quote table may fill the area, and the rest is the
    // area less one pixel on each side.
    if (m_pQuoteTable && m_pQuoteTable->IsShown()) m_pQuoteTable->MoveTo(&quote, m_pHost);
    rest = area;
    InflateRect(&rest, -1, -1);
  }
  // A quote table taller than the pane would leave an upside-down rectangle; it is flattened to
  // zero height instead.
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
    case PANEL_TICKS_ALONE:
    case PANEL_TICKS:
    case PANEL_FUTURES_TICKS: {
      // With no detail list the quote table is shown alone, but PANEL_TICKS_ALONE leaves even that
      // hidden.
      if (!m_pDetailTable) {
        ShowPanel(m_nPanelType == PANEL_TICKS_ALONE ? nullptr : m_pQuoteTable, nullptr, m_nPanelType);
        break;
      }
      const BOOL alone = m_nPanelType == PANEL_TICKS_ALONE;
      // The list takes the quote table's room when it stands alone, is expanded by style or double
      // click, sits in a frozen host, or has no quote table beside it. With a strip ending at 20
      // its top becomes 21, or 20 when alone.
      const BOOL hidden = alone || m_pDetailTable->TestStyle(HOST_ALL_EXPANDED) ||
                          m_expand.GetFlag(m_nPanelType, m_pHost) != 0 || HostStyle(HOST_FROZEN) || !m_pQuoteTable;
      if (hidden) rest.top = title.bottom + (alone ? 0 : 1);
      rest.bottom -= 3;
      if (rest.bottom < rest.top) rest.bottom = rest.top;
      m_pDetailTable->MoveTo(&rest, m_pHost);
      // Comes after the move, when the list has its final size.
      m_pDetailTable->FollowNewest();
      ShowPanel(hidden ? nullptr : m_pQuoteTable, m_pDetailTable, m_nPanelType);
      break;
    }
    default:
      ShowPanel(nullptr, nullptr, m_nPanelType);
      break;
  }
  return 1;
}

// ---- requests

void CCutRBottom::RefreshRequests() {
  if (IsFrozenHost()) return;
  // Passing a quote kind makes MakeRequests collect the quote table's packet beside the one for
  // the kind shown.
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
  // MakeRequests may add packets to the lists and also return one. The returned packet joins the
  // lists if it has a length and is freed otherwise.
  if (BYTE* packet = pane->MakeRequests(none, serial, &length, kind, 0, &packets, &lengths)) {
    if (length > 0) {
      packets.Add(packet);
      lengths.Add(length);
    } else {
      delete[] packet;
    }
  }
  if (packets.GetSize() == 0) return;
  SendRequestBatch(serial, &packets, &lengths, nullptr, 0x801, pane);
  // The packets belong to this function and are freed once the batch call has returned.
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
}

BYTE* CCutRBottom::MakeRequests(const CodeInfo*, int serial, SHORT* length, INT_PTR kind, INT_PTR extra,
                                CPtrArray* packets, CArray<SHORT, SHORT>* lengths) {
  // Cleared first, so a null return always goes with length 0.
  if (length) *length = 0;
  // The page's own collection (kind 0) asks for the quote table's data with the kind's.
  if (kind == 0) kind = PANEL_QUOTE_ONLY;
  if (IsQuoteKind((int)kind) && !IsQuoteKind(m_nPanelType)) {
    // The quote table's own request goes into the lists first.
    const int kept = m_nPanelType;
    // The quote kind is borrowed for one nested call, which makes table choice and request follow
    // the quote path. With that kind in place the nested call does not enter this block again. The
    // kind is put back before the tables are chosen once more below.
    m_nPanelType = (int)kind;
    SHORT own = 0;
    BYTE* packet = MakeRequests(nullptr, serial, &own, 0, extra, packets, lengths);
    m_nPanelType = kept;
    if (packet && own > 0 && packets && lengths) {
      packets->Add(packet);
      lengths->Add(own);
    } else {
      // Without both lists there is nowhere to keep a second packet, so it is dropped.
      delete[] packet;
    }
  }
  ChooseTablesForStock();
  if (IsQuoteKind(m_nPanelType)) {
    if (!m_pQuoteTable) return nullptr;
    BYTE* packet = m_pQuoteTable->MakeRequests(nullptr, serial, length, 0, extra, packets, lengths);
    return packet;
  }
  if (!IsTickKind(m_nPanelType) || !m_pDetailTable) return nullptr;
  CStockInfo* stock = m_pDetailTable->GetStock();
  if (!stock) return nullptr;
  // A list of related indices needs its own kind of request and builds it itself.
  if (m_pDetailTable->ListsRelated())
    return m_pDetailTable->MakeRequests(nullptr, serial, length, 0, extra, packets, lengths);
  const DWORD requester = GetRequesterId(m_pDetailTable);
  // In this host mode ticks come from history, and the live request further down is not made.
  if (m_pHost && m_pHost->IsMode(2)) {
    HistoryTickRequest request{};
    request.head.wType = ANSWER_HISTORY_TICKS;
    request.head.bySerial = (BYTE)serial;
    request.head.dwRequester = requester;
    request.head.code = stock->m_code;
    request.nCount = 3;
    request.code = stock->m_code;
    request.nMinusOne = -1;
    if (length) *length = (SHORT)sizeof request;
    return NewPacket(request);
  }
  TickDetailRequest request{};
  request.head.wType = ANSWER_TICKS;
  request.head.bySerial = (BYTE)serial;
  request.head.dwRequester = requester;
  request.head.code = stock->m_code;
  request.nCount = 2;
  request.code = stock->m_code;
  const int rows = m_pDetailTable->GetRowsPerGroup();
  // Asks for two rows more than fit, up to 1000: 30 rows give 32 and 1200 give 1000. A list with
  // one row or none, as before its first layout, asks for 18.
  request.nTickCount = (SHORT)(rows <= 1 ? 18 : std::min(rows + 2, 1000));
  // Only one packet can be returned, so the push request goes into the lists, and is left out when
  // the caller passes none.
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

int CCutRBottom::OnCommData(CommNotice* notice, CWnd* view) {
  // Every owned table gets the notice, hidden ones included, and their results are not passed on.
  for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it) (*it)->OnCommData(notice, view);
  return 0;
}

// ---- input

int CCutRBottom::OnMouseWheel(UINT flags, SHORT delta, int x, int y) {
  return IsTickKind(m_nPanelType) && m_pDetailTable ? m_pDetailTable->OnMouseWheel(flags, delta, x, y) : 0;
}

int CCutRBottom::OnLButtonDown(UINT, int x, int y, CWnd* window) {
  // The title is offered the click first and receives the panel kind in place of the flags. The
  // first table to accept the click ends the search.
  if (m_pTitle && m_pTitle->OnLButtonDown((UINT)m_nPanelType, x, y, window)) return 1;
  if (m_pQuoteTable && m_pQuoteTable->OnLButtonDown(0, x, y, window)) return 1;
  if (m_pDetailTable && m_pDetailTable->OnLButtonDown(0, x, y, window)) return 1;
  return 0;
}

int CCutRBottom::OnLButtonDblClk(UINT, int x, int y, CWnd*) {
  if (!IsTickKind(m_nPanelType) || !m_pDetailTable) return 0;
  RECT detail;
  m_pDetailTable->GetAreaRect(&detail);
  const POINT point{x, y};
  // A double click outside the list is left to others.
  if (!PtInRect(&detail, point)) return 0;
  // The detail list takes the quote table's place, or gives it back.
  m_expand.Toggle(m_nPanelType, m_pHost);
  // RecalcLayout reads the flag just toggled and so shows or hides the quote table.
  RECT area = m_rcArea;
  RecalcLayout(&area, m_pHost, 0);
  if (m_pHost) m_pHost->RedrawObject(this);
  return 1;
}

int CCutRBottom::OnMouseMove(UINT flags, int x, int y, CWnd* window) {
  // The title strip is not offered mouse moves; the quote table comes before the list.
  if (m_pQuoteTable && m_pQuoteTable->OnMouseMove(flags, x, y, window)) return 1;
  return m_pDetailTable && m_pDetailTable->OnMouseMove(flags, x, y, window) ? 1 : 0;
}

int CCutRBottom::OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj* host) {
  return IsTickKind(m_nPanelType) && m_pDetailTable ? m_pDetailTable->OnKeyDown(key, repeat, flags, host) : 0;
}

int CCutRBottom::OnKeyInput(UINT key, UINT repeat, UINT flags) { return OnKeyDown(key, repeat, flags, m_pHost); }

// ---- registration

namespace {

CCutBase* CreateDefaultBottom() { return new CCutRBottom; }

// The pane starts with an empty rectangle and gets its place later through MoveTo. A null stock is
// handled by the constructor.
CCutBase* CreateBottom(const PaneCreateArgs& args) {
  const RECT none{};
  return new CCutRBottom(&none, args.pStock, args.pHost);
}

}  // namespace

// Has to run before a PANE_RIGHT_BOTTOM pane is requested by its class number.
void RegisterRightBottomPane() {
  PaneClassEntry entry;
  entry.createDefault = CreateDefaultBottom;
  entry.create = CreateBottom;
  RegisterPaneClass(PANE_RIGHT_BOTTOM, entry);
}
