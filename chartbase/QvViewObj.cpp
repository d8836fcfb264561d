/*
 * Keeps the panes of one chart view and routes stock, style, request and archive operations to
 * them. Most operations go to the current pane and fall back on the host's own item, or do
 * nothing, when there is none. A pane can be named in several places at once: the pane list, its
 * kind's field, a cache record and the extra panes. Deletion therefore first takes it out of the
 * list and fields, then empties it, then frees it. Fields marked as peer point at panes of a
 * linked host; they are used for lookup and are not deleted here.
 */
#include "chartbase/QvViewObj.h"

#include <cstring>

#include "chartbase/CutRMainManager.h"
#include "chartbase/QvDrawObj.h"
#include "chartbase/QvViewObjData.h"
#include "market/MarketType.h"
#include "market/Records.h"
#include "market/StockFind.h"
#include "mfc/Archive.h"

int IsDomesticIndexType(WORD t) { return IsIndexKind(t) ? 1 : 0; }

PaneRecord::PaneRecord(CCutBase* pane, const StockItemInfo* item, CStockInfo* stock, int owned)
    : m_pPane(pane), m_pStock(stock), m_nOwned(owned) {
  // The item is cleared first, so a null item leaves a defined value for the byte comparison in
  // FindPaneRecord.
  m_item.Clear();
  if (item) memcpy(&m_item, item, sizeof m_item);
}

StockItemInfo* PaneRecord::GetItem() {
  if (m_pStock && !IsDomesticIndexType(m_item.code.wMarketType)) m_item.code = m_pStock->m_code;
  return &m_item;
}

// A null item keeps the old one, but the stock pointer is replaced either way, even by null.
void PaneRecord::SetItem(const StockItemInfo* item, CStockInfo* stock) {
  if (item) memcpy(&m_item, item, sizeof m_item);
  m_pStock = stock;
}

CQvViewObj::CQvViewObj() {
  m_item.Clear();
  m_lastItem.Clear();
  m_pSelf = this;
  InitMembers();
}

CQvViewObj::~CQvViewObj() {
  // A virtual call made in a destructor stays in this class, so a subclass override of ResetPanes
  // does not run here.
  ResetPanes();
  m_cache.RemoveAll();
}

// Only overwrites the pointers and frees nothing, so whatever they own has to be released
// beforehand, as ResetPanes does. The item, the stock list position and the drawing tool are left
// as they were.
void CQvViewObj::InitMembers() {
  m_nStyle = 0x30;
  m_nVariant = 0;
  m_nPageKind = 0;
  m_nMode = 1;
  m_pKLine = m_pPeerKLine = m_pStockTrend = m_pPeerStockTrend = nullptr;
  m_pIndexTrend = m_pPeerIndexTrend = m_pADLBBI = m_pPeerADLBBI = nullptr;
  m_pMulIndex1 = m_pPeerMulIndex1 = m_pMulIndex2 = m_pPeerMulIndex2 = nullptr;
  m_pSHSZIndex = m_pPeerSHSZIndex = nullptr;
  m_pRightManager = nullptr;
  m_pBasicInfo = m_pStarField = m_pGann = nullptr;
  m_pPeerCache = nullptr;
  m_pPeerSharedBlock = m_pSharedBlock = nullptr;
  m_pCurrentPane = nullptr;
  m_pStockList = nullptr;
  SetRectEmpty(&m_rcArea);
  m_pDataObject = nullptr;
  m_byRightPanel = 1;
}

