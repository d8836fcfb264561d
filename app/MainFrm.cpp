// The main frame's routing: the registered messages go on unchanged to the active page frame;
// commands go to the active page frame first; the start timer, the quick-hide hot key and the
// stock-code message of companion programs.
#include "app/MainFrm.h"
#include "app/QvControlApp.h"

#include <cstdio>
#include <vector>

#include "app/MainFrameBars.h"
#include "app/PageFrameLink.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "docking/UiPopupMenuWnd.h"
#include "market/PageFrameState.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "market/StockFind.h"
#include "uikit/TevMessageBox.h"
#include "win32/Dialogs.h"
#include "win32/ProcessApi.h"
#include "resources/Resource.h"

BOOL g_bAppClosing = FALSE;
BYTE g_bClosingAllPages = 0;
// These two defaults hold until RegisterQuickHideHotKey finds the matching option items. A missing
// item leaves them as they are.
WORD g_nDataTipMaxLines = 8;
WORD g_nDataTipDelay = 800;

namespace {

constexpr UINT kUserSix = WM_USER + 6;

// Option item ids of the display settings that the frame reads.
constexpr int kOptionQuickHideKey = 26228;
constexpr int kOptionTipMaxLines = 26175;
constexpr int kOptionTipDelay = 26176;
constexpr int kOptionQuickHideNotice = 26213;

// Leaves value untouched when the option item is missing, so callers preset it. Text that is no
// number counts as found and gives 0, since atoi does.
BOOL ReadOptionInt(int id, int& value) {
  COptionItem* item = GetPublicData()->GetOptionItem(id);
  if (!item) return FALSE;
  value = atoi(item->text);
  return TRUE;
}

}  // namespace

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_MESSAGE(WM_ENDSESSION, OnEndSessionMessage)
  ON_WM_NCCALCSIZE()
  ON_WM_NCPAINT()
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_HOTKEY()
  ON_WM_INITMENU()
  ON_MESSAGE(WM_TIMER, OnTimerMessage)
  ON_MESSAGE(kUserSix, OnStockCodeMessage)
  ON_REGISTERED_MESSAGE(g_nMsgUserSix, OnStockCodeMessage)
  ON_COMMAND(ID_HELP_TOPICS, OnHelpTopics)
  ON_COMMAND(ID_OPEN_SPLIT_PAGE, OnOpenSplitPage)
  ON_COMMAND(ID_CONTEXT_HELP, OnForwardCommand)
  ON_UPDATE_COMMAND_UI(ID_SYSTEM_INFO_MENU, OnUpdateSystemInfoMenu)
  ON_UPDATE_COMMAND_UI(ID_MAIN_MENU_ADDITIONS, OnUpdateMainMenuFromInfoTree)
  ON_UPDATE_COMMAND_UI(ID_SERVICE_TREE_MENU, OnUpdateServiceTreeMenu)
  ON_UPDATE_COMMAND_UI(ID_TEMPLATE_MENU_COLOR, OnUpdateTemplateColorMenu)
  ON_UPDATE_COMMAND_UI(ID_EXTERNAL_PROGRAMS, OnUpdateExternalPrograms)
  ON_UPDATE_COMMAND_UI(57649, OnUpdateWindowMenu57649)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommDataMsg)
  ON_REGISTERED_MESSAGE(g_nMsgDownloadQv, OnDownloadMessageMsg)
  ON_REGISTERED_MESSAGE(g_nMsgCompileData, OnCompileDataMsg)
  ON_REGISTERED_MESSAGE(g_nMsgCompileUpdateData, OnCompileUpdateDataMsg)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnCompileDragDataMsg)
  ON_REGISTERED_MESSAGE(g_nMsgMenuSelect, OnMenuSelectMsgMsg)
  ON_REGISTERED_MESSAGE(g_nMsgGetTevMain, OnGetTevMainMsg)
  ON_REGISTERED_MESSAGE(g_nMsgWindowDataExchange, OnWindowDataExchangeMsg)
  ON_REGISTERED_MESSAGE(g_nMsgDownloadData, OnDownloadDataMsg)
  ON_REGISTERED_MESSAGE(g_nMsgAllMenu, OnAllMenuMsg)
  ON_REGISTERED_MESSAGE(g_nMsgDownloadDataOther, OnDownloadDataOtherMsg)
  ON_REGISTERED_MESSAGE(g_nMsgZiXunDataRequest, OnZiXunDataRequest)
  ON_REGISTERED_MESSAGE(g_nMsgChangeActiveTab, OnActiveTabChangedMsg)
  ON_REGISTERED_MESSAGE(g_nMsgRButtonUpActiveTab, OnTabPageMenuMsg)
