/*
 * Runs a dialog in three ways: an ordinary modal run, a modal loop that ShowDialog starts through
 * the message queue, and a modeless life that ends with the object deleting itself. m_ppOwnerSlot
 * decides which ending OnOK, OnCancel and PostNcDestroy take. Showing tries AnimateWindow first
 * and falls back to the plain call. The caption help picture is painted over the default
 * non-client drawing, and a click on it asks for the dialog's key by message and looks up the tip
 * text under that key.
 */
#include "uikit/TevBaseDialog.h"

#include "foundation/HelpText.h"
#include "mfc/ThreadState.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "uikit/QvDataTip.h"
#include "uikit/UikitBitmaps.h"

IMPLEMENT_DYNAMIC(CTevBaseDialog, CDialog)

BEGIN_MESSAGE_MAP(CTevBaseDialog, CDialog)
  ON_WM_CTLCOLOR()
  ON_WM_NCPAINT()
  ON_WM_DESTROY()
  ON_WM_NCLBUTTONDOWN()
  ON_WM_NCHITTEST()
  ON_WM_HELPINFO()
  ON_COMMAND(IDHELP, OnHelpCommand)
  ON_REGISTERED_MESSAGE(g_nMsgOpenDataTip, OnOpenDataTip)
  ON_WM_NCACTIVATE()
  ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

constexpr DWORD kAnimateShow = AW_ACTIVATE | AW_CENTER;
// Windows doesn't show its own context-help button on a caption with minimize and maximize boxes,
// so only that combination needs a drawn one.
constexpr DWORD kCaptionHelpStyles = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// The last component of the executable's short path, worked out once per process.
const CString& ExecutableShortName() {
  static const CString name = [] {
    char path[MAX_PATH] = {}, shortPath[MAX_PATH] = {};
    ::GetModuleFileName(nullptr, path, MAX_PATH);
    // Without a short path, the long one serves as the source of the name.
    if (::GetShortPathName(path, shortPath, MAX_PATH) == 0) strcpy(shortPath, path);
    CString full = shortPath;
    int slash = full.ReverseFind('\\');
    return slash >= 0 ? full.Mid(slash + 1) : full;
  }();
  return name;
}

}  // namespace

HIMAGELIST GetCaptionHelpImages() {
  static HIMAGELIST images = [] {
    RegisterUikitBitmaps();
    // The bitmap is cut into images 16 pixels wide, and pixels of RGB(0, 128, 128) become
    // transparent.
    return ImageList_LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(IDB_CAPTION_HELP), 16, 0, RGB(0, 128, 128));
  }();
  return images;
}

CTevBaseDialog::CTevBaseDialog() : m_hAccel(nullptr), m_bClosing(0), m_ppOwnerSlot(nullptr) {}

CTevBaseDialog::CTevBaseDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : CDialog(nIDTemplate, pParentWnd), m_hAccel(nullptr), m_bClosing(0), m_ppOwnerSlot(nullptr) {}

CTevBaseDialog::CTevBaseDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : CDialog(lpszTemplateName, pParentWnd), m_hAccel(nullptr), m_bClosing(0), m_ppOwnerSlot(nullptr) {}

CTevBaseDialog::~CTevBaseDialog() { m_skinMap.UnskinChildren(m_hWnd); }

BOOL CTevBaseDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  return Create(MAKEINTRESOURCE(LOWORD(nIDTemplate)), pParentWnd);
}

BOOL CTevBaseDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd) {
  return CDialog::Create(lpszTemplateName, pParentWnd);
}

// The framework's modal run (parent disabled around it, the dialog hidden before it is destroyed)
// reaches our RunModalLoop, which shows the dialog with its animation.
INT_PTR CTevBaseDialog::DoModal() { return CDialog::DoModal(); }

BOOL CTevBaseDialog::AnimateShow() {
  if (m_hWnd == nullptr || IsIconic() || IsZoomed()) return FALSE;
  // AnimateWindow fails on a window that is already visible, among other cases; FALSE tells the
  // caller to show the dialog the plain way.
  if (!::AnimateWindow(m_hWnd, 100, kAnimateShow)) return FALSE;
  Invalidate(TRUE);
  return TRUE;
}

