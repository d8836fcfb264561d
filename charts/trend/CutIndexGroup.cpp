/*
 * Runs several index pages as one chart page. Requests, answers and keys go to each page in turn,
 * while mouse moves and clicks go only to the page under the cursor. The group alone is added to
 * the host as a pane: the pages are attached and detached with their own add and remove flags at
 * 0.
 */
#include "charts/trend/CutIndexGroup.h"

#include "chartbase/MainDataObject.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"

IMPLEMENT_DYNAMIC(CCutIndexGroup, CCutBase)

CCutIndexGroup::CCutIndexGroup(CQvViewObj* host) : CCutBase(nullptr, host) { SetStyleBits(1); }

// Each page leaves the host before it is deleted, so the host keeps no pointer to a dead pane.
CCutIndexGroup::~CCutIndexGroup() {
  for (CCutMajorIndexTrend*& page : m_pages) {
    if (page && m_pHost) page->DetachFromHost(0, 1);
    delete page;
    page = nullptr;
  }
}

void CCutIndexGroup::AddIndexPage(CCutMajorIndexTrend* page) {
  if (!page) return;
  page->SetOwner(this);
  m_pages.push_back(page);
  if (m_pages.size() == 1) SetStock(page->GetStock());
}

int CCutIndexGroup::AttachToHost(CQvViewObj* host, int addSelf) {
  if (!host) return 0;
  m_pHost = host;
  for (CCutMajorIndexTrend* page : m_pages) page->AttachToHost(host, 0);
  if (addSelf) host->AddPane(this);
  return 1;
}

// A nonzero value leaves everything attached. m_pHost is kept after detaching, so the destructor
// can still reach the host.
void CCutIndexGroup::DetachFromHost(INT_PTR value, INT_PTR removeSelf) {
  if (!m_pHost || value) return;
  for (CCutMajorIndexTrend* page : m_pages) page->DetachFromHost(value, 0);
  if (removeSelf) m_pHost->RemovePane(this);
}

// The result is always null: the requests go into packets and lengths, and without both lists
// nothing is made. Each page's own length is thrown away.
BYTE* CCutIndexGroup::MakeRequests(const CodeInfo*, int serial, SHORT* length, INT_PTR type, INT_PTR b,
                                   CPtrArray* packets, CArray<SHORT, SHORT>* lengths) {
  if (length) *length = 0;
  // One index trend request for each index, each answered to its own page.
  if (!IsReady() || !packets || !lengths) return nullptr;
  for (CCutMajorIndexTrend* page : m_pages) {
    SHORT ignored = 0;
    page->MakeRequests(nullptr, serial, &ignored, type, b, packets, lengths);
  }
  return nullptr;
}

void CCutIndexGroup::OnDelayTimer() {
  if (!IsReady()) return;
  CPtrArray packets, codes;
  CShortArray lengths;
  const int serial = (BYTE)NextRequestSerial(1);
  MakeRequests(nullptr, serial, nullptr, 0, 0, &packets, &lengths);
  for (CCutMajorIndexTrend* page : m_pages) codes.Add(page->GetStock());
  CollectPageStocks(m_pHost, codes);
  if (packets.GetSize()) SendRequestBatch(serial, &packets, &lengths, &codes, BATCH_SEND_NOW | 1, this);
  // The buffers still belong to this method after sending, so they are freed here.
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
}

int CCutIndexGroup::OnCommData(CommNotice* notice, CWnd* view) {
  int taken = 0;
  // |= calls the page even when an earlier one has taken the notice; a short-circuiting || would
  // keep a push from the later pages.
  for (CCutMajorIndexTrend* page : m_pages) taken |= page->OnCommData(notice, view);
  return taken;
}

int CCutIndexGroup::OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj* host) {
  // Every index follows the keys: one cursor and one zoom across the page. Stock and day keys
  // mean nothing here; Esc hides the cursor and still goes on to the view.
  switch (key) {
    case VK_LEFT: case VK_RIGHT: case VK_HOME: case VK_END: case VK_ESCAPE: case VK_UP: case VK_DOWN: {
      if (!IsReady()) return 0;
      int taken = 0;
      for (CCutMajorIndexTrend* page : m_pages) taken |= page->OnKeyDown(key, repeat, flags, host);
      return key == VK_ESCAPE ? 0 : taken;
    }
    default:
      return 0;
  }
}

// PtInRect leaves out the right and bottom edges, so pages that share an edge never both claim a
// point.
CCutMajorIndexTrend* CCutIndexGroup::PageAt(int x, int y) const {
  for (CCutMajorIndexTrend* page : m_pages) {
    RECT area;
    page->GetArea(&area);
    if (::PtInRect(&area, POINT{x, y})) return page;
  }
  return nullptr;
}

int CCutIndexGroup::OnMouseMove(UINT flags, int x, int y, CWnd* window) {
  CCutMajorIndexTrend* page = PageAt(x, y);
  return page ? page->OnMouseMove(flags, x, y, window) : 0;
}

int CCutIndexGroup::OnLButtonDown(UINT flags, int x, int y, CWnd* window) {
  CCutMajorIndexTrend* page = PageAt(x, y);
  return page ? page->OnLButtonDown(flags, x, y, window) : 0;
}