END_MESSAGE_MAP()

CMainFrame* GetMainFrame() {
  CWnd* main = AfxGetMainWnd();
  return main && main->IsKindOf(RUNTIME_CLASS(CMainFrame)) ? static_cast<CMainFrame*>(main) : nullptr;
}

// ---- the active page frame

CFrameWnd* GetActiveChildFrame(CFrameWnd* frame) {
  // Without a frame the search starts from the application's main window, which may be any
  // CFrameWnd here, not just a CMainFrame.
  if (!frame) {
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return nullptr;
    frame = static_cast<CFrameWnd*>(main);
  }
  if (!::IsWindow(AfxHwndOf(frame))) return nullptr;
  // GetActiveFrame gives back the frame itself when no child is active, and the IsPageFrame test
  // sorts that case out. The last created page frame then steps in, so a message can reach a page
  // that is not the active one.
  CFrameWnd* active = frame->GetActiveFrame();
  if (active && IsPageFrame(active) && ::IsWindow(AfxHwndOf(active))) return active;
  return GetLastCreatedPageFrame();
}

// Never returns null: the frame itself stands for "no active child", which is why the callers
// compare the result with this before they pass anything on.
CFrameWnd* CMainFrame::GetActiveFrame() {
  if (!m_hWndMDIClient) return this;
  HWND child = (HWND)::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0);
  // The permanent lookup gives null for a window without an MFC object of its own, where
  // FromHandle would make a temporary wrapper that fails the class test.
  CWnd* wnd = child ? CWnd::FromHandlePermanent(child) : nullptr;
  // A child kept active without being shown is no active child.
  if (wnd && ::IsWindow(child) && wnd->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)) &&
      (::GetWindowLong(child, GWL_STYLE) & WS_VISIBLE))
    return static_cast<CFrameWnd*>(wnd);
  return this;
}

// Sends synchronously and returns the page's answer, so a 0 can mean either that no page took the
// message or that the page answered 0. The test against this keeps the frame from sending a
// message to itself without end.
LRESULT CMainFrame::ForwardToPage(UINT message, WPARAM wParam, LPARAM lParam, BOOL lookupWithFrame) {
  CFrameWnd* page = GetActiveChildFrame(lookupWithFrame ? this : nullptr);
  if (!page || page == this || !::IsWindow(AfxHwndOf(page))) return 0;
  return ::SendMessage(page->m_hWnd, message, wParam, lParam);
}

// ---- command routing

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The active child gets the command first, then the frame. The call goes to CFrameWnd and skips
  // CMDIFrameWnd, whose own routing would offer the command to the active child a second time.
  CFrameWnd* child = GetActiveFrame();
  if (child != this && child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
  CFrameWnd* child = GetActiveFrame();
  if (child != this && ::SendMessage(child->m_hWnd, WM_COMMAND, wParam, lParam) != 0) return TRUE;
  if (CFrameWnd::OnCommand(wParam, lParam)) return TRUE;
  const UINT id = LOWORD(wParam);
  // A menu or accelerator command (lParam 0) with an id from 0xF000 up that nobody took goes to
  // the system's default handling. For example 0xF060 passes the mask test, while 57649 (0xE131)
  // does not and is reported as unhandled.
  if (lParam == 0 && (id & 0xF000) == 0xF000) {
    ::DefWindowProc(m_hWnd, WM_COMMAND, wParam, lParam);
    return TRUE;
  }
  return FALSE;
}