// Takes a pane the host is about to delete out of every place that names it, so nothing here
// names a deleted pane afterwards.
void CQvViewObj::ForgetPane(CCutBase* pane) {
  if (!pane) return;
  // The children have entries of their own in the pane list. They must be removed while the pane
  // still has its child array, that is, before DeleteContents.
  for (INT_PTR i = 0; i < pane->GetChildren().GetSize(); ++i) RemovePane(pane->GetChildren()[i]);
  RemovePane(pane);
  if (m_pCurrentPane == pane) m_pCurrentPane = nullptr;
  CCutBase** fields[] = {&m_pKLine, &m_pStockTrend, &m_pIndexTrend, &m_pADLBBI, &m_pMulIndex1, &m_pMulIndex2,
                         &m_pSHSZIndex, &m_pBasicInfo, &m_pStarField, &m_pGann,
                         &m_pPeerKLine, &m_pPeerStockTrend, &m_pPeerIndexTrend, &m_pPeerADLBBI,
                         &m_pPeerMulIndex1, &m_pPeerMulIndex2, &m_pPeerSHSZIndex};
  for (CCutBase** f : fields)
    if (*f == pane) *f = nullptr;
  if (m_pRightManager == (CCutBase*)pane) m_pRightManager = nullptr;
  // Walks backwards because RemoveAt shifts the later entries down, which would make a forward
  // walk skip one.
  for (INT_PTR i = m_extraPanes.GetSize() - 1; i >= 0; --i)
    if (m_extraPanes[i] == pane) m_extraPanes.RemoveAt(i);
}

void CQvViewObj::DestroyPane(CCutBase* pane) {
  if (!pane) return;
  ForgetPane(pane);
  pane->DeleteContents();
  delete pane;
}

// Collects every pane this host owns before deleting the first one, then returns the members to
// their starting values. Peer panes are not collected; InitMembers merely drops those pointers.
void CQvViewObj::ResetPanes() {
  // A pane can be held by a record and by its kind's field at once: each is deleted once.
  CPtrArray doomed;
  auto doom = [&doomed](CCutBase* pane) {
    if (!pane) return;
    for (INT_PTR i = 0; i < doomed.GetSize(); ++i)
      if (doomed[i] == pane) return;
    doomed.Add(pane);
  };
  for (INT_PTR i = 0; i < m_cache.GetSize(); ++i) {
    // The pane is read from the record before the record is deleted. A pane that its record does
    // not own is deleted only if one of the fields below names it too.
    PaneRecord* r = m_cache[i];
    if (r && r->IsOwned()) doom(r->GetPane());
    delete r;
  }
  m_cache.RemoveAll();
  CCutBase* own[] = {m_pStarField, m_pGann, m_pKLine, m_pStockTrend, m_pIndexTrend, m_pADLBBI,
                     m_pMulIndex1, m_pMulIndex2, m_pSHSZIndex};
  for (CCutBase* p : own) doom(p);
  if (m_pSharedBlock) {
    // The block is kept as a locked pointer, so its handle is looked up again, unlocked and then
    // freed. The peer's block belongs to the other host and is left alone.
    HGLOBAL handle = GlobalHandle(m_pSharedBlock);
    GlobalUnlock(handle);
    GlobalFree(handle);
    m_pSharedBlock = nullptr;
  }
  doom(m_pRightManager);
  // Basic-information panes the host made are its own too.
  doom(m_pBasicInfo);
  for (INT_PTR i = 0; i < m_extraPanes.GetSize(); ++i) doom(m_extraPanes[i]);
  m_extraPanes.RemoveAll();
  for (INT_PTR i = 0; i < doomed.GetSize(); ++i) {
    CCutBase* pane = static_cast<CCutBase*>(doomed[i]);
    ForgetPane(pane);
    pane->DeleteContents();
    delete pane;
  }
  ClearPaneLists();
  delete m_pStockList;
  m_pStockList = nullptr;
  InitMembers();
}

void CQvViewObj::SetItem(const StockItemInfo* item) {
  if (item) memcpy(&m_item, item, sizeof m_item);
}

// The answer points into the cache record or into the host's own item, not at a copy, so a caller
// that writes to it changes the stored item. The code is refreshed from the stock first; in a
// record, a domestic index keeps its own code.
StockItemInfo* CQvViewObj::GetCurrentItem() {
  PaneRecord* r = FindPaneRecord(&m_cache, m_pCurrentPane, nullptr);
  if (r) {
    StockItemInfo* item = r->GetRawItem();
    if (!IsDomesticIndexType(item->code.wMarketType) && r->GetStockRecord()) item->code = r->GetStockRecord()->m_code;
    return item;
  }
  if (CStockInfo* stock = GetStock()) m_item.code = stock->m_code;
  return GetItem();
}

