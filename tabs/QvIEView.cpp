/*
 * Runs one browser page inside a tab-hosting view and decides, for each navigation, whether the
 * page opens it, the owner or an enclosing dialog takes it, or it is refused. Navigations meet in
 * OnBeforeNavigate2, where a stored own address separates what the program chose from what page
 * content asked for. Title, address and load events go up to the owner, and new tabs are requested
 * from the parent by message. Keys pass through PreTranslateMessage first, which takes shortcuts
 * and hands typed characters to the frame unless a page field has the focus.
 */
#include "tabs/QvIEView.h"

#include "chartbase/SettingsFiles.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "pages/PageFrameLink.h"
#include "tabs/QvHtmlManView.h"
#include "uikit/TevBaseDialog.h"

// The favourites and go-typed commands map to an empty handler, so command routing ends at this
// page instead of carrying them further.
IMPLEMENT_DYNCREATE(CQvIEView, CMoreHtmlView)

BEGIN_MESSAGE_MAP(CQvIEView, CMoreHtmlView)
  ON_WM_CONTEXTMENU()
  ON_REGISTERED_MESSAGE(g_nMsgOnTitleChange, OnShowErrorPage)
  ON_COMMAND_RANGE(ID_BROWSER_BACK, ID_BROWSER_REFRESH, OnBrowserCommand)
  ON_UPDATE_COMMAND_UI(ID_BROWSER_BACK, OnUpdateBrowserCommand)
  ON_UPDATE_COMMAND_UI(ID_BROWSER_FORWARD, OnUpdateBrowserCommand)
  ON_COMMAND_RANGE(ID_BROWSER_FAVOURITES_MENU, ID_BROWSER_ADD_FAVOURITE, OnIgnoredCommand)
  ON_COMMAND_RANGE(ID_BROWSER_GO_TYPED, ID_BROWSER_GO_TYPED, OnIgnoredCommand)
END_MESSAGE_MAP()

namespace {

// "file:" addresses as a plain path with backslashes, upper-cased for comparison.
CString LocalPathOf(const CString& address) {
  // Escapes are decoded first: "%2E%2E" is a way up like any other.
  CString path;
  const CString raw = address.Mid(5);
  for (int i = 0; i < raw.GetLength(); ++i) {
    if (raw[i] == '%' && i + 2 < raw.GetLength() && isxdigit((unsigned char)raw[i + 1]) &&
        isxdigit((unsigned char)raw[i + 2])) {
      path += (char)strtol(raw.Mid(i + 1, 2), nullptr, 16);
      i += 2;
    } else {
      path += raw[i];
    }
  }
  path.TrimLeft("/\\");
  path.Replace('/', '\\');
  path.MakeUpper();
  return path;
}

BOOL Starts(const CString& text, LPCSTR prefix) {
  const int length = (int)strlen(prefix);
  return text.GetLength() >= length && text.Left(length).CompareNoCase(prefix) == 0;
}

// Clears one key's bit in the thread's keyboard state, so the rest of the key's messages do not
// act a second time.
void ReleaseKeyState(int key) {
  BYTE state[256] = {};
  if (!::GetKeyboardState(state)) return;
  // Clears only the "down" bit and keeps the toggle bit. KeyDown reads the same thread state, so a
  // repeat of the letter key no longer passes the modifier test.
  state[key] &= 0x7F;
  ::SetKeyboardState(state);
}

BOOL KeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

}  // namespace

CString BrowserTabCaption(const CString& title) {
  if (title.GetLength() <= kBrowserTabCaptionBytes) return title;
  // Never half a double-byte character: count lead bytes up to the cut.
  int cut = 0;
  while (cut < kBrowserTabCaptionBytes) {
    const int step = ((BYTE)title[cut] >= 0x81 && cut + 1 < title.GetLength()) ? 2 : 1;
    // With 19 single-byte characters followed by a double-byte one, cut is 19 and step 2; 21
    // exceeds 20, so the caption keeps 19 bytes plus "...".
    if (cut + step > kBrowserTabCaptionBytes) break;
    cut += step;
  }
  return title.Left(cut) + "...";
}