BOOL CMainFrame::CreateMdiClient(LPCREATESTRUCT, CMenu* pWindowMenu) {
  platform::RegisterControlClasses();
  CLIENTCREATESTRUCT ccs;
  ccs.hWindowMenu = pWindowMenu ? (HANDLE)AfxHmenuOf(pWindowMenu) : nullptr;
  ccs.idFirstChild = AFX_IDM_FIRST_MDICHILD;
  const DWORD scrollBars = GetStyle() & (WS_HSCROLL | WS_VSCROLL);
  if (scrollBars) ModifyStyle(scrollBars, 0, SWP_FRAMECHANGED);
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | MDIS_ALLCHILDSTYLES | scrollBars;
  // The zero size does not matter: the id AFX_IDW_PANE_FIRST marks the client as the pane that the
  // frame's layout stretches over the space left by the bars.
  m_hWndMDIClient = ::CreateWindowEx(WS_EX_CLIENTEDGE, "mdiclient", nullptr, style, 0, 0, 0, 0, m_hWnd,
                                     (HMENU)(UINT_PTR)AFX_IDW_PANE_FIRST, AfxGetInstanceHandle(), &ccs);
  if (m_hWndMDIClient == nullptr) return FALSE;
  ::BringWindowToTop(m_hWndMDIClient);
  return TRUE;
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
  // The order decides who wins a key: the menu bar, the tool tips and the like in CWnd, the active
  // child, the fixed key combinations below, the frame's accelerators, and last the MDI system
  // keys.
  if (MainMenuBarPreTranslate(this, pMsg)) return TRUE;
  if (pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_NCLBUTTONDOWN) AfxCancelModes(pMsg->hwnd);
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  CFrameWnd* child = GetActiveFrame();
  if (child != this && child->PreTranslateMessage(pMsg)) return TRUE;
  // Only keyboard messages go further; the key-state reads and the accelerator tables have no use
  // for others.
  if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;
  const BOOL ctrl = ::GetKeyState(VK_CONTROL) < 0;
  const BOOL alt = ::GetKeyState(VK_MENU) < 0;
  const BOOL shift = ::GetKeyState(VK_SHIFT) < 0;
  // The combination is consumed even when the active child is no page frame or the hook is not
  // set, so it never falls through to the accelerators.
  if (ctrl && alt && shift && pMsg->wParam == VK_RETURN) {
    CFrameWnd* page = child != this && IsPageFrame(child) ? child : nullptr;
    if (page && GetOpenPageLink().togglePageEditMode) GetOpenPageLink().togglePageEditMode(page);
    return TRUE;
  }
  // Swallowed without any action, so neither the accelerators nor the focused window see this
  // combination.
  if (ctrl && alt && shift && pMsg->wParam == VK_BACK) return TRUE;
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F10 && !ctrl && !alt) {
    if (child != this) {
      if (CView* view = child->GetActiveView())
        ::SendMessage(AfxHwndOf(view), pMsg->message, pMsg->wParam, pMsg->lParam);
    }
    return TRUE;
  }
  if (m_hAccelTable && ::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg)) return TRUE;
  // Ctrl+F4, Ctrl+F6 and the like reach the page frames when no view of the frame itself is active.
  if (GetActiveView() == nullptr && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) &&
      m_hWndMDIClient != nullptr && ::TranslateMDISysAccel(m_hWndMDIClient, pMsg))
    return TRUE;
  return FALSE;
}

// ---- the forwarders

LRESULT CMainFrame::OnCommData(WPARAM wParam, LPARAM lParam) {
  return ForwardToPage(g_nMsgTevCommData, wParam, lParam, TRUE);
}
LRESULT CMainFrame::OnDownloadMessage(WPARAM wParam, LPARAM lParam) {
  return ForwardToPage(g_nMsgDownloadQv, wParam, lParam, FALSE);
}
LRESULT CMainFrame::OnCompileData(WPARAM wParam, LPARAM lParam) {
  // The formula library asks for the program's formula environment with wParam 0.
  if (wParam == 0) return (LRESULT)&GetPublicData()->GetFormulaEnvironment();
  return ForwardToPage(g_nMsgCompileData, wParam, lParam, TRUE);
}

