/*
 * Defines the process-wide objects shared by the bars and carries bars-menu requests to the frame.
 * The message ids and cursors are constants set up during static initialisation, while the bar
 * list and its lock are built on first use. A menu request is a record whose address travels in
 * the message, so it has to outlive the send.
 */
#include "docking/UiFrameworkStartup.h"

#include "mfc/ControlBar.h"
#include "mfc/MiniDockFrameWnd.h"

// Ids are fixed by their strings, so the order in which translation units register them does
// not matter to the senders and receivers.
const UINT CUiBarMessages::g_nMsgQueryIcon = ::RegisterWindowMessage("CUiControlBar::g_nMsgQueryIcon");
const UINT CUiBarMessages::g_nMsgPutToPopupMenu = ::RegisterWindowMessage("CUiControlBar::g_nMsgPutToPopupMenu");
const UINT CUiBarMessages::g_nMsgConstructPopupMenu =
    ::RegisterWindowMessage("CUiControlBar::g_nMsgConstructPopupMenu");
const UINT CUiBarMessages::g_nMsgTrackButtonMenu =
    ::RegisterWindowMessage("CUiToolControlBar::g_nMsgTrackButtonMenu");
const UINT CUiBarMessages::g_nMsgContinueTrackMenu =
    ::RegisterWindowMessage("CUiToolControlBar::g_nMsgContinueTrackMenu");

const HCURSOR g_hCursorArrow = ::LoadCursor(nullptr, IDC_ARROW);
const HCURSOR g_hCursorDrag = ::LoadCursor(nullptr, IDC_SIZEALL);
const HCURSOR g_hCursorSizeNS = ::LoadCursor(nullptr, IDC_SIZENS);
const HCURSOR g_hCursorSizeWE = ::LoadCursor(nullptr, IDC_SIZEWE);

// A static inside the function is built at the first call, so code running in another unit's
// static initialisation can use the lock, and likewise the list below.
CCriticalSection& GetAllBarsLock() {
  static CCriticalSection g_csAllBars;
  return g_csAllBars;
}

std::vector<CUiControlBar*>& GetAllBars() {
  static std::vector<CUiControlBar*> g_AllBars;
  return g_AllBars;
}

// The border bit names the side opposite the alignment: a bar aligned to the top has its border at
// the bottom.
DWORD GetDockBarStyle(UINT nDockBarID) {
  switch (nDockBarID) {
    case AFX_IDW_DOCKBAR_TOP: return CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
    case AFX_IDW_DOCKBAR_BOTTOM: return CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
    case AFX_IDW_DOCKBAR_LEFT: return CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
    case AFX_IDW_DOCKBAR_RIGHT: return CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
    default: return 0;
  }
}

CUiPopupMenuEventData::CUiPopupMenuEventData(SHORT nEventKind, CUiPopupMenuWnd* pMenu, CWnd* pSource,
                                             CPoint ptScreen, UINT nMessage, void* pSourceObject)
    : m_nEventKind(nEventKind),
      m_pMenu(pMenu),
      m_pSource(pSource),
      m_nMessage(nMessage),
      m_pSourceObject(pSourceObject),
      m_ptScreen(ptScreen) {
  // One negative coordinate replaces the whole point: (-1, 200) becomes the cursor position, and
  // the 200 is lost.
  if (m_ptScreen.x < 0 || m_ptScreen.y < 0) ::GetCursorPos(&m_ptScreen);
}

// Both right-click kinds (1 and 2) and kMenuCaptionButtonBars (11) pass; kMenuCaptionButton (10)
// does not.
bool CUiPopupMenuEventData::IsBarsMenuEvent() const {
  return (m_nEventKind >= 0 && m_nEventKind <= 6) || m_nEventKind == 11 || m_nEventKind == 14;
}

bool CUiPopupMenuEventData::Notify(bool bAfter) {
  // Only bit 0 is rewritten, so one record serves both the call before and the call after.
  m_nStage = (BYTE)((m_nStage & ~1) | (bAfter ? 1 : 0));
  if (m_pSource) {
    CControlBar* pBar = DYNAMIC_DOWNCAST(CControlBar, m_pSource);
    if (pBar && pBar->m_pDockSite) m_pFrame = pBar->m_pDockSite;
    if (!m_pFrame) {
      CFrameWnd* pFrame = m_pSource->GetParentFrame();
      // A floating bar sits in a mini frame, which is not the receiver; the search goes on to the
      // frame that owns it.
      if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) pFrame = pFrame->GetParentFrame();
      m_pFrame = pFrame ? (CWnd*)pFrame : m_pSource->GetParent();
    }
  }
  if (!m_pFrame || !::IsWindow(AfxHwndOf(m_pFrame))) return false;
  return m_pFrame->SendMessage(CUiBarMessages::g_nMsgConstructPopupMenu, (WPARAM)this, 0) != 0;
}