int CTevBaseDialog::RunModalLoop(DWORD dwFlags) {
  // Showing is put off until the queue is empty only when the caller asked for it and the dialog
  // isn't visible yet.
  BOOL bShowIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
  HWND hWndParent = ::GetParent(m_hWnd);
  m_nFlags |= (WF_MODALLOOP | WF_CONTINUEMODAL);
  BOOL bIdle = TRUE;
  LONG lIdleCount = 0;
  MSG msg{};
  auto showPending = [&] {
    if (!AnimateShow() && m_hWnd != nullptr) CWnd::ShowWindow(IsIconic() ? SW_RESTORE : SW_SHOWNORMAL);
    if (m_hWnd != nullptr) UpdateWindow();
    bShowIdle = FALSE;
  };
  for (;;) {
    while (bIdle && !::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (bShowIdle) showPending();
      // The parent gets WM_ENTERIDLE once per idle period: lIdleCount leaves 0 with the first
      // WM_KICKIDLE and returns there after a message that counts as activity.
      if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent != nullptr && lIdleCount == 0)
        ::SendMessage(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, (LPARAM)m_hWnd);
      if ((dwFlags & MLF_NOKICKIDLE) || !SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, lIdleCount++)) bIdle = FALSE;
    }
    do {
      // The pump returns false on WM_QUIT. It is posted again so that the outer message loops end
      // too.
      if (!AfxPumpMessage()) {
        AfxPostQuitMessage(0);
        return -1;
      }
      const MSG& cur = AfxGetThreadState().m_msgCur;
      // These messages show a still hidden dialog at once, without waiting for an idle moment.
      if (bShowIdle && (cur.message == 0x118 || cur.message == WM_SYSKEYDOWN)) showPending();
      // Tested after every message, because any handler may have ended the modal run.
      if (!ContinueModal()) goto ExitModal;
      if (AfxIsIdleMessage(&AfxGetThreadState().m_msgCur)) {
        bIdle = TRUE;
        lIdleCount = 0;
      }
    } while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  }
ExitModal:
  m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
  return m_nModalResult;
}

BOOL CTevBaseDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (AfxGetApp() != nullptr) {
    HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_PROGRAM_ICON));
    if (icon != nullptr) {
      SendMessage(WM_SETICON, ICON_BIG, (LPARAM)icon);
      SendMessage(WM_SETICON, ICON_SMALL, (LPARAM)icon);
    }
  }
  // The controls exist only after the base call above; OnDestroy takes the skin off again.
  m_skinMap.SkinChildren(m_hWnd);
  return TRUE;
}

BOOL CTevBaseDialog::ShowWindow(int nCmdShow) {
  // Hiding and minimizing skip the animation, which is made for showing only.
  if (nCmdShow == SW_HIDE || nCmdShow == SW_MINIMIZE) return CWnd::ShowWindow(nCmdShow);
  if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) return FALSE;
  if (IsIconic()) return CWnd::ShowWindow(SW_RESTORE);
  if (!IsZoomed() && ::AnimateWindow(m_hWnd, 100, kAnimateShow)) {
    Invalidate(TRUE);
    return TRUE;
  }
  return CWnd::ShowWindow(nCmdShow);
}

INT_PTR CTevBaseDialog::ShowDialog(int nCmd) {
  // With no window yet, nCmd isn't looked at: the dialog is created and run modally, and the call
  // returns when it closes.
  if (m_hWnd == nullptr) {
    m_nFlags = WF_CONTINUEMODAL;
    return DoModal();
  }
  switch (nCmd) {
    case 18:
      m_bClosing = 1;
      // A running loop is told to stop; without one, the base cancel closes the dialog directly.
      // OnBeforeCancel isn't called on either path.
      if (m_nFlags & WF_CONTINUEMODAL) EndModalLoop(IDCANCEL);
      else CDialog::OnCancel();
      return 0;
    case 273:
      m_bClosing = 1;
      EndModalLoop(IDOK);
      return 0;
    case SW_HIDE:
    case SW_MINIMIZE:
      m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
      ShowWindow(nCmd);
      return 0;
    case 1: case 2: case 3: case 4: case 5:
      try {
        m_nFlags = WF_CONTINUEMODAL;
        m_nModalResult = -1;
        ShowWindow(nCmd);
        m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
        SetFocus();
        // The loop starts from the queue, so the caller returns at once.
        PostMessage(g_nMsgOpenDataTip, g_nMsgOpenDataTip, MLF_SHOWONIDLE | MLF_NOIDLEMSG);
      } catch (CException* e) {
        // Framework exceptions are caught by pointer and have to be deleted by whoever swallows
        // them.
        e->Delete();
      }
      // A close request that came in while the dialog was being shown is carried out here.
      if (m_bClosing && m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
      return 0;
    default:
      return 0;
  }
}

void CTevBaseDialog::StopModalLoop(int) {
  m_nFlags = 0;
  if (m_hWnd != nullptr) SendMessage(WM_NULL, 0, 0);
}

CString CTevBaseDialog::GetDialogKey() const {
  CString key;
  // For example, PROGRA~1.EXE with help id 130 gives "PROGRA~1.EXE-130".
  key.Format("%s-%i", (LPCSTR)ExecutableShortName(), (int)m_nIDHelp);
  return key;
}

LRESULT CTevBaseDialog::OnOpenDataTip(WPARAM wParam, LPARAM lParam) {
  // One message serves two purposes. With its own number in wParam it starts the modal loop,
  // lParam being the loop flags; otherwise lParam points to a CString that receives the dialog
  // key, and null is ignored.
  if (wParam == g_nMsgOpenDataTip) {
    RunModalLoop((DWORD)lParam);
    return 0;
  }
  if (lParam == 0) return 0;
  *reinterpret_cast<CString*>(lParam) = GetDialogKey();
  return lParam;
}

BOOL CTevBaseDialog::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == 0x4D) {  // the F1 help key
    // GetKeyState is negative while the key is down, so the message is swallowed unless Shift is
    // held.
    if (::GetKeyState(VK_SHIFT) >= 0) return TRUE;
  } else if (pMsg->message >= WM_KEYFIRST && pMsg->message <= 0x109 && m_hAccel != nullptr &&
             ::TranslateAccelerator(m_hWnd, m_hAccel, pMsg)) {
    return TRUE;
  }
  // The dialog's keys (Esc, Enter, Tab, mnemonics) as every dialog takes them; past the plain
  // window's handling they would never reach the dialog manager and Esc would do nothing.
  return CDialog::PreTranslateMessage(pMsg);
}