BOOL IsUnreachablePageError(DWORD statusCode) {
  // The layer's own failures (negative) stand for the address-level errors of the range
  // 0x800C0002-0x800C0300; answers of a server (4xx, 5xx) show as the server sent them.
  if (statusCode >= 0x800C0002u && statusCode <= 0x800C0300u) return TRUE;
  // Going through int restores the sign of the layer's negative codes, whatever the width of long.
  const long code = (long)(int)statusCode;
  return code == WBE_NOT_FOUND || code == WBE_CONNECT || code == WBE_TIMEOUT || code == WBE_REFUSED_SCHEME ||
         code == WBE_TOO_LARGE || code == WBE_OFFLINE;
}

BOOL IsAddressAllowedFromContent(const CString& address) {
  if (Starts(address, "http:") || Starts(address, "https:") || Starts(address, "about:")) return TRUE;
  if (!Starts(address, "file:")) return FALSE;
  CString path = LocalPathOf(address);
  // Refuses ".." anywhere in the decoded path, even inside a file name, since the prefix test
  // below compares text and does not resolve the path.
  if (path.Find("..") >= 0) return FALSE;
  CString root = GetProgramDir();
  root.Replace('/', '\\');
  root.TrimLeft("/\\");
  root.MakeUpper();
  // An empty root must fail here: every path starts with an empty string, so the comparison alone
  // would accept all local files.
  return !root.IsEmpty() && path.Left(root.GetLength()) == root;
}

CQvHtmlManView* CQvIEView::GetOwnerView() const { return DYNAMIC_DOWNCAST(CQvHtmlManView, GetParent()); }

CTevBaseDialog* CQvIEView::GetHostDialog() const {
  CQvHtmlManView* owner = GetOwnerView();
  // The search starts above the owner, so a page without an owner view counts as not being in a
  // dialog.
  for (CWnd* window = owner ? owner->GetParent() : nullptr; window; window = window->GetParent())
    if (auto* dialog = DYNAMIC_DOWNCAST(CTevBaseDialog, window)) return dialog;
  return nullptr;
}

CWnd* CQvIEView::GetInfoDialog() const {
  // The class is looked up by its runtime name, which avoids a dependency on its header; when it
  // is not registered the answer is null.
  CRuntimeClass* browserClass = CRuntimeClass::FromName("CDlgZarnetDataBrowse");
  if (!browserClass) return nullptr;
  for (CWnd* window = GetParent(); window; window = window->GetParent())
    if (window->IsKindOf(browserClass)) return window;
  return nullptr;
}

void CQvIEView::NavigateTo(LPCSTR address) {
  if (CQvHtmlManView* owner = GetOwnerView()) owner->SetAddressText(GetLocationURL());
  // Must be stored before Navigate2, because OnBeforeNavigate2 compares the requested address with
  // it and would otherwise hold a local page to the content rules.
  m_strOwnAddress = address ? address : "";
  Navigate2(m_strOwnAddress);
}

void CQvIEView::OnBeforeNavigate2(LPCSTR url, DWORD flags, LPCSTR targetFrame, CByteArray& postData, LPCSTR headers,
                                  BOOL* cancel) {
  const CString address = url ? url : "";
  // Addresses the user listed under "过滤地址" with a value other than 0 are never opened.
  if (!address.IsEmpty() && ReadProfileIntDefault("过滤地址", address, 0, GetProfileIniPath()) != 0) {
    *cancel = TRUE;
    return;
  }
  CQvHtmlManView* owner = GetOwnerView();
  CString upper = address;
  upper.MakeUpper();
  if (owner && upper.Find("CLOSEWINDOW") >= 0) {
    *cancel = TRUE;
    // Posted rather than sent, so this callback returns before the owner acts. The message number
    // as wParam and a zero lParam tell it apart from the sent form below, which carries an
    // address.
    owner->PostMessage(HtmlClickUrlMessage(), HtmlClickUrlMessage(), 0);
    return;
  }
  if (upper.Find(kKeywordAddress) >= 0) {
    *cancel = TRUE;
    // Sent, not posted, because lParam points into the local string. The navigation is cancelled
    // even when no owner or no "&" is present.
    if (owner && address.Find('&') >= 0) owner->SendMessage(HtmlClickUrlMessage(), 0, (LPARAM)(LPCSTR)address);
    return;
  }
  if (upper.Find("ZARNETATTATCH") >= 0 || upper.Find("ZARNETRESERVATION") >= 0) {
    // The dialog claims the address by answering nonzero; on zero, or without a dialog, it goes on
    // through the ordinary checks.
    if (CWnd* dialog = GetInfoDialog(); dialog && dialog->SendMessage(HtmlClickUrlMessage(), 0, (LPARAM)(LPCSTR)address)) {
      *cancel = TRUE;
      return;
    }
  }
  // What a page's content asks for may not open the user's files or run anything.
  const BOOL own = !m_strOwnAddress.IsEmpty() && address.CompareNoCase(m_strOwnAddress) == 0;
  // The own address is good for one navigation only. Left in place, it would let a later link to
  // the same address skip the content check.
  m_strOwnAddress.Empty();
  if (!own && !IsAddressAllowedFromContent(address)) {
    *cancel = TRUE;
    return;
  }
  if (owner && !address.IsEmpty()) {
    owner->ActivatePageByData(this);
    owner->OnBeforeNavigate(address, flags, targetFrame, postData, headers, cancel);
    owner->LayoutView(CRect(0, 0, 0, 0), -1);
  }
  *cancel = FALSE;
}

