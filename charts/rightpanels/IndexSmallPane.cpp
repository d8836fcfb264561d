/*
 * Composes index panes for the right side: a title on top, a quote table under it, and either an
 * intraday trend or a list of ticks of related indices at the bottom. The constructors store the
 * stock record first, then create the figures with empty rectangles; a later MoveTo or
 * RecalcLayout places them from top to bottom, each starting from the rectangle the previous one
 * settled in. A stock change is passed on to the figures before new requests are sent. Requests
 * for the quote table travel together with those of the lower part. Registration at the end ties
 * the pane ids to their factory functions.
 */
#include "charts/rightpanels/IndexSmallPane.h"

#include <algorithm>
#include <cstring>

#include "chartbase/MainDataObject.h"
#include "chartbase/PaneFactory.h"
#include "chartbase/PublicData.h"
#include "market/Records.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "charts/rightpanels/CutRBottom.h"
#include "charts/rightpanels/DrawRIndexInfo.h"
#include "charts/rightpanels/DrawRStockDetail.h"
#include "charts/rightpanels/DrawRStockTitle.h"
#include "charts/trend/CutStockTrend.h"
#include "globals/Messages.h"
#include "market/StockFind.h"
#include "mfc/WinThread.h"
#include "mfc/Wnd.h"

namespace {

// Host style bits: frozen, embedded.
constexpr int kFrozenHost = 0x2 | 0x1000000;
// The cursor slot of the display settings shown over a title that opens the multi-stock page.
constexpr int kHandCursorSlot = 12;
constexpr int kMultiStockCommand = 29856;

// Tests only the 0x2 bit, so an embedded host still takes double clicks, though RefreshRequests
// also looks at the embedded bit.
BOOL IsFrozen(CQvViewObj* host) { return host && host->TestStyle(0x2); }

// Hidden titles don't count. The hit area reaches 10 pixels further left than the title itself,
// and PtInRect leaves out the right and bottom edges: a title from x 100 to 200 is hit from 90 to
// 199.
BOOL OverTitle(CQvBase* title, int x, int y) {
  if (!title || !title->IsShown()) return FALSE;
  RECT area;
  title->GetAreaRect(&area);
  area.left -= 10;
  return PtInRect(&area, POINT{x, y});
}

// Returns 1 over the title even when the settings hold no cursor for the slot; the cursor is then
// left as it is.
int SetTitleCursor(CQvBase* title, int x, int y) {
  if (!OverTitle(title, x, y)) return 0;
  if (HCURSOR cursor = GetPublicData()->GetCursor(kHandCursorSlot)) ::SetCursor(cursor);
  return 1;
}

}  // namespace

// TRUE means the point was over the title, not that a page opened: without a data object or owner
// window the click is still reported as used. SendMessage returns only after the command has been
// handled.
BOOL OpenMultiStockFromTitle(CQvBase* title, CQvViewObj* host, int x, int y) {
  if (!OverTitle(title, x, y)) return FALSE;
  if (CMainDataObject* data = GetMainDataObject(host))
    if (CWnd* window = data->GetOwnerWindow()) window->SendMessage(WM_COMMAND, kMultiStockCommand, 0);
  return TRUE;
}

CIndexSmallPane::CIndexSmallPane(const RECT* area, CQvViewObj* host) : CCutBase(area, host) {
  SetDisplayName("[大盘-右小图基本信息]");
}

int CIndexSmallPane::OnStockChange(CStockInfo* stock) {
  SetStock(stock);
  RefreshRequests();
  return 1;
}

// Requests go out only after the base reports success, because RefreshRequests does nothing
// without a host.
int CIndexSmallPane::AttachToHost(CQvViewObj* host, int addSelf) {
  const int attached = CCutBase::AttachToHost(host, addSelf);
  if (attached) RefreshRequests();
  return attached;
}

void CIndexSmallPane::RefreshRequests() {
  if (!m_pHost || m_pHost->TestStyle(kFrozenHost)) return;
  SendPaneRequests(this, 0);
}

