#include "charts/trend/CutSHSZIndex.h"

#include "chartbase/PaneFactory.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "market/StockFind.h"

IMPLEMENT_DYNCREATE(CCutSHSZIndex, CCutBase)

namespace {

// The reference indices of the two markets: the Shanghai composite and the Shenzhen component.
constexpr int kShanghaiCategory = 17;
constexpr int kShenzhenCategory = 27;

}  // namespace

CCutSHSZIndex::CCutSHSZIndex() { SetDisplayName("[大盘-上证深证走势]"); }

CCutSHSZIndex::CCutSHSZIndex(CQvViewObj* host) : CCutBase(nullptr, host) {
  SetDisplayName("[大盘-上证深证走势]");
  SetStyleBits(1);
  CreatePages();
}

CCutSHSZIndex::~CCutSHSZIndex() {
  for (CCutMajorIndexTrend*& page : m_pages) {
    if (page && m_pHost) page->DetachFromHost(0, 1);
    delete page;
    page = nullptr;
  }
}

void CCutSHSZIndex::CreatePages() {
  CStockInfo* shanghai = GetReferenceIndexStock(kShanghaiCategory);
  CStockInfo* shenzhen = GetReferenceIndexStock(kShenzhenCategory);
  // Without either index the page stays empty and asks nothing.
  if (!shanghai || !shenzhen) return;
  CStockInfo* stocks[2] = {shanghai, shenzhen};
  for (int i = 0; i < 2; ++i) {
    m_pages[i] = new CCutMajorIndexTrend(m_pHost, stocks[i], FALSE);
    m_pages[i]->SetOwner(this);
  }
  SetStock(shanghai);
}

int CCutSHSZIndex::RecalcLayout(const RECT* rect, CQvViewObj* host, int) {
  if (!rect) return 0;
  if (host) m_pHost = host;
  m_rcArea = *rect;
  if (!IsReady()) return 1;
  const int middle = rect->top + (rect->bottom - rect->top) / 2;
  const RECT halves[2] = {{rect->left, rect->top, rect->right, middle}, {rect->left, middle, rect->right, rect->bottom}};
  for (int i = 0; i < 2; ++i) m_pages[i]->RecalcLayout(&halves[i], m_pHost, 0);
  return 1;
}

int CCutSHSZIndex::AttachToHost(CQvViewObj* host, int addSelf) {
  if (!host) return 0;
  m_pHost = host;
  for (CCutMajorIndexTrend* page : m_pages)
    if (page) page->AttachToHost(host, 0);
  if (addSelf) host->AddPane(this);
  return 1;
}

void CCutSHSZIndex::DetachFromHost(INT_PTR value, INT_PTR removeSelf) {
  if (!m_pHost || value) return;
  for (CCutMajorIndexTrend* page : m_pages)
    if (page) page->DetachFromHost(value, 0);
  if (removeSelf) m_pHost->RemovePane(this);
}

BYTE* CCutSHSZIndex::MakeRequests(const CodeInfo*, int serial, SHORT* length, INT_PTR type, INT_PTR b,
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

void CCutSHSZIndex::OnDelayTimer() {
  if (!IsReady()) return;
  CPtrArray packets, codes;
  CShortArray lengths;
  const int serial = (BYTE)NextRequestSerial(1);
  MakeRequests(nullptr, serial, nullptr, 0, 0, &packets, &lengths);
  for (CCutMajorIndexTrend* page : m_pages) codes.Add(page->GetStock());
  if (packets.GetSize()) SendRequestBatch(serial, &packets, &lengths, &codes, BATCH_SEND_NOW | 1, this);
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
}

int CCutSHSZIndex::OnCommData(CommNotice* notice, CWnd* view) {
  int taken = 0;
  for (CCutMajorIndexTrend* page : m_pages)
    if (page) taken |= page->OnCommData(notice, view);
  return taken;
}

int CCutSHSZIndex::OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj* host) {
  // Both indices follow the keys: one cursor and one zoom across the page. Stock and day keys
  // mean nothing here.
  switch (key) {
    case VK_LEFT: case VK_RIGHT: case VK_HOME: case VK_END: case VK_ESCAPE: case VK_UP: case VK_DOWN: {
      if (!IsReady()) return 0;
      int taken = 0;
      for (CCutMajorIndexTrend* page : m_pages) taken |= page->OnKeyDown(key, repeat, flags, host);
      return taken;
    }
    default:
      return 0;
  }
}

CCutMajorIndexTrend* CCutSHSZIndex::PageAt(int x, int y) const {
  for (CCutMajorIndexTrend* page : m_pages) {
    if (!page) continue;
    RECT area;
    page->GetArea(&area);
    if (::PtInRect(&area, POINT{x, y})) return page;
  }
  return nullptr;
}

int CCutSHSZIndex::OnMouseMove(UINT flags, int x, int y, CWnd* window) {
  CCutMajorIndexTrend* page = PageAt(x, y);
  return page ? page->OnMouseMove(flags, x, y, window) : 0;
}

int CCutSHSZIndex::OnLButtonDown(UINT flags, int x, int y, CWnd* window) {
  CCutMajorIndexTrend* page = PageAt(x, y);
  return page ? page->OnLButtonDown(flags, x, y, window) : 0;
}

// ---- page table

namespace {

CCutBase* CreateDefaultSHSZIndex() { return new CCutSHSZIndex; }
CCutBase* CreateSHSZIndex(const PaneCreateArgs& args) { return new CCutSHSZIndex(args.pHost); }

}  // namespace

void RegisterSHSZIndexPage() {
  PaneClassEntry entry;
  entry.createDefault = CreateDefaultSHSZIndex;
  entry.create = CreateSHSZIndex;
  RegisterPaneClass(PANE_SHSZ_INDEX, entry);
}
