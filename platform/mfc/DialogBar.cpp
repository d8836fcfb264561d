#include "mfc/DialogBar.h"

#include <mutex>

#include "win32/Dialogs.h"

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

// The dialog procedure a bar's template window gets: the bar's map does the work.
static INT_PTR CALLBACK AfxBarDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

void AfxRegisterControlBarClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    platform::RegisterControlClasses();
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefDlgProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = AFX_WNDCONTROLBAR;
    AfxRegisterClass(&wc);
  });
}

CDialogBar::CDialogBar() : m_sizeDefault(0, 0), m_lpszTemplateName(nullptr) {
  // The template lays the controls out; the bar adds no gaps of its own.
  m_cxLeftBorder = m_cxRightBorder = 0;
  m_cyTopBorder = m_cyBottomBorder = 0;
}

CDialogBar::~CDialogBar() { DestroyWindow(); }

BOOL CDialogBar::Create(CWnd* pParentWnd, LPCSTR lpszTemplateName, UINT nStyle, UINT nID) {
  m_lpszTemplateName = lpszTemplateName;
  return CreateIndirect(pParentWnd, platform::FindDialogTemplate(lpszTemplateName), nStyle, nID);
}

BOOL CDialogBar::CreateIndirect(CWnd* pParentWnd, const platform::DialogTemplate* lpTemplate, UINT nStyle, UINT nID) {
  if (lpTemplate == nullptr || pParentWnd == nullptr) return FALSE;
  AfxRegisterControlBarClass();
  m_dwStyle = nStyle & CBRS_ALL;
  // The template's window becomes an invisible child of the frame in the bar's class.
  platform::DialogTemplate templ = *lpTemplate;
  templ.style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | WS_DISABLED | DS_MODALFRAME);
  templ.style |= WS_CHILD | WS_CLIPSIBLINGS | DS_CONTROL | (nStyle & ~CBRS_ALL & ~WS_VISIBLE);
  templ.className = AFX_WNDCONTROLBAR;
  templ.menuId = 0;
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateDialogIndirectParam(AfxGetResourceHandle(), &templ, pParentWnd->m_hWnd, AfxBarDlgProc, 0);
  AfxUnhookWindowCreate();
  if (hWnd == nullptr) return FALSE;
  SetDlgCtrlID((int)nID);
  CRect rect;
  GetWindowRect(rect);
  m_sizeDefault = rect.Size();
  // The frame's layout places the bar; until then it takes no room.
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_NOZORDER | SWP_NOACTIVATE | ((nStyle & WS_VISIBLE) ? SWP_SHOWWINDOW : 0));
  return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  if (!bStretch) return m_sizeDefault;
  return CSize(bHorz ? 32767 : m_sizeDefault.cx, bHorz ? m_sizeDefault.cy : 32767);
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  UpdateDialogControls(pTarget, bDisableIfNoHndler);
}
