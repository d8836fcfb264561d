/*
 * Keeps at most one right-side panel current and sends input, data and requests to it, with a
 * fixed answer when there is none. Panels are made on first need and then reused. A live switch
 * detaches the old panel, warns the host, picks the new one, attaches it and moves it to the
 * stored area. Construction and loading only pick a panel; attaching and placing it are left to
 * later calls.
 */
#include "chartbase/CutRMainManager.h"

#include <cstring>

#include "chartbase/PaneFactory.h"
#include "chartbase/QvViewObj.h"
#include "market/Records.h"
#include "mfc/Archive.h"

IMPLEMENT_DYNCREATE(CCutRMainManager, CCutBase)

BOOL IsDomesticIndexMarket(WORD t) { return IsDomesticIndexType(t); }

CCutRMainManager::CCutRMainManager() = default;

CCutRMainManager::CCutRMainManager(int mode, CStockInfo* stock, CQvViewObj* host) : CCutBase(nullptr, host) {
  SetStock(stock);
  // The mode has to be set before the panel is picked, as SelectPanelForStock reads it and may
  // replace it.
  m_nMode = mode;
  SelectPanelForStock(stock);
}

CCutBase* CCutRMainManager::MakePanel(int paneClass, CStockInfo* stock) {
  PaneCreateArgs args;
  args.pHost = m_pHost;
  args.pStock = stock;
  CCutBase* panel = CreatePaneOfClass((PaneClass)paneClass, args);
  if (!panel) return nullptr;
  // A figure of the manager: the manager hands it the answers, the view does not a second time.
  AddFigure(panel);
  panel->SetHost(m_pHost);
  return panel;
}

void CCutRMainManager::SelectBottom(int mode) {
  m_pCurrent = m_pBottom;
  if (CRightBottomPanel* bottom = dynamic_cast<CRightBottomPanel*>(m_pBottom)) bottom->SetMode(mode);
}

void CCutRMainManager::SelectPanelForStock(CStockInfo* stock) {
  // Made whatever the mode, because SwitchPanelByCommand, CanShowPanel and ForwardToBottom use
  // this panel without creating it.
  if (!m_pBottom) m_pBottom = MakePanel(PANE_RIGHT_BOTTOM, stock);
  // Index panels are for domestic indexes: another stock with mode 5 gets mode 3 and so the bottom
  // panel. Without a stock the mode stands.
  if (stock && !IsDomesticIndexType(stock->m_code.wMarketType) && m_nMode != 3 && m_nMode != 4 && m_nMode != 15)
    m_nMode = 3;
  switch (m_nMode) {
    case 3: case 4: case 15: SelectBottom(m_nMode); break;
    case 5:
      if (!m_pIndexTrend) m_pIndexTrend = MakePanel(PANE_INDEX_SMALL_TREND, stock);
      m_pCurrent = m_pIndexTrend;
      break;
    case 6:
      if (!m_pIndexDetail) m_pIndexDetail = MakePanel(PANE_INDEX_SMALL_DETAIL, stock);
      m_pCurrent = m_pIndexDetail;
      break;
    case 7: case 9:
      if (!m_pIndexDetail2) m_pIndexDetail2 = MakePanel(PANE_INDEX_SMALL_DETAIL2, stock);
      m_pCurrent = m_pIndexDetail2;
      break;
    default: m_pCurrent = nullptr; break;
  }
}

// Leaves m_pCurrent pointing at the detached panel, so the caller must choose a new one next.
void CCutRMainManager::DetachCurrent() {
  if (!m_pCurrent) return;
  m_pCurrent->DetachFromHost(0, 0);
  if (m_pHost) m_pHost->ClearPaneLists();
}