void CQvIEView::OnInitialUpdate() {
  if (!GetOffline()) SetOffline(TRUE);
}

void CQvIEView::OnNavigateComplete2(LPCSTR) {
  if (CQvHtmlManView* owner = GetOwnerView()) owner->SetAddressText(GetLocationURL());
}

void CQvIEView::OnNavigateError(LPCSTR url, LPCSTR targetFrame, DWORD statusCode, BOOL* cancel) {
  if (!IsUnreachablePageError(statusCode)) {
    CMoreHtmlView::OnNavigateError(url, targetFrame, statusCode, cancel);
    return;
  }
  *cancel = TRUE;
  // This registered message maps to OnShowErrorPage in this class, so the error page loads after
  // the failed navigation's callback has returned. OnTitleChange sends the same message to a
  // different window, with a title in lParam.
  PostMessage(g_nMsgOnTitleChange, 0, 0);
}

BOOL CQvIEView::ShowErrorPage() {
  const CString path = GetSpecialPath(SF_SETTING) + "default.htm";
  if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) return FALSE;
  // Marked as own so that the page opens wherever the settings folder lies, even outside the
  // program folder.
  m_strOwnAddress = "file:\\" + path;
  Navigate2(m_strOwnAddress);
  return TRUE;
}

void CQvIEView::OnStatusTextChange(LPCSTR text) {
  m_strStatus = text ? text : "";
  // Progress texts and a repeat of the title are dropped, leaving the status empty.
  if (m_strStatus.Find("完毕") >= 0 || m_strStatus.Find("正在打开网页") >= 0 || m_strStatus.CompareNoCase(m_strTitle) == 0)
    m_strStatus.Empty();
}

CString CQvIEView::GetInputTypeAt() const {
  return m_pBrowserApp && m_pBrowserApp->HasFocusedField() ? CString("text") : CString();
}

BOOL CQvIEView::PreTranslateMessage(MSG* pMsg) {
  // The range covers the keyboard messages, from WM_KEYDOWN upwards; everything else goes straight
  // to the base class.
  if (pMsg->message < 0x100 || pMsg->message > 0x109) return CMoreHtmlView::PreTranslateMessage(pMsg);
  CQvHtmlManView* owner = GetOwnerView();
  if (pMsg->wParam == VK_ESCAPE) {
    if (CTevBaseDialog* dialog = GetHostDialog()) dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    else if (owner && pMsg->message == WM_KEYDOWN) owner->OnEscape(1);
    return TRUE;
  }
  // In character messages wParam is a character, not a virtual key, so a typed capital "N" or "X"
  // must not be taken for a shortcut.
  const BOOL keyMessage = pMsg->message != WM_CHAR && pMsg->message != WM_SYSCHAR && pMsg->message != WM_DEADCHAR &&
                          pMsg->message != WM_SYSDEADCHAR;
  if (keyMessage && pMsg->wParam == 'N' && KeyDown(VK_CONTROL)) {
    // Only the press opens a tab; its release is taken without a second one.
    if (pMsg->message == WM_KEYDOWN) {
      const CString location = GetLocationURL();
      auto* page = reinterpret_cast<CWnd*>(GetParent() ? GetParent()->SendMessage(WM_BROWSER_NEW_TAB, 1, 0) : 0);
      if (auto* view = page && ::IsWindow(page->m_hWnd) ? DYNAMIC_DOWNCAST(CQvIEView, page) : nullptr) {
        // The new tab repeats an address this page already shows, so it is marked as own; a local
        // page would otherwise face the content check again.
        view->SetOwnAddress(location);
        view->Navigate(location);
      }
      ReleaseKeyState(VK_CONTROL);
    }
    return TRUE;
  }
  if (keyMessage && pMsg->wParam == 'X' && KeyDown(VK_CONTROL) && KeyDown(VK_SHIFT)) {
    if (pMsg->message == WM_KEYDOWN) {
      // Closing may take this page with it, so nothing after this call should use its members;
      // ReleaseKeyState is a free function.
      if (owner) owner->CloseActivePage();
      ReleaseKeyState(VK_SHIFT);
    }
    return TRUE;
  }
  // Without a browser object GetInputTypeAt is empty too, so characters then also go to the frame.
  // With no frame they stay with the page.
  if (pMsg->message == WM_CHAR && GetInputTypeAt().IsEmpty()) {
    if (CFrameWnd* frame = GetActivePageFrameWnd()) {
      frame->SendMessage(WM_CHAR, pMsg->wParam, pMsg->lParam);
      return TRUE;
    }
  }
  return CMoreHtmlView::PreTranslateMessage(pMsg);
}