// Adding a listed pane again makes no second entry but sets the owner id afresh. Only drawable
// objects carry that id, hence the cast.
int CQvViewObj::AddPane(CQvBase* pane) {
  if (!pane) return 0;
  if (!m_panes.Find(pane)) m_panes.AddTail(pane);
  int id = GetOwnerId();
  if (CQvDrawObj* obj = dynamic_cast<CQvDrawObj*>(pane)) obj->SetOwnerId(id);
  return id;
}

void CQvViewObj::RemovePane(CQvBase* pane) {
  if (POSITION pos = m_panes.Find(pane)) m_panes.RemoveAt(pos);
}

void CQvViewObj::ClearPaneLists() {
  m_panes.RemoveAll();
  m_second.RemoveAll();
}

int CQvViewObj::ForwardPaneHook(INT_PTR value) {
  if (!m_pCurrentPane) return 0;
  m_pCurrentPane->SetPageValue(value);
  return 1;
}

void CQvViewObj::NotifyCurrentPane(INT_PTR value) {
  if (!m_pCurrentPane) return;
  RECT empty{};
  m_pCurrentPane->LayoutTitle(value, empty, 0, 0, 0);
}

// The link is one-way: this host learns the other's panes, while the other learns nothing.
int CQvViewObj::LinkPeer(CQvViewObj* other) {
  if (!other) return 0;
  struct Pair {
    CCutBase*& peer;
    CCutBase* otherOwn;
    CCutBase* otherPeer;
  } pairs[] = {
      {m_pPeerKLine, other->m_pKLine, other->m_pPeerKLine},
      {m_pPeerStockTrend, other->m_pStockTrend, other->m_pPeerStockTrend},
      {m_pPeerIndexTrend, other->m_pIndexTrend, other->m_pPeerIndexTrend},
      {m_pPeerADLBBI, other->m_pADLBBI, other->m_pPeerADLBBI},
      {m_pPeerMulIndex1, other->m_pMulIndex1, other->m_pPeerMulIndex1},
      {m_pPeerMulIndex2, other->m_pMulIndex2, other->m_pPeerMulIndex2},
      {m_pPeerSHSZIndex, other->m_pSHSZIndex, other->m_pPeerSHSZIndex},
  };
  // The other host's own pane replaces any earlier peer. Its borrowed pane is taken only where
  // this host has no peer yet, so an existing link is not overwritten by a second-hand one.
  for (Pair& p : pairs) {
    if (p.otherOwn)
      p.peer = p.otherOwn;
    else if (!p.peer)
      p.peer = p.otherPeer;
  }
  // This is the address of a member of the other host, so the link is usable only while that host
  // exists.
  m_pPeerCache = &other->m_cache;
  m_pPeerSharedBlock = other->m_pSharedBlock;
  return 1;
}

// With a pane given, the item is ignored; otherwise all bytes of the item must match. After a miss
// the peer cache is searched, and the recursion ends there because the cache then equals
// m_pPeerCache.
PaneRecord* CQvViewObj::FindPaneRecord(CPaneRecordArray* cache, CCutBase* pane, const StockItemInfo* item) {
  for (INT_PTR i = 0; cache && i < cache->GetSize(); ++i) {
    PaneRecord* r = cache->GetAt(i);
    if (pane) {
      if (r->GetPane() == pane) return r;
    } else if (item && memcmp(r->GetRawItem(), item, sizeof(StockItemInfo)) == 0) {
      return r;
    }
  }
  if (m_pPeerCache && m_pPeerCache != cache) return FindPaneRecord(m_pPeerCache, pane, item);
  return nullptr;
}