void CTevBaseDialog::OnOK() {
  if (IsModeless()) DestroyWindow();
  else CDialog::OnOK();
}

void CTevBaseDialog::OnCancel() {
  // The hook runs first, while the window and the object still exist in both modes.
  OnBeforeCancel();
  if (IsModeless()) DestroyWindow();
  else CDialog::OnCancel();
}

void CTevBaseDialog::PostNcDestroy() {
  OnPostNcDestroy();
  // Tested after the hook, so the slot's value at this moment decides. The slot is cleared before
  // the deletion, and no member may be touched afterwards.
  if (IsModeless()) {
    *m_ppOwnerSlot = nullptr;
    delete this;
  }
}

BOOL CTevBaseDialog::CreateModeless(CWnd*) { return FALSE; }
BOOL CTevBaseDialog::OnHelpInfo(HELPINFO*) { return TRUE; }
void CTevBaseDialog::OnHelp() {}
void CTevBaseDialog::OnHelpCommand() { OnHelp(); }
LRESULT CTevBaseDialog::OnNcHitTest(CPoint) { return Default(); }
void CTevBaseDialog::OnPostNcDestroy() {}
void CTevBaseDialog::OnBeforeCancel() {}

HBRUSH CTevBaseDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CTevBaseDialog::OnDestroy() {
  m_skinMap.UnskinChildren(m_hWnd);
  ShowDialogTip(0, 0, "", "", 0, nullptr, 1);
  CWnd::OnDestroy();
}

void CTevBaseDialog::DrawCaptionHelp() {
  if ((GetStyle() & kCaptionHelpStyles) != kCaptionHelpStyles || !(GetExStyle() & WS_EX_CONTEXTHELP)) return;
  HIMAGELIST images = GetCaptionHelpImages();
  if (images == nullptr) return;
  CRect rc;
  GetWindowRect(&rc);
  int cxSize = ::GetSystemMetrics(SM_CXSIZE);
  // Window coordinates, leaving room for the system buttons on the right: with a width of 400 and
  // SM_CXSIZE 18, x is 400 - 54 - 2 - 18 - 1 = 325.
  int x = rc.Width() - 3 * cxSize - 2 - cxSize - 1;
  int y = ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYCAPTION) - ::GetSystemMetrics(SM_CYSIZE);
  HDC dc = ::GetWindowDC(m_hWnd);
  if (dc == nullptr) return;
  ::ImageList_Draw(images, 0, dc, x, y, ILD_TRANSPARENT);
  ::ReleaseDC(m_hWnd, dc);
}

void CTevBaseDialog::OnNcPaint() {
  Default();
  DrawCaptionHelp();
}

BOOL CTevBaseDialog::OnNcActivate(BOOL) {
  // The default handling repaints the caption and wipes out the picture, so it has to be drawn
  // again afterwards.
  Default();
  DrawCaptionHelp();
  return TRUE;
}

void CTevBaseDialog::OnPaint() {
  {
    // Constructing and destroying the paint DC validates the window; without it WM_PAINT would
    // keep coming.
    CPaintDC dc(this);
  }
  DrawCaptionHelp();
}

void CTevBaseDialog::OnNcLButtonDown(UINT nHitTest, CPoint point) {
  BOOL help = nHitTest == HTHELP;
  if (!help && (GetExStyle() & WS_EX_CONTEXTHELP)) {
    CRect rc;
    GetWindowRect(&rc);
    // A strip 16 pixels wide in screen coordinates: with a right edge at 500, x from 426 to 441
    // counts as the help button.
    help = point.x >= rc.right - 74 && point.x < rc.right - 58;
  }
  if (help) ShowHelpTip(point);
  else Default();
}

void CTevBaseDialog::ShowHelpTip(CPoint point) {
  // Asked through the message so that a subclass may answer a key of its own.
  CString key;
  SendMessage(g_nMsgOpenDataTip, 0, (LPARAM)&key);
  if (key.IsEmpty()) return;
  // The key is looked up in brackets, as in "[PROGRA~1.EXE-130]".
  CString text = LookupHelpId(GetSpecialPath(SF_SETTING) + "HelpID.cfg", "[" + key + "]");
  ShowDialogTip(point.x, point.y, "", text, TIP_PINNED, AfxGetMainWnd(), 0);
}