namespace {

struct FrameCollector {
  HWND main;
  std::vector<HWND> frames;
};

// Serves both as the callback of EnumThreadWindows and as a plain call for each MDI child. The
// constant TRUE keeps the enumeration going, and windows without a permanent MFC object are passed
// over.
BOOL CALLBACK CollectFrame(HWND hwnd, LPARAM data) {
  auto* c = reinterpret_cast<FrameCollector*>(data);
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  // Leaving out the main window matters: OnCompileUpdateData sends its message to each collected
  // frame, and the main frame would otherwise call itself again.
  if (hwnd != c->main && wnd && wnd->IsFrameWnd()) c->frames.push_back(hwnd);
  return TRUE;
}

// The frame windows of the UI thread other than the main one: page frames first, in MDI order,
// then the other top-level frames.
std::vector<HWND> ThreadFrames(CMainFrame* main) {
  FrameCollector c{AfxHwndOf(main), {}};
  // EnumThreadWindows lists top-level windows only, so the MDI children need this walk of their
  // own. For the same reason no frame is collected twice.
  if (main->m_hWndMDIClient) {
    for (HWND child = ::GetWindow(main->m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      CollectFrame(child, (LPARAM)&c);
  }
  ::EnumThreadWindows(::GetCurrentThreadId(), CollectFrame, (LPARAM)&c);
  return c.frames;
}

}  // namespace

LRESULT CMainFrame::OnCompileUpdateData(WPARAM wParam, LPARAM lParam) {
  if (!::IsWindow(m_hWnd) || m_wStyleFlags == 0) return 0;  // not yet created
  LRESULT result = 0;
  // The handles are gathered before the first send, because a handler may close frames. The window
  // test skips those already gone, and the last frame reached supplies the result.
  for (HWND frame : ThreadFrames(this))
    if (::IsWindow(frame)) result = ::SendMessage(frame, g_nMsgCompileUpdateData, wParam, lParam);
  return result;
}

LRESULT CMainFrame::OnCompileDragData(WPARAM wParam, LPARAM lParam) {
  return ForwardToPage(g_nMsgCompileDragData, wParam, lParam, TRUE);
}
LRESULT CMainFrame::OnMenuSelectMsg(WPARAM wParam, LPARAM lParam) {
  return ForwardToPage(g_nMsgMenuSelect, wParam, lParam, FALSE);
}
LRESULT CMainFrame::OnGetTevMain(WPARAM wParam, LPARAM lParam) {
  return ForwardToPage(g_nMsgGetTevMain, wParam, lParam, FALSE);
}
LRESULT CMainFrame::OnWindowDataExchange(WPARAM wParam, LPARAM lParam) {
  // The page's answer is dropped here; the sender gets 0 whatever the page returns.
  ForwardToPage(g_nMsgWindowDataExchange, wParam, lParam, FALSE);
  return 0;
}
LRESULT CMainFrame::OnDownloadDataMsg(WPARAM wParam, LPARAM lParam) {
  return ForwardToPage(g_nMsgDownloadData, wParam, lParam, FALSE);
}
LRESULT CMainFrame::OnAllMenuMsg(WPARAM wParam, LPARAM lParam) {
  return ForwardToPage(g_nMsgAllMenu, wParam, lParam, TRUE);
}
LRESULT CMainFrame::OnDownloadDataOtherMsg(WPARAM wParam, LPARAM lParam) {
  ForwardToPage(g_nMsgDownloadDataOther, wParam, lParam, FALSE);
  return 0;
}
LRESULT CMainFrame::OnZiXunDataRequest(WPARAM wParam, LPARAM lParam) {
  ForwardToPage(g_nMsgZiXunDataRequest, wParam, lParam, FALSE);
  return 0;
}

// The map entries call the virtuals, so subclasses override those.
LRESULT CMainFrame::OnCommDataMsg(WPARAM w, LPARAM l) { return OnCommData(w, l); }
LRESULT CMainFrame::OnWindowDataExchangeMsg(WPARAM w, LPARAM l) { return OnWindowDataExchange(w, l); }
LRESULT CMainFrame::OnCompileDataMsg(WPARAM w, LPARAM l) { return OnCompileData(w, l); }
LRESULT CMainFrame::OnCompileUpdateDataMsg(WPARAM w, LPARAM l) { return OnCompileUpdateData(w, l); }
LRESULT CMainFrame::OnCompileDragDataMsg(WPARAM w, LPARAM l) { return OnCompileDragData(w, l); }
LRESULT CMainFrame::OnDownloadMessageMsg(WPARAM w, LPARAM l) { return OnDownloadMessage(w, l); }
LRESULT CMainFrame::OnGetTevMainMsg(WPARAM w, LPARAM l) { return OnGetTevMain(w, l); }
LRESULT CMainFrame::OnMenuSelectMsgMsg(WPARAM w, LPARAM l) { return OnMenuSelectMsg(w, l); }
LRESULT CMainFrame::OnActiveTabChangedMsg(WPARAM w, LPARAM l) { return OnActiveTabChanged(w, (int*)l); }
LRESULT CMainFrame::OnTabPageMenuMsg(WPARAM w, LPARAM l) { return OnTabPageMenu((int)w, (int*)l); }
LRESULT CMainFrame::OnTimerMessage(WPARAM w, LPARAM) {
  OnTimer((UINT_PTR)w);
  return 0;
}

// The page is reached only through a function pointer in the page data link. While that pointer is
// unset the call does nothing.
void CMainFrame::DispatchActivePageAnswers() {
  CFrameWnd* page = GetActiveChildFrame(this);
  if (page && GetPageDataLink().dispatchAnswers) GetPageDataLink().dispatchAnswers(page);
}

void CMainFrame::ResetActivePageComm() {
  CFrameWnd* page = GetActiveChildFrame(this);
  if (page && GetPageDataLink().resetComm) GetPageDataLink().resetComm(page);
}

int CMainFrame::MakeActivePageRequests(WPARAM a, LPARAM b, WORD* count, LPARAM d, LPARAM e, LPARAM f, LPARAM g) {
  // Cleared before the early return, so the caller reads 0 requests when there is no page or no
  // hook.
  if (count) *count = 0;
  CFrameWnd* page = GetActiveChildFrame(this);
  if (!page || !GetPageDataLink().makeRequests) return 0;
  return GetPageDataLink().makeRequests(page, a, b, count, d, e, f, g);
}

int CMainFrame::CollectActivePageViewRequests(LPARAM a, LPARAM b, LPARAM c, LPARAM d) {
  CFrameWnd* page = GetActiveChildFrame(this);
  if (!page || !GetPageDataLink().collectViewRequests) return 0;
  return GetPageDataLink().collectViewRequests(page, a, b, c, d);
}

int CMainFrame::GetRecordCount(const void* record, int, int, int) {
  if (!record) return 0;
  INT32 count = 0;
  // The count is the first four bytes of the record. Copying them out works for a record at any
  // address, aligned or not.
  memcpy(&count, record, sizeof count);
  return count;
}

// ---- timers, hot key, stock code

void CMainFrame::OnTimer(UINT_PTR nIDEvent) {
  // The id is the frame's address plus 101, so it must be compared as a full UINT_PTR. Killing the
  // timer at its first tick makes it fire once.
  if (nIDEvent == (UINT_PTR)this + MAIN_TIMER_START) {
    KillTimer(nIDEvent);
    // The automatic data download starts from here once its dialog is in the program.
    return;
  }
  Default();
}

void CMainFrame::RegisterQuickHideHotKey() {
  int value = 0;
  // With no option item the key is Ctrl+F11. With one, the earlier registration is released first,
  // so the new key can take over the same id.
  if (!ReadOptionInt(kOptionQuickHideKey, value)) {
    ::RegisterHotKey(m_hWnd, ID_QUICK_HIDE_HOTKEY, MOD_CONTROL, VK_F11);
  } else {
    ::UnregisterHotKey(m_hWnd, ID_QUICK_HIDE_HOTKEY);
    // The low word is the virtual key and the next three bits are Shift, Control and Alt. So
    // 0x0002007A gives key 0x7A (F11) and bits 2, which is Ctrl+F11. The bits are translated one
    // by one because MOD_ALT is 1 and MOD_SHIFT is 4, the other way round.
    const UINT key = value & 0xFFFF;
    const UINT bits = (value >> 16) & 7;
    UINT modifiers = 0;
    if (bits & 1) modifiers |= MOD_SHIFT;
    if (bits & 2) modifiers |= MOD_CONTROL;
    if (bits & 4) modifiers |= MOD_ALT;
    // A stored value of plain F11 (122) gets Control added, so F11 alone is not taken from every
    // other program. Other keys stored without modifiers are registered as they are.
    if (modifiers == 0 && value == VK_F11) modifiers = MOD_CONTROL;
    ::RegisterHotKey(m_hWnd, ID_QUICK_HIDE_HOTKEY, modifiers, key);
  }
  int lines = 0;
  if (ReadOptionInt(kOptionTipMaxLines, lines)) g_nDataTipMaxLines = (WORD)lines;
  int delay = 0;
  // A delay of zero or less is ignored and the former value stays, whereas the line limit above is
  // taken as stored.
  if (ReadOptionInt(kOptionTipDelay, delay) && delay > 0) g_nDataTipDelay = (WORD)delay;
}

void CMainFrame::OnHotKey(UINT nHotKeyId, UINT, UINT) {
  if (nHotKeyId != ID_QUICK_HIDE_HOTKEY) return;
  // One key works both ways: the window's visibility decides whether it hides or comes back.
  if (IsWindowVisible()) {
    int notice = 0;
    if (ReadOptionInt(kOptionQuickHideNotice, notice) && notice == 1)
      TevTimedMessageBox(MB_ICONQUESTION, "系统快速隐藏，您可以按下相同的快捷键还原窗口", "等待", 5000, IDOK,
                         "\n等待时间: %i 秒", m_hWnd, nullptr);
    ShowWindow(SW_HIDE);
  } else {
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Shown while briefly topmost, the window comes up above the other programs; the next call
    // takes the topmost state away but leaves it in front.
    ShowWindow(SW_SHOW);
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
}

LRESULT CMainFrame::OnStockCodeMessage(WPARAM wParam, LPARAM) {
  if (m_wStyleFlags == 0) return 0;  // not yet created
  char code[16];
  // The code's digits are packed as hex digits, so hex formatting restores them: 0x600000 gives
  // "600000" and 0x1 gives "000001". At most eight digits come out, which fits the buffer.
  std::snprintf(code, sizeof code, "%06X", (unsigned)(wParam & 0xFFFFFFFF));
  CFrameWnd* page = GetActiveChildFrame(nullptr);
  if (!page) return 0;
  // The scope lives on this stack and its address goes out in lParam. That works because
  // SendMessage returns only after the page has handled it; the pointer is dead afterwards.
  StockScope scope;
  if (const CStockInfo* stock = FindStock(code, 0, FIND_CODE, TRUE)) {
    scope.code = stock->m_code;
    ::SendMessage(page->m_hWnd, g_nMsgCompileDragData, 0x1000, (LPARAM)&scope);
  }
  return 0;
}

void CMainFrame::OnOpenSplitPage() { OpenTemplatePage(26043, 1, nullptr, 0, 0); }

void CMainFrame::OnHelpTopics() {
  // No separator is added, so GetProgramDir must return a path that ends with one.
  CString path = GetProgramDir() + "HELP.CHM";
  ::ShellExecute(m_hWnd, "open", path, nullptr, nullptr, SW_SHOWNORMAL);
}

void CMainFrame::OnForwardCommand() {
  if (CFrameWnd* page = GetActiveChildFrame(nullptr)) ::SendMessage(page->m_hWnd, WM_COMMAND, 57669, 0);
}

void CMainFrame::OnInitMenu(CMenu* pMenu) { CMDIFrameWnd::OnInitMenu(pMenu); }

HMENU CMainFrame::GetWindowMenuPopup(HMENU hMenuBar) {
  if (!hMenuBar) return nullptr;
  // Searches the popups from the right for a direct item with an id from 57648 to 57663 (0xE130 to
  // 0xE13F), MFC's window commands. Nested submenus report the id -1, which lies outside the
  // range.
  for (int i = ::GetMenuItemCount(hMenuBar) - 1; i >= 0; --i) {
    HMENU popup = ::GetSubMenu(hMenuBar, i);
    if (!popup) continue;
    for (int j = 0, n = ::GetMenuItemCount(popup); j < n; ++j) {
      const UINT id = ::GetMenuItemID(popup, j);
      if (id > 57647 && id < 57664) return popup;
    }
  }
  return nullptr;
}

// ---- helpers of other windows

int CallMainFrameHelper(WORD mask) {
  CMainFrame* main = GetMainFrame();
  // Returns the masked bits, not 0 or 1: flags 21 with mask 16 give 16.
  return main ? (main->GetStyleFlags() & mask) : 0;
}

WORD GetStartStyleFlags() {
  // Pages with a caption strip of their own instead of the window caption: the user's choice.
  const BOOL captionBars = ::GetPrivateProfileInt("窗口", "页面标题栏", 0, GetAppProfilePath()) != 0;
  return (WORD)(5 | (captionBars ? 16 : 0));
}

void SetMainFrameStyleFlags(WORD value) {
  if (CMainFrame* main = GetMainFrame()) main->SetStyleFlags(value);
}

void CMainFrame::SetStyleFlags(WORD flags) {
  // A nonzero value also opens OnCompileUpdateData and OnStockCodeMessage, which answer 0 as long
  // as the flags are 0.
  m_wStyleFlags = flags;
  RemoveTabManager();
}

void CMainFrame::RemoveTabManager() {
  PageTabLink& link = GetPageTabLink();
  void* manager = link.getTabManager ? link.getTabManager() : nullptr;
  if (manager && link.detachTabManager) link.detachTabManager(manager);
}

int SendToActivePageView(WPARAM a, LPARAM b, int) {
  CFrameWnd* page = GetActiveChildFrame(nullptr);
  if (!page || !::IsWindow(AfxHwndOf(page))) return 0;
  CView* view = page->GetActiveView();
  if (!view || !::IsWindow(AfxHwndOf(view))) return 0;
  // The view takes the focus before it gets the key, as if the user had typed there. The result 1
  // means delivered, not that the view acted on it.
  view->SetFocus();
  ::SendMessage(AfxHwndOf(view), WM_KEYDOWN, a, b);
  return 1;
}

int ShowWindowIfChanged(CWnd* wnd, int nCmdShow) {
  if (!wnd) return 0;
  const BOOL visible = ::IsWindowVisible(AfxHwndOf(wnd));
  // Only SW_SHOW and SW_HIDE can be skipped, and then the command value itself is returned.
  // Otherwise the result is that of ShowWindow, the earlier visibility.
  if ((nCmdShow == SW_SHOW && visible) || (nCmdShow == SW_HIDE && !visible)) return nCmdShow;
  return wnd->ShowWindow(nCmdShow);
}

UINT TrackFrameworkPopupMenu(CWnd* owner, CMenu* menu, int x, int y, UINT flags) {
  if (!owner || !menu || !AfxHmenuOf(menu)) return 0;
  auto* popup = new CUiPopupMenuWnd;
  // Only the first item is looked at: when it opens a submenu, the menu is built as one that holds
  // popups.
  const bool isPopup = ::GetSubMenu(AfxHmenuOf(menu), 0) != nullptr;
  UINT result = 0;
  if (!popup->BuildFromMenu(AfxHwndOf(owner), AfxHmenuOf(menu), isPopup, false) ||
      !popup->Track(flags, x, y, nullptr, 0, nullptr, &result)) {
    // After a failed build or track the popup object still belongs to this function, and the
    // caller sees 0, the same as no choice.
    delete popup;
    return 0;
  }
  return result;
}