// The table hands back a packet made with new[], which has to end up with exactly one owner. With
// both lists present and a positive length it goes into them, packet and length at the same
// position; otherwise it is freed here.
void CIndexSmallPane::AddQuoteRequest(int serial, INT_PTR extra, CPtrArray* packets, CArray<SHORT, SHORT>* lengths) {
  SHORT own = 0;
  BYTE* quote = m_pQuote ? m_pQuote->MakeRequests(nullptr, serial, &own, 0, extra, packets, lengths) : nullptr;
  if (quote && own > 0 && packets && lengths) {
    packets->Add(quote);
    lengths->Add(own);
  } else {
    delete[] quote;
  }
}

// Needs m_pStock to be set already, since its record is handed to both tables at the end. The host
// is given before Setup and the stock after it, once the columns and rows are defined.
void CIndexSmallPane::CreateTitleAndQuote(CQvViewObj* host) {
  const RECT none{};
  m_pTitle = new CDrawRStockTitle(&none);
  m_pQuote = new CDrawRIndexInfo(&none);
  for (CDrawRTable* table : {(CDrawRTable*)m_pTitle, (CDrawRTable*)m_pQuote}) {
    AddFigure(table);
    table->SetHostOnly(host);
  }
  m_pTitle->Setup(host);
  m_pQuote->Setup(host);
  for (CDrawRTable* table : {(CDrawRTable*)m_pTitle, (CDrawRTable*)m_pQuote}) table->SetStocks(m_pStock, 1, host);
}

// Keeps the height the title has now and changes only its position and width. The rectangle is
// read back after the move, so the returned bottom, where the next figure starts, is the one the
// title really took.
int CIndexSmallPane::PlaceTitle(const RECT& area) {
  RECT own;
  m_pTitle->GetAreaRect(&own);
  RECT title{area.left, area.top, area.right, area.top + (own.bottom - own.top)};
  m_pTitle->MoveTo(&title, m_pHost);
  m_pTitle->GetAreaRect(&title);
  return title.bottom;
}

// ---- the index's small intraday chart

CIndexSmallPaneTrend::CIndexSmallPaneTrend(const RECT* area, const CStockInfo* stock, CQvViewObj* host)
    : CIndexSmallPane(area, host) {
  // Without a stock no figures are created; RecalcLayout and MakeRequests then return early on the
  // null pointers.
  if (!stock) return;
  CStockInfo copy = *stock;
  CQvDrawObj::SetStock(&copy);
  CreateTitleAndQuote(host);
  // Embedded and compact, as the small trends of the stock panels.
  m_pTrendPage = new CCutStockTrend(host, m_pStock, 0x4004000);
  m_pTrendPage->SetDisplayName("[大盘-右小图势]");
  AddFigure(m_pTrendPage);
  SetState(24);
}

// The qualified call runs this class's cleanup while its members still exist; from the base
// destructor a virtual call would no longer reach it.
CIndexSmallPaneTrend::~CIndexSmallPaneTrend() { CIndexSmallPaneTrend::DeleteContents(); }

void CIndexSmallPaneTrend::DeleteContents() {
  CCutBase::DeleteContents();
  // The base deleted the figures; the destructor runs this again.
  m_pTitle = nullptr;
  // Cleared pointers also make SetStock, RecalcLayout and MakeRequests skip the figures that are
  // gone.
  m_pQuote = nullptr;
  m_pTrendPage = nullptr;
}

// Compares the whole record byte by byte, so the same code with any other changed field still
// counts as a new stock. The figures get the pane's stored record, not the caller's pointer.
void CIndexSmallPaneTrend::SetStock(CStockInfo* stock) {
  if (!stock || (m_pStock && memcmp(m_pStock, stock, sizeof *stock) == 0)) return;
  CQvDrawObj::SetStock(stock);
  if (m_pTitle) m_pTitle->SetStocks(m_pStock, 1, m_pHost);
  if (m_pQuote) m_pQuote->SetStocks(m_pStock, 1, m_pHost);
  if (m_pTrendPage) m_pTrendPage->SetStockRecord(m_pStock);
}

int CIndexSmallPaneTrend::MoveTo(const RECT* rect, CMoveNotifyTarget* notify) {
  if (!CQvDrawObj::MoveTo(rect, notify)) return 0;
  return RecalcLayout(rect, m_pHost, 0);
}