void CQvIEView::OnDocumentComplete(LPCSTR url) {
  if (CQvHtmlManView* owner = GetOwnerView()) owner->SetAddressText(url);
  // The hook is optional and is called only when a view above has set it.
  if (GetBrowserPageHooks().pageVisited) GetBrowserPageHooks().pageVisited(url, GetLocationName());
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_BROWSER_DOCUMENT_DONE, 0, 0);
}

void CQvIEView::OnTitleChange(LPCSTR text) {
  m_strTitle = text ? text : "";
  if (CQvHtmlManView* owner = GetOwnerView()) owner->SetTabText(this, m_strTitle);
  // The window above the browser page (a notice window, a dialog) shows the title as its caption.
  if (CWnd* parent = GetParent(); parent && parent->GetParent())
    parent->GetParent()->SendMessage(g_nMsgOnTitleChange, 0, (LPARAM)(LPCSTR)m_strTitle);
}

void CQvIEView::OnNewWindow2(LPCSTR url, BOOL* cancel) {
  // Inside a dialog the browser's own rule holds.
  if (GetHostDialog()) return;
  *cancel = TRUE;
  const CString address = url ? url : "";
  // The check belongs here, before the address is stamped as own on the new page, because that
  // stamp makes OnBeforeNavigate2 skip it. Cancel is already set, so a refused address opens no
  // window at all.
  if (!GetParent() || !IsAddressAllowedFromContent(address)) return;
  auto* page = reinterpret_cast<CWnd*>(GetParent()->SendMessage(WM_BROWSER_NEW_TAB, 0, 0));
  if (auto* view = page && ::IsWindow(page->m_hWnd) ? DYNAMIC_DOWNCAST(CQvIEView, page) : nullptr) {
    view->m_strOwnAddress = address;
    view->Navigate2(address);
  }
}

void CQvIEView::OnCommandStateChange(long command, BOOL enable) {
  // Keeps the last reported state for the menu and toolbar updates; other command numbers change
  // nothing.
  if (command == CSC_NAVIGATEBACK) m_bCanBack = enable ? 1 : 0;
  if (command == CSC_NAVIGATEFORWARD) m_bCanForward = enable ? 1 : 0;
}

HRESULT CQvIEView::OnShowContextMenu() const { return GetHostDialog() ? S_OK : S_FALSE; }

void CQvIEView::OnContextMenu(CWnd* window, CPoint point) {
  if (OnShowContextMenu() == S_OK) return;
  // Outside a dialog the menu is the parent's: the point is passed on packed in lParam, as
  // WM_CONTEXTMENU expects.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_CONTEXTMENU, (WPARAM)(window ? window->m_hWnd : m_hWnd),
                                                      MAKELPARAM(point.x, point.y));
}

void CQvIEView::OnBrowserCommand(UINT id) {
  switch (id) {
    case ID_BROWSER_BACK: GoBack(); break;
    case ID_BROWSER_FORWARD: GoForward(); break;
    case ID_BROWSER_STOP: Stop(); break;
    case ID_BROWSER_REFRESH: Refresh(); break;
    default: break;
  }
}

void CQvIEView::OnUpdateBrowserCommand(CCmdUI* ui) {
  // Only the back and forward ids are mapped to this handler, so anything that is not back is
  // forward.
  ui->Enable(ui->m_nID == ID_BROWSER_BACK ? m_bCanBack : m_bCanForward);
}

BOOL CQvIEView::Print() { return ExecWB(OLECMDID_PRINT, -1, nullptr) == S_OK; }
