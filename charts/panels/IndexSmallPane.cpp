/*
 * Stacks a title strip, an index quote table and a list of related indices in one pane, and keeps
 * the three on the same stock. The constructor makes them only when it is given a stock, so later
 * methods have to allow for missing tables. A stock change passes the record to the three tables,
 * lays them out again from top to bottom and then sends the quote's and the list's requests as one
 * batch.
 */
#include "charts/panels/IndexSmallPane.h"

#include <algorithm>
#include <cstring>

#include "chartbase/PaneFactory.h"
#include "market/Records.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "charts/panels/CutRBottom.h"
#include "charts/panels/DrawRIndexInfo.h"
#include "charts/panels/DrawRStockDetail.h"
#include "charts/panels/DrawRStockTitle.h"

CIndexSmallPaneDetail::CIndexSmallPaneDetail(const RECT* area, const CStockInfo* stock, CQvViewObj* host)
    : CCutBase(area, host) {
  SetDisplayName("[大盘-右小图基本信息]");
  if (!stock) return;
  // CQvDrawObj::SetStock takes a pointer to a non-const record, so the const argument goes in
  // through a local copy.
  CStockInfo copy = *stock;
  CQvDrawObj::SetStock(&copy);
  const RECT none{};
  m_pTitle = new CDrawRStockTitle(&none);
  m_pTitle->SetHostOnly(host);
  m_pTitle->Setup(host);
  m_pQuote = new CDrawRIndexInfo(&none);
  m_pQuote->SetHostOnly(host);
  m_pQuote->Setup(host);
  m_pList = new CDrawRStockDetail(&none);
  m_pList->SetDisplayName("[大盘-右小图明]");
  m_pList->SetHostOnly(host);
  m_pList->SetupColumns(host, TICKS_RELATED);
  for (CDrawRTable* table : {(CDrawRTable*)m_pTitle, (CDrawRTable*)m_pQuote, (CDrawRTable*)m_pList}) {
    AddFigure(table);
    table->SetStocks(m_pStock, 1, host);
  }
  SetState(24);
}

CIndexSmallPaneDetail::~CIndexSmallPaneDetail() = default;

void CIndexSmallPaneDetail::SetStock(CStockInfo* stock) {
  // A record that is equal byte for byte changes nothing here, which saves the layout.
  // OnStockChange still asks for the data again in that case.
  if (!stock || (m_pStock && memcmp(m_pStock, stock, sizeof *stock) == 0)) return;
  CQvDrawObj::SetStock(stock);
  for (CDrawRTable* table : {(CDrawRTable*)m_pTitle, (CDrawRTable*)m_pQuote, (CDrawRTable*)m_pList})
    if (table) table->SetStocks(m_pStock, 1, m_pHost);
  RECT area = m_rcArea;
  RecalcLayout(&area, m_pHost, 1);
}

int CIndexSmallPaneDetail::OnStockChange(CStockInfo* stock) {
  SetStock(stock);
  RefreshRequests();
  return 1;
}

int CIndexSmallPaneDetail::AttachToHost(CQvViewObj* host, int addSelf) {
  const int attached = CCutBase::AttachToHost(host, addSelf);
  if (attached) RefreshRequests();
  return attached;
}

void CIndexSmallPaneDetail::RefreshRequests() {
  if (!m_pHost || m_pHost->TestStyle(0x2 | 0x1000000)) return;
  SendPaneRequests(this, 0);
}

int CIndexSmallPaneDetail::MoveTo(const RECT* rect, CMoveNotifyTarget* notify) {
  if (!CQvDrawObj::MoveTo(rect, notify)) return 0;
  return RecalcLayout(rect, m_pHost, 1);
}

int CIndexSmallPaneDetail::RecalcLayout(const RECT* areaIn, CQvViewObj* host, int) {
  if (!areaIn || !m_pTitle) return 0;
  if (host) m_pHost = host;
  const RECT area = *areaIn;
  RECT own;
  m_pTitle->GetAreaRect(&own);
  // The title and the quote table keep their own heights and take only the pane's width. Each
  // rectangle is read back after MoveTo, so the next part starts where the table really ended:
  // with the pane's top at 100 and a strip 20 high, the quote table starts at 120.
  RECT title{area.left, area.top, area.right, area.top + (own.bottom - own.top)};
  m_pTitle->MoveTo(&title, m_pHost);
  m_pTitle->GetAreaRect(&title);
  m_pQuote->GetAreaRect(&own);
  RECT quote{area.left, title.bottom, area.right, title.bottom + (own.bottom - own.top)};
  m_pQuote->MoveTo(&quote, m_pHost);
  m_pQuote->GetAreaRect(&quote);
  // The list gets what is left, less 3 at the bottom. If the quote table ends at 300 and the pane
  // at 302, max(300, 299) gives an empty list instead of one turned upside down.
  RECT list{area.left, quote.bottom, area.right, std::max(quote.bottom, area.bottom - 3)};
  m_pList->MoveTo(&list, m_pHost);
  for (CDrawRTable* table : {(CDrawRTable*)m_pTitle, (CDrawRTable*)m_pQuote, (CDrawRTable*)m_pList})
    table->SetShown(1, m_pHost);
  return 1;
}

BYTE* CIndexSmallPaneDetail::MakeRequests(const CodeInfo*, int serial, SHORT* length, INT_PTR, INT_PTR extra,
                                          CPtrArray* packets, CArray<SHORT, SHORT>* lengths) {
  if (length) *length = 0;
  if (!m_pList) return nullptr;
  // The index's own quote goes with the list, which may not name it.
  SHORT own = 0;
  // The quote's packet joins the batch only if it has a length and both lists are there; otherwise
  // it is freed here, as no one else holds the pointer. The list's packet is returned, and the
  // caller takes it over.
  if (BYTE* quote = m_pQuote->MakeRequests(nullptr, serial, &own, 0, extra, packets, lengths)) {
    if (own > 0 && packets && lengths) {
      packets->Add(quote);
      lengths->Add(own);
    } else {
      delete[] quote;
    }
  }
  return m_pList->MakeRequests(nullptr, serial, length, 0, extra, packets, lengths);
}

int CIndexSmallPaneDetail::OnMouseWheel(UINT flags, SHORT delta, int x, int y) {
  return m_pList ? m_pList->OnMouseWheel(flags, delta, x, y) : 0;
}

int CIndexSmallPaneDetail::OnKeyInput(UINT key, UINT repeat, UINT flags) {
  return m_pList && m_pList->IsShown() ? m_pList->OnKeyDown(key, repeat, flags, m_pHost) : 0;
}

namespace {

CCutBase* CreateIndexPane(const PaneCreateArgs& args) {
  const RECT none{};
  return new CIndexSmallPaneDetail(&none, args.pStock, args.pHost);
}

}  // namespace

void RegisterIndexSmallPanes() {
  PaneClassEntry entry;
  entry.create = CreateIndexPane;
  // The small intraday chart of an index waits for its own pane: its mode shows the related list too.
  RegisterPaneClass(PANE_INDEX_SMALL_TREND, entry);
  RegisterPaneClass(PANE_INDEX_SMALL_DETAIL, entry);
}