// With keep 0 the quote table starts from half the height under the title; with keep set it
// retains its former share. Either result is then limited to the height its rows need, and the
// trend takes the rest.
int CIndexSmallPaneTrend::RecalcLayout(const RECT* areaIn, CQvViewObj* host, int keep) {
  if (!areaIn || !m_pTitle) return 0;
  if (host) m_pHost = host;
  const RECT r = *areaIn;
  const int t = PlaceTitle(r);
  m_pTitle->SetShown(1, m_pHost);
  if (!m_pTrendPage) return 1;
  // The quote table is only hidden, and the trend gets the whole height under the title, less 3
  // pixels at the bottom.
  if (m_bTrendAlone) {
    RECT page{r.left, t, r.right, std::max(t, (int)r.bottom - 3)};
    m_pQuote->SetShown(0, m_pHost);
    m_pTrendPage->RecalcLayout(&page, m_pHost, 0);
    m_pTrendPage->SetShown(1, m_pHost);
    return 1;
  }
  RECT quote, page;
  m_pQuote->GetAreaRect(&quote);
  m_pTrendPage->GetAreaRect(&page);
  int q = (r.bottom - t) / 2;
  if (keep && !IsRectEmpty(&quote)) {
    // The quote table keeps its share of the height the two had.
    RECT both;
    // The union includes the 10-pixel gap. A quote from 30 to 130 and a trend from 140 to 427 span
    // 397; with 800 pixels now under the title the quote gets 100 * 800 / 397 = 201. The product
    // is formed in 64 bits so it can't overflow.
    UnionRect(&both, &quote, &page);
    const int height = both.bottom - both.top;
    if (height > 0) q = (int)((long long)(quote.bottom - quote.top) * (r.bottom - t) / height);
  }
  // No taller than its rows: rows of an equal share spread over half the pane lose their values.
  const RECT rows = m_pQuote->GetClientRect();
  if (rows.bottom > rows.top) q = std::min(q, (int)(rows.bottom - rows.top));
  // The inner max keeps the upper bound from falling below 0 when the title fills the pane;
  // std::clamp is undefined when its bounds are reversed.
  q = std::clamp(q, 0, std::max(0, (int)r.bottom - t));
  RECT table{r.left, t, r.right, t + q};
  m_pQuote->MoveTo(&table, m_pHost);
  m_pQuote->SetShown(1, m_pHost);
  m_pQuote->GetAreaRect(&table);
  // Starts from the bottom the table really took. The max gives an empty rectangle instead of an
  // inverted one when too little height is left.
  RECT below{r.left, table.bottom + 10, r.right, std::max((int)table.bottom + 10, (int)r.bottom - 3)};
  m_pTrendPage->RecalcLayout(&below, m_pHost, 0);
  m_pTrendPage->SetShown(1, m_pHost);
  return 1;
}

// Packets leave only through the two lists, so the result is null and the length 0. If either list
// is missing, the quote's packet is freed and the trend isn't asked.
BYTE* CIndexSmallPaneTrend::MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR kind, INT_PTR extra,
                                         CPtrArray* packets, CArray<SHORT, SHORT>* lengths) {
  if (length) *length = 0;
  if (!m_pTrendPage) return nullptr;
  // The index's quote goes with the trend's requests.
  AddQuoteRequest(serial, extra, packets, lengths);
  // The trend page puts its requests into the lists itself.
  if (packets && lengths) m_pTrendPage->MakeRequests(code, serial, nullptr, kind, extra, packets, lengths);
  return nullptr;
}

int CIndexSmallPaneTrend::OnLButtonDown(UINT, int x, int y, CWnd*) {
  return OpenMultiStockFromTitle(m_pTitle, m_pHost, x, y) ? 1 : 0;
}

int CIndexSmallPaneTrend::OnLButtonDblClk(UINT, int, int, CWnd*) {
  if (IsFrozen(m_pHost) || !m_pTrendPage || !TestStyle(0x4000)) return 0;
  // The trend takes the quote table's place, or gives it back.
  m_bTrendAlone = !m_bTrendAlone;
  // Laying out with keep 0 splits the height afresh when the quote table returns, whatever share
  // it had before it was hidden.
  RECT area = m_rcArea;
  RecalcLayout(&area, m_pHost, 0);
  if (m_pHost) m_pHost->RedrawObject(this);
  return 0;
}