// The host is told twice, before the new panel is chosen and before it is attached. The result is
// 0 in every case, also when the mode is unknown and no panel is left.
int CCutRMainManager::SetPanelMode(int mode) {
  DetachCurrent();
  RECT empty{};
  if (m_pHost) m_pHost->OnRightPanelChanging(0, empty);
  m_nMode = mode;
  switch (mode) {
    case 3: case 4: case 15: case 17:
      if (!m_pBottom) m_pBottom = MakePanel(PANE_RIGHT_BOTTOM, m_pStock);
      SelectBottom(mode);
      break;
    case 5:
      // Mode 5 depends on the host: with style 0x02 it shows the same detail panel as mode 6,
      // otherwise the trend panel.
      if (m_pHost && m_pHost->TestStyle(0x02)) {
        if (!m_pIndexDetail) m_pIndexDetail = MakePanel(PANE_INDEX_SMALL_DETAIL, m_pStock);
        m_pCurrent = m_pIndexDetail;
      } else {
        if (!m_pIndexTrend) m_pIndexTrend = MakePanel(PANE_INDEX_SMALL_TREND, m_pStock);
        m_pCurrent = m_pIndexTrend;
      }
      break;
    case 6:
      if (!m_pIndexDetail) m_pIndexDetail = MakePanel(PANE_INDEX_SMALL_DETAIL, m_pStock);
      m_pCurrent = m_pIndexDetail;
      break;
    case 7: case 9:
      if (!m_pIndexDetail2) m_pIndexDetail2 = MakePanel(PANE_INDEX_SMALL_DETAIL2, m_pStock);
      m_pCurrent = m_pIndexDetail2;
      break;
    default:
      m_pCurrent = nullptr;
      return 0;
  }
  if (!m_pCurrent) return 0;
  if (m_pHost) m_pHost->OnRightPanelChanged(mode == 3 || mode == 4 || mode == 15 || mode == 17);
  m_pCurrent->AttachToHost(m_pHost, 0);
  // With an empty area there is no place to move to yet; a later MoveTo or RecalcLayout positions
  // the panel.
  if (!IsRectEmpty(&m_rcArea)) m_pCurrent->MoveTo(&m_rcArea, m_pHost);
  return 0;
}

int CCutRMainManager::SwitchPanelByCommand(int command) {
  // A shown panel is kept unless the host has style 0x02. The command still reaches it below if it
  // is the bottom panel.
  BOOL skip = m_pCurrent && (!m_pHost || !m_pHost->TestStyle(0x02));
  if (!skip) {
    DetachCurrent();
    RECT empty{};
    if (m_pHost) m_pHost->OnRightPanelChanging(0, empty);
    // These commands leave the right side without a panel, as do those outside 40000 to 40041. So
    // 40010 shows the bottom panel and 40036 shows none.
    BOOL clears = command == 40009 || command == 40011 || (command >= 40035 && command <= 40038);
    if (command >= 40000 && command <= 40041 && !clears)
      m_pCurrent = m_pBottom;
    else
      m_pCurrent = nullptr;
    if (m_pCurrent) {
      m_pCurrent->AttachToHost(m_pHost, 0);
      if (!IsRectEmpty(&m_rcArea)) m_pCurrent->MoveTo(&m_rcArea, m_pHost);
    }
  }
  // Only the bottom panel takes the command; otherwise the result is 0. m_nMode keeps its value
  // through this kind of switch.
  if (m_pCurrent && m_pCurrent == m_pBottom)
    if (CRightBottomPanel* bottom = dynamic_cast<CRightBottomPanel*>(m_pBottom)) return bottom->SetPanelType(command);
  return 0;
}

BOOL CCutRMainManager::CanShowPanel(int command) {
  CRightBottomPanel* bottom = dynamic_cast<CRightBottomPanel*>(m_pBottom);
  return bottom && bottom->CanShowKind(command);
}

int CCutRMainManager::ForwardToBottom(INT_PTR value) {
  CRightBottomPanel* bottom = dynamic_cast<CRightBottomPanel*>(m_pBottom);
  return bottom ? bottom->ForwardCommand(value) : 0;
}