// Unlists the pane's record without deleting it. From A, B, C with B's pane, direction 0 returns
// C, 1 returns A and 2 returns B, leaving A, C each time. Without a neighbour on the wanted side
// the record stays listed and the search moves on to the peer cache.
PaneRecord* CQvViewObj::TakePaneRecord(CPaneRecordArray* cache, CCutBase* pane, PaneRecord** removed, int direction) {
  for (INT_PTR i = 0; cache && i < cache->GetSize(); ++i) {
    PaneRecord* r = cache->GetAt(i);
    if (r->GetPane() != pane) continue;
    if (removed) *removed = r;
    if (direction == 0 && i < cache->GetSize() - 1) {
      PaneRecord* next = cache->GetAt(i + 1);
      cache->RemoveAt(i);
      return next;
    }
    if (direction == 1 && i > 0) {
      PaneRecord* prev = cache->GetAt(i - 1);
      cache->RemoveAt(i);
      return prev;
    }
    if (direction == 2) {
      cache->RemoveAt(i);
      return r;
    }
    break;
  }
  if (m_pPeerCache && m_pPeerCache != cache) return TakePaneRecord(m_pPeerCache, pane, removed, direction);
  return nullptr;
}

// Answers 0 only when there is no current pane, and 1 even if that pane had no record. A pane the
// record does not own survives and stays current.
SHORT CQvViewObj::DiscardCurrentPaneRecord(INT_PTR) {
  if (!m_pCurrentPane) return 0;
  PaneRecord* r = TakePaneRecord(&m_cache, m_pCurrentPane, nullptr, 2);
  if (r) {
    // The pane goes with its record; nothing here may still name it.
    if (r->IsOwned()) DestroyPane(r->GetPane());
    delete r;
  }
  return 1;
}

void CQvViewObj::RemoveAllPanes(int detachOnly) {
  if (!detachOnly) {
    // Only panes nothing else owns: figures go with their page, and panes held by a kind field,
    // a record or the manager are deleted by their owner.
    CPtrArray doomed;
    for (POSITION pos = m_panes.GetHeadPosition(); pos;) {
      CQvBase* p = static_cast<CQvBase*>(m_panes.GetNext(pos));
      CCutBase* pane = dynamic_cast<CCutBase*>(p);
      // Objects that are not chart pages give a null pane here, which IsHeldPane reports as not
      // held, so they are deleted when they have no owner.
      if (p && !p->GetOwner() && !IsHeldPane(pane)) doomed.Add(p);
    }
    m_panes.RemoveAll();
    for (INT_PTR i = 0; i < doomed.GetSize(); ++i) delete static_cast<CQvBase*>(doomed[i]);
  }
  ClearPaneLists();
  OnAfterRemoval(detachOnly);
  m_pCurrentPane = nullptr;
}

BOOL CQvViewObj::IsHeldPane(CCutBase* pane) {
  if (!pane) return FALSE;
  CCutBase* fields[] = {m_pKLine, m_pStockTrend, m_pIndexTrend, m_pADLBBI, m_pMulIndex1, m_pMulIndex2,
                        m_pSHSZIndex, m_pBasicInfo, m_pStarField, m_pGann, m_pPeerKLine, m_pPeerStockTrend,
                        m_pPeerIndexTrend, m_pPeerADLBBI, m_pPeerMulIndex1, m_pPeerMulIndex2, m_pPeerSHSZIndex,
                        (CCutBase*)m_pRightManager};
  for (CCutBase* f : fields)
    if (f == pane) return TRUE;
  for (INT_PTR i = 0; i < m_extraPanes.GetSize(); ++i)
    if (m_extraPanes[i] == pane) return TRUE;
  for (INT_PTR i = 0; i < m_cache.GetSize(); ++i)
    if (m_cache[i]->GetPane() == pane) return TRUE;
  return FALSE;
}

// A current pane decides the answer even when it holds no stock. Next comes the table's stock on
// page kinds 1 and 2, and last a lookup by the host item's code.
CStockInfo* CQvViewObj::GetStockInfo(INT_PTR) {
  if (m_pCurrentPane) return m_pCurrentPane->GetStock();
  if ((m_nPageKind == 1 || m_nPageKind == 2) && HasTableContent()) return GetTableStock();
  return FindStockByCode(&m_item.code, TRUE);
}

void CQvViewObj::SetStock(CStockInfo* stock) {
  if (!stock) return;
  if (m_pCurrentPane) m_pCurrentPane->SetStock(stock);
  // Storing the code here as well lets GetStockInfo look up the same stock once no pane is
  // current.
  m_item.code = stock->m_code;
}