int CIndexSmallPaneTrend::OnSetCursor(UINT, int x, int y) { return SetTitleCursor(m_pTitle, x, y); }

// ---- the list of related indices

CIndexSmallPaneDetail::CIndexSmallPaneDetail(const RECT* area, const CStockInfo* stock, CQvViewObj* host)
    : CIndexSmallPane(area, host) {
  if (!stock) return;
  CStockInfo copy = *stock;
  CQvDrawObj::SetStock(&copy);
  CreateTitleAndQuote(host);
  const RECT none{};
  m_pDetailList = new CDrawRStockDetail(&none);
  m_pDetailList->SetDisplayName("[大盘-右小图明]");
  m_pDetailList->SetHostOnly(host);
  m_pDetailList->SetupColumns(host, TICKS_RELATED);
  AddFigure(m_pDetailList);
  m_pDetailList->SetStocks(m_pStock, 1, host);
  SetState(24);
}

CIndexSmallPaneDetail::~CIndexSmallPaneDetail() = default;

// The tables get the new record first and the layout follows, because RecalcLayout reads the quote
// table's current height.
void CIndexSmallPaneDetail::SetStock(CStockInfo* stock) {
  if (!stock || (m_pStock && memcmp(m_pStock, stock, sizeof *stock) == 0)) return;
  CQvDrawObj::SetStock(stock);
  for (CDrawRTable* table : {(CDrawRTable*)m_pTitle, (CDrawRTable*)m_pQuote, (CDrawRTable*)m_pDetailList})
    if (table) table->SetStocks(m_pStock, 1, m_pHost);
  RECT area = m_rcArea;
  RecalcLayout(&area, m_pHost, 1);
}

int CIndexSmallPaneDetail::MoveTo(const RECT* rect, CMoveNotifyTarget* notify) {
  if (!CQvDrawObj::MoveTo(rect, notify)) return 0;
  return RecalcLayout(rect, m_pHost, 1);
}

// Title and quote keep their own heights and the list takes what remains, so the keep argument has
// no effect here. With the quote ending at 184 and the pane at 500, the list runs from 184 to 497.
int CIndexSmallPaneDetail::RecalcLayout(const RECT* areaIn, CQvViewObj* host, int) {
  if (!areaIn || !m_pTitle) return 0;
  if (host) m_pHost = host;
  const RECT area = *areaIn;
  const int t = PlaceTitle(area);
  RECT own;
  m_pQuote->GetAreaRect(&own);
  RECT quote{area.left, t, area.right, t + (own.bottom - own.top)};
  m_pQuote->MoveTo(&quote, m_pHost);
  m_pQuote->GetAreaRect(&quote);
  RECT list{area.left, quote.bottom, area.right, std::max(quote.bottom, area.bottom - 3)};
  m_pDetailList->MoveTo(&list, m_pHost);
  for (CDrawRTable* table : {(CDrawRTable*)m_pTitle, (CDrawRTable*)m_pQuote, (CDrawRTable*)m_pDetailList})
    table->SetShown(1, m_pHost);
  return 1;
}

// The two packets leave by different ways: the quote's goes into the lists, while the list's own
// is returned with its size in length, for the caller to take over.
BYTE* CIndexSmallPaneDetail::MakeRequests(const CodeInfo*, int serial, SHORT* length, INT_PTR, INT_PTR extra,
                                          CPtrArray* packets, CArray<SHORT, SHORT>* lengths) {
  if (length) *length = 0;
  if (!m_pDetailList) return nullptr;
  // The index's own quote goes with the list, which may not name it.
  AddQuoteRequest(serial, extra, packets, lengths);
  return m_pDetailList->MakeRequests(nullptr, serial, length, 0, extra, packets, lengths);
}

int CIndexSmallPaneDetail::OnMouseWheel(UINT flags, SHORT delta, int x, int y) {
  return m_pDetailList ? m_pDetailList->OnMouseWheel(flags, delta, x, y) : 0;
}