// Compares the raw bytes of the two codes, so the sign gives byte order and nothing more. 0 also
// comes back when either stock is missing, so it does not prove equality.
int CCutRMainManager::CompareStock(CStockInfo* stock) {
  CStockInfo* own = GetStock();
  if (!stock || !own) return 0;
  int c = memcmp(&stock->m_code, &own->m_code, sizeof(CodeInfo));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Turns any non-zero answer into 1; OnLButtonUp and the move, wheel and key handlers pass the
// panel's value unchanged.
int CCutRMainManager::OnLButtonDown(UINT f, int x, int y, CWnd* w) {
  return m_pCurrent && m_pCurrent->OnLButtonDown(f, x, y, w) ? 1 : 0;
}
int CCutRMainManager::OnLButtonDblClk(UINT f, int x, int y, CWnd* w) {
  return m_pCurrent && m_pCurrent->OnLButtonDblClk(f, x, y, w) ? 1 : 0;
}
int CCutRMainManager::OnRButtonUp(UINT f, int x, int y, CWnd* w, INT_PTR m) {
  return m_pCurrent && m_pCurrent->OnRButtonUp(f, x, y, w, m) ? 1 : 0;
}
int CCutRMainManager::OnLButtonUp(UINT f, int x, int y, CWnd* w) {
  return m_pCurrent ? m_pCurrent->OnLButtonUp(f, x, y, w) : 0;
}
int CCutRMainManager::OnMouseMove(UINT f, int x, int y, CWnd* w) {
  return m_pCurrent ? m_pCurrent->OnMouseMove(f, x, y, w) : 0;
}
int CCutRMainManager::OnMouseWheel(UINT f, SHORT d, int x, int y) {
  return m_pCurrent ? m_pCurrent->OnMouseWheel(f, d, x, y) : 0;
}
int CCutRMainManager::OnKeyInput(UINT k, UINT r, UINT f) { return m_pCurrent ? m_pCurrent->OnKeyInput(k, r, f) : 0; }
BYTE* CCutRMainManager::MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR a, INT_PTR b,
                                     CPtrArray* packets, CArray<SHORT, SHORT>* lengths) {
  if (m_pCurrent) return m_pCurrent->MakeRequests(code, serial, length, a, b, packets, lengths);
  // A zero length tells the caller that no packet was built.
  if (length) *length = 0;
  return nullptr;
}
int CCutRMainManager::SetOverlayFormula(INT_PTR a, INT_PTR b) { return m_pCurrent ? m_pCurrent->SetOverlayFormula(a, b) : 0; }
// The stock comes from the shown panel, not from m_pStock, so it is null while no panel is shown.
CStockInfo* CCutRMainManager::GetStock() { return m_pCurrent ? m_pCurrent->GetStock() : nullptr; }
int CCutRMainManager::GetPageValue() { return m_pCurrent ? m_pCurrent->GetPageValue() : 0; }
int CCutRMainManager::GetDrawValue(INT_PTR v) { return m_pCurrent ? m_pCurrent->GetDrawValue(v) : 0; }
int CCutRMainManager::GetCursorIdAt(UINT f, int x, int y) { return m_pCurrent ? m_pCurrent->GetCursorIdAt(f, x, y) : -1; }
int CCutRMainManager::OnSetCursor(UINT f, int x, int y) { return m_pCurrent ? m_pCurrent->OnSetCursor(f, x, y) : 0; }
int CCutRMainManager::ForwardToChildren(WPARAM command, LPARAM arg) {
  return m_pCurrent ? m_pCurrent->ForwardToChildren(command, arg) : 0;
}
int CCutRMainManager::OnMouseHover(UINT f, int x, int y) {
  if (m_pCurrent) m_pCurrent->OnMouseHover(f, x, y);
  return 0;
}
void CCutRMainManager::OnUpdateData(void* d, void* v, INT_PTR m) {
  if (m_pCurrent) m_pCurrent->OnUpdateData(d, v, m);
}
void CCutRMainManager::SetEnabled(int on) {
  if (m_pCurrent) m_pCurrent->SetEnabled(on);
}
// Hands the host to the shown panel only, without storing it in the manager, and answers 1 even
// when there is no panel.
int CCutRMainManager::AttachToHost(CQvViewObj* host, int) {
  if (m_pCurrent) m_pCurrent->AttachToHost(host, 0);
  return 1;
}
int CCutRMainManager::OnCommData(CommNotice* notice, CWnd* view) {
  return m_pCurrent ? m_pCurrent->OnCommData(notice, view) : 0;
}

CString CCutRMainManager::GetTitle() { return m_pCurrent ? m_pCurrent->GetDisplayName() : GetDisplayName(); }

int CCutRMainManager::MoveTo(const RECT* rect, CMoveNotifyTarget* notify) {
  if (!CQvDrawObj::MoveTo(rect, notify)) return 0;
  return RecalcLayout(rect, notify);
}

int CCutRMainManager::RecalcLayout(const RECT* page, CQvViewObj* host, int) {
  if (!page) return 0;
  // Kept so that a panel switched in later can be moved to the same place.
  m_rcArea = *page;
  return RecalcLayout(page, static_cast<CMoveNotifyTarget*>(host));
}

int CCutRMainManager::RecalcLayout(const RECT* rect, CMoveNotifyTarget* notify) {
  // The panel moves before the notification, so it is already placed when the target hears of the
  // manager's move.
  if (m_pCurrent) m_pCurrent->MoveTo(rect, notify);
  m_rcPrev = m_rcArea;
  if (notify) notify->OnChildMoved(this);
  return 1;
}

void CCutRMainManager::Serialize(CArchive& ar) {
  CCutBase::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_nMode;
  } else {
    ar >> m_nMode;
    // The panel is chosen again from the loaded mode, which must be read first. A stock that is no
    // domestic index turns a stored index mode into 3.
    SelectPanelForStock(m_pStock);
  }
}