// Stock and index K-line pages, kinds 4 and 5, share one pane; the host's own goes before the
// peer's.
CCutBase* CQvViewObj::GetKLinePane(int kind) {
  if (kind != 4 && kind != 5) return nullptr;
  return m_pKLine ? m_pKLine : m_pPeerKLine;
}

BYTE* CQvViewObj::MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR a, INT_PTR b,
                               CPtrArray* packets, CArray<SHORT, SHORT>* lengths) {
  if (m_pCurrentPane) return m_pCurrentPane->MakeRequests(code, serial, length, a, b, packets, lengths);
  if (length) *length = 0;
  return nullptr;
}

int CQvViewObj::IsEitherPane(CCutBase* a, CCutBase* b, CCutBase* pane) {
  // A null pane stands for the current one. If there is no current pane either, a null a or b
  // counts as a match.
  if (!pane) pane = m_pCurrentPane;
  return pane == a || pane == b;
}

// Adds bits and keeps those already set: from the initial 0x30, mask 2 gives 0x32, and ClearStyle
// with 0x10 then leaves 0x22.
void CQvViewObj::SetStyle(int mask, int redraw) {
  m_nStyle |= mask;
  if (redraw) RedrawObject(nullptr);
}

void CQvViewObj::ClearStyle(int mask, int redraw) {
  m_nStyle &= ~mask;
  if (redraw) RedrawObject(nullptr);
}

int CQvViewObj::TestPaneStyle(int mask) { return m_pCurrentPane ? m_pCurrentPane->TestStyle(mask) : 0; }

void CQvViewObj::SetPaneStyle(int mask, int currentOnly) {
  if (currentOnly) {
    if (m_pCurrentPane) m_pCurrentPane->SetStyleBits(mask);
    return;
  }
  for (POSITION pos = m_panes.GetHeadPosition(); pos;)
    if (CQvBase* p = static_cast<CQvBase*>(m_panes.GetNext(pos))) p->SetStyleBits(mask);
}

void CQvViewObj::ClearPaneStyle(int mask, int currentOnly) {
  if (currentOnly) {
    if (m_pCurrentPane) m_pCurrentPane->ClearStyleBits(mask);
    return;
  }
  for (POSITION pos = m_panes.GetHeadPosition(); pos;)
    if (CQvBase* p = static_cast<CQvBase*>(m_panes.GetNext(pos))) p->ClearStyleBits(mask);
}

void CQvViewObj::SendPaneOperation(int code, int flag) {
  if (!m_pCurrentPane || !m_pCurrentPane->IsOwnKind()) return;
  m_pCurrentPane->QueryFigures(this, code, flag);
}

void CQvViewObj::SerializeState(CArchive& ar) {
  if (ar.IsStoring()) {
    // Reading must keep this order: page kind, variant, then the item.
    ar << m_nPageKind << m_nVariant;
  } else {
    ar >> m_nPageKind >> m_nVariant;
  }
  m_item.Serialize(ar);
}

void CQvViewObj::SerializeCurrentPane(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << (BYTE)(m_pCurrentPane ? 1 : 0);
    if (m_pCurrentPane) m_pCurrentPane->Serialize(ar);
  } else {
    BYTE has;
    ar >> has;
    // Loading creates no pane, so the matching one has to be current already for its data to be
    // read.
    if (has && m_pCurrentPane) m_pCurrentPane->Serialize(ar);
  }
}

void CQvViewObj::SetArea(RECT rect) {
  // An unchanged rectangle causes no repaint.
  if (EqualRect(&rect, &m_rcArea)) return;
  m_rcArea = rect;
  RedrawObject(nullptr);
}

int CQvViewObj::UpdatePanesStock(CStockInfo* stock) {
  for (POSITION pos = m_panes.GetHeadPosition(); pos;)
    if (CQvBase* p = static_cast<CQvBase*>(m_panes.GetNext(pos))) p->UpdateStock(stock);
  return 1;
}

void CQvViewObj::ShowRightManager(int flag) {
  if (m_pRightManager) m_pRightManager->SetEnabled(flag);
  // The choice is remembered as 0 or 1 even without a manager, whereas the manager receives the
  // flag as given.
  m_byRightPanel = flag != 0;
}