// A hidden list gets no keys.
int CIndexSmallPaneDetail::OnKeyInput(UINT key, UINT repeat, UINT flags) {
  return m_pDetailList && m_pDetailList->IsShown() ? m_pDetailList->OnKeyDown(key, repeat, flags, m_pHost) : 0;
}

// Looks up the stock named in the clicked row and sends it to the main window. Clicks outside the
// cells, empty names and names that match no stock return 0 before anything is sent.
int CIndexSmallPaneDetail::OnLButtonDblClk(UINT flags, int x, int y, CWnd* window) {
  if (IsFrozen(m_pHost) || !m_pDetailList) return 0;
  const int columns = m_pDetailList->GetColumns();
  const int hit = m_pDetailList->HitTestCell(x, y, m_pHost, nullptr, nullptr);
  if (columns <= 0 || hit < 0) return 0;
  // The first cell of the row holds the related index's name.
  CString text = m_pDetailList->GetCellText(hit - hit % columns);
  text.Trim();
  CWinThread* thread = AfxGetThread();
  CWnd* main = thread ? thread->m_pMainWnd : nullptr;
  if (text.IsEmpty() || !main) return 0;
  CStockInfo* stock = FindStock(text, 0, FIND_CODE | FIND_NAME, FALSE);
  if (!stock) return 0;
  // Sent with a scope of its own: nothing shared is left for a later click to overwrite.
  StockScope scope;
  scope.Clear();
  scope.SetCode(&stock->m_code);
  // The scope lives on this stack frame, so the message must be sent, not posted: a posted one
  // would be handled after the scope is gone.
  main->SendMessage(g_nMsgCompileDragData, 0x1000, (LPARAM)&scope);
  return CCutBase::OnLButtonDblClk(flags, x, y, window);
}

int CIndexSmallPaneDetail::OnSetCursor(UINT, int x, int y) { return SetTitleCursor(m_pTitle, x, y); }

// A press on the title opens the multi-stock page, as in the trend pane; a press elsewhere returns
// 0.
int CIndexSmallPaneDetail2::OnLButtonDown(UINT, int x, int y, CWnd*) {
  return OpenMultiStockFromTitle(m_pTitle, m_pHost, x, y) ? 1 : 0;
}

namespace {

// The pane starts with an empty rectangle and gets its real place from a later move. The caller
// receives a pointer made with new.
CCutBase* CreateTrendPane(const PaneCreateArgs& args) {
  const RECT none{};
  return new CIndexSmallPaneTrend(&none, args.pStock, args.pHost);
}

CCutBase* CreateDetailPane(const PaneCreateArgs& args) {
  const RECT none{};
  return new CIndexSmallPaneDetail(&none, args.pStock, args.pHost);
}

CCutBase* CreateDetail2Pane(const PaneCreateArgs& args) {
  const RECT none{};
  return new CIndexSmallPaneDetail2(&none, args.pStock, args.pHost);
}

}  // namespace

void RegisterIndexSmallPanes() {
  PaneClassEntry trend, detail, detail2;
  trend.create = CreateTrendPane;
  detail.create = CreateDetailPane;
  detail2.create = CreateDetail2Pane;
  RegisterPaneClass(PANE_INDEX_SMALL_TREND, trend);
  RegisterPaneClass(PANE_INDEX_SMALL_DETAIL, detail);
  RegisterPaneClass(PANE_INDEX_SMALL_DETAIL2, detail2);
}

// Only a point inside the quote table gives that table's name; the rest, title and gap included,
// gives the lower part's name. A pane whose figures don't exist answers with its own name.
void CIndexSmallPane::GetTitleAt(CString& out, int x, int y) {
  CQvBase* lower = LowerPart();
  if (!m_pQuote || !lower) {
    out = GetDisplayName();
    return;
  }
  RECT area{};
  m_pQuote->GetAreaRect(&area);
  out = ::PtInRect(&area, POINT{x, y}) ? m_pQuote->GetDisplayName() : lower->GetDisplayName();
}

// Lets the shared GetTitleAt name the bottom figure without knowing which kind of pane it is in;
// null until that figure exists.
CQvBase* CIndexSmallPaneTrend::LowerPart() const { return m_pTrendPage; }

CQvBase* CIndexSmallPaneDetail::LowerPart() const { return m_pDetailList; }
