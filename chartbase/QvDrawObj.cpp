#include "chartbase/QvDrawObj.h"

#include "chartbase/QvViewObj.h"
#include "market/StockFind.h"
#include "mfc/Archive.h"

IMPLEMENT_DYNCREATE(CQvDrawObj, CQvBase)
IMPLEMENT_DYNCREATE(CCutBase, CQvDrawObj)

int CQvDrawObj::MoveTo(const RECT* rect, CMoveNotifyTarget* notify) {
  if (!rect || ::EqualRect(rect, &m_rcArea)) return 0;
  m_rcPrev = m_rcArea;
  m_rcArea = *rect;
  if (notify) notify->OnChildMoved(this);
  return 1;
}

CCutBase::CCutBase(const RECT* area, CQvViewObj* host) : CQvDrawObj(area) { m_pHost = host; }

CCutBase::CCutBase() : CQvDrawObj() {}

CCutBase::~CCutBase() {
  CCutBase::DeleteContents();
  m_second.RemoveAll();
}

void CCutBase::DeleteContents() {
  for (INT_PTR i = 0; i < m_children.GetSize(); ++i) delete m_children[i];
  m_children.RemoveAll();
}

void CCutBase::Serialize(CArchive& ar) {
  CQvBase::Serialize(ar);
  CodeInfo code{};
  if (ar.IsStoring()) {
    if (m_pStock) code = m_pStock->m_code;
    ar << code.wMarketType;
    ar.Write(code.szCode, 6);
  } else {
    ar >> code.wMarketType;
    ar.Read(code.szCode, 6);
    // A code no market knows any more keeps the stock the page had.
    if (CStockInfo* stock = FindStockByCode(&code, FALSE)) m_pStock = stock;
  }
}

int CCutBase::AttachToHost(CQvViewObj* host, int addSelf) {
  if (!host) return 0;
  m_pHost = host;
  for (INT_PTR i = 0; i < m_children.GetSize(); ++i) {
    if (!m_children[i]) continue;
    m_children[i]->SetHost(host);
    host->AddPane(m_children[i]);
  }
  if (addSelf) host->AddPane(this);
  return 1;
}

int CCutBase::QueryFigures(CQvViewObj* host, int code, int flag) {
  for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    if (m_children[i] && m_children[i]->QueryFigures(host, code, flag)) return 1;
  return 0;
}

void CCutBase::DetachFromHost(INT_PTR, INT_PTR) {
  if (!m_pHost) return;
  for (INT_PTR i = 0; i < m_children.GetSize(); ++i) m_pHost->RemovePane(m_children[i]);
  m_pHost->RemovePane(this);
  OnUpdateData(nullptr, m_pHost, 0);
}
