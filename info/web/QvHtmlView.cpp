/*
 * Makes browser views and turns some of the addresses their pages go to into actions of the
 * terminal. OnInitialUpdate picks the first address, so m_strStartUrl and m_pHost have to be set
 * before it runs. Later navigations pass through OnBeforeNavigate2, which asks the host, then
 * RunLinkCommand, then tries the Tev commands, and lets the browser load what is left.
 * RunLinkCommand and RunMenuCommand fill a stock item, open a page frame and point its view at the
 * item.
 */
#include "info/web/QvHtmlView.h"

#include <cstdlib>
#include <cstring>

#include "foundation/FileRoutines.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextCodec.h"
#include "globals/Messages.h"
#include "market/StockFind.h"
#include "pageframe/InfoLinks.h"
#include "pageframe/QvChildFrame.h"
#include "pages/PageFrameLink.h"
#include "pages/ViewCutPage.h"

namespace {

constexpr UINT kHtmlPageCommandFirst = 29794, kHtmlPageCommandLast = 30294;
constexpr UINT kHtmlBackCommand = 30009;
constexpr UINT kHtmlConnectInfoCommand = 30034;
constexpr int kReportTemplate = 26201, kMultiFigureTemplate = 29856, kTechTemplate = -1;

CString g_strHtmlHomeAddress;
WebViewHooks g_webViewHooks;

CQvChildFrame* HtmlActiveFrame() { return DYNAMIC_DOWNCAST(CQvChildFrame, GetActivePageFrameWnd()); }

CViewCutPage* HtmlPageViewOfTemplate(int templateId) {
  auto* frame = DYNAMIC_DOWNCAST(CQvChildFrame, OpenTemplatePageFrame(templateId, 1, 0, nullptr));
  return frame ? DYNAMIC_DOWNCAST(CViewCutPage, frame->GetCutPageView()) : nullptr;
}

void HtmlApplyTarget(CViewCutPage* view, StockItemInfo* item) {
  view->ChangeStock(item, 1, 1, 0, 0);
  view->RecalcLayout(CRect(0, 0, 0, 0), -1);
  view->Redraw();
}

// Full-width question marks of a link text are the address's own "?".
CString HtmlLinkText(CString text) {
  text.Replace("？", "?");
  return text;
}

// SendMessage returns after the frame has handled the message, so the scope can live on the stack;
// posting it would leave the receiver a dead pointer. A title longer than the field is cut.
BOOL HtmlSendScope(CWnd* frame, int id, const CString& title, WPARAM command) {
  StockScope scope;
  scope.id = id;
  const int n = std::min(title.GetLength(), (int)sizeof scope.title - 1);
  std::memcpy(scope.title, (LPCSTR)title, (size_t)n);
  frame->SendMessage(g_nMsgCompileDragData, command, (LPARAM)&scope);
  return TRUE;
}

}  // namespace

WebViewHooks& GetWebViewHooks() { return g_webViewHooks; }

// Slashes become backslashes before the test, so IsSafeRelativeName sees the very text that is
// appended to the program folder. An empty or refused name gives an empty string.
CString ProgramFileOfLink(const CString& name) {
  CString relative = HtmlLinkText(name);
  relative.Replace('/', '\\');
  if (relative.IsEmpty() || !IsSafeRelativeName(relative)) return CString();
  return GetProgramDir() + relative;
}

// Schemes are matched without regard to case, but the address is returned as written. A plain
// "right.htm" becomes "file:" plus its full path.
CString RightPanelPageAddress(const CString& page) {
  CString lower = page;
  lower.MakeLower();
  for (LPCSTR scheme : {"http:", "https:", "file:", "res:", "about:"})
    if (lower.Left((int)strlen(scheme)) == scheme) return page;
  const CString path = ProgramFileOfLink(page);
  return path.IsEmpty() ? CString() : "file:" + path;
}

CQvHtmlView* CreatePageWebView(CWnd* parent, UINT id, const CString& page) {
  if (!parent || !::IsWindow(parent->m_hWnd)) return nullptr;
  auto* view = new CQvHtmlView;
  view->m_bForwardFunctionKeys = 1;
  view->m_strStartUrl = RightPanelPageAddress(page);
  // An empty address would make OnInitialUpdate load the profile's home page in place of the
  // refused one.
  if (view->m_strStartUrl.IsEmpty()) view->m_strStartUrl = "about:blank";
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, id, nullptr)) return nullptr;
  view->OnInitialUpdate();
  return view;
}

CQvHtmlView* CreateRightPanelWebView(CWnd* parent) {
  const CString page =
      ReadProfileStringCopy("选项", "右边小图htm", "right.htm", GetSpecialPath(SF_SETTING) + "FilterMenu.cfg");
  return CreatePageWebView(parent, 10163, page);
}

IMPLEMENT_DYNCREATE(CQvHtmlView, CHtmlView)

BEGIN_MESSAGE_MAP(CQvHtmlView, CHtmlView)
  ON_WM_SIZE()
  ON_WM_MOUSEACTIVATE()
  ON_COMMAND_RANGE(kHtmlPageCommandFirst, kHtmlPageCommandLast, OnPageCommand)
END_MESSAGE_MAP()

CQvHtmlView::CQvHtmlView() { m_pageItem.Clear(); }

CQvHtmlView::~CQvHtmlView() = default;

CString CQvHtmlView::GetHomeAddress() { return g_strHtmlHomeAddress; }

BOOL CQvHtmlView::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                         UINT nID, CCreateContext* pContext) {
  return CHtmlView::Create(lpszClassName, lpszWindowName, dwStyle & ~WS_BORDER, rect, pParentWnd, nID, pContext);
}

// A hosted view loads just its own start address and leaves the shared home address and
// m_bNavigated alone. Without a host the order is m_strStartUrl, the profile entry, then
// webmenu.htm.
void CQvHtmlView::OnInitialUpdate() {
  if (m_pHost) {
    if (!m_strStartUrl.IsEmpty()) Navigate2(m_strStartUrl);
    return;
  }
  CString address = m_strStartUrl;
  if (address.IsEmpty()) {
    // The profile's home page is an address, or a file of the program folder by its relative name.
    address = AfxGetApp() ? AfxGetApp()->GetProfileString("首页超文本", "首页超文本", "") : CString();
    const CString page = address.IsEmpty() ? CString() : RightPanelPageAddress(address);
    if (!page.IsEmpty()) address = page;
  }
  if (address.IsEmpty()) address.Format("%swebmenu.htm", (LPCSTR)GetSpecialPath(SF_SELFMENU));
  g_strHtmlHomeAddress = address;
  Navigate2(address);
  m_bNavigated = 1;
}

void CQvHtmlView::OnBeforeNavigate2(LPCSTR url, DWORD, LPCSTR, CByteArray&, LPCSTR, BOOL* cancel) {
  *cancel = FALSE;
  // The start address is not reported, so the view's own first load does not count as a click. A
  // nonzero answer means the host has dealt with the address, and the commands below are not
  // tried.
  if (m_pHost && url && m_strStartUrl.CompareNoCase(url) != 0 && ::IsWindow(m_pHost->m_hWnd) &&
      m_pHost->SendMessage(g_nMsgHtmlClickUrl, 0, (LPARAM)url) != 0) {
    *cancel = TRUE;
    return;
  }
  if (url == nullptr) return;
  if (RunLinkCommand(url)) {
    *cancel = TRUE;
    return;
  }
  // Null when there is no host or it does not implement CHtmlCommandHost. The command addresses
  // are cancelled even then, so the browser does not try to load them.
  auto* commands = dynamic_cast<CHtmlCommandHost*>(m_pHost);
  const CString express = GetCommandParam(url, "TevExpressCommand", '-');
  if (!express.IsEmpty()) {
    *cancel = TRUE;
    if (commands) commands->RunExpressCommand(express);
    return;
  }
  const CString name = GetCommandName(url);
  if (name.CompareNoCase("TevAddUsrCommand=") == 0) {
    *cancel = TRUE;
    const CString parameter = GetCommandParam(url, "", '?');
    if (!parameter.IsEmpty() && commands) commands->RunAddUserCommand(parameter);
  } else if (name.CompareNoCase("TevHttpConnectCommand") == 0) {
    if (CQvChildFrame* frame = HtmlActiveFrame()) frame->SendMessage(WM_COMMAND, kHtmlConnectInfoCommand, 0);
    *cancel = TRUE;
  } else if (name.CompareNoCase("TevDownIndexCommand") == 0) {
    *cancel = TRUE;
  }
}

void CQvHtmlView::OnDocumentComplete(LPCSTR url) {
  CHtmlView::OnDocumentComplete(url);
  // wParam tells the host the two events apart: 0 is a click with its address in lParam, the
  // message number is a finished document. In the second case lParam is not a pointer.
  if (m_pHost && ::IsWindow(m_pHost->m_hWnd)) m_pHost->SendMessage(g_nMsgHtmlClickUrl, g_nMsgHtmlClickUrl, g_nMsgHtmlClickUrl);
}

void CQvHtmlView::OnSize(UINT nType, int cx, int cy) {
  CHtmlView::OnSize(nType, cx, cy);
  if (!m_pBrowserWnd || !::IsWindow(m_pBrowserWnd->m_hWnd)) return;
  CRect client;
  GetClientRect(client);
  ::AdjustWindowRectEx(client, (DWORD)::GetWindowLong(m_pBrowserWnd->m_hWnd, GWL_STYLE), FALSE, WS_EX_CLIENTEDGE);
  // The rectangle was enlarged by the browser's edge, so that the edge lies outside the view and
  // is clipped. With an edge of 2 pixels, a 300 by 200 client area gives 304 by 204 at (-2,-2).
  m_pBrowserWnd->SetWindowPos(nullptr, client.left, client.top, client.Width(), client.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

int CQvHtmlView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  // Hosted in a dialog the view never tries to become a frame's active view.
  if (pDesktopWnd && pDesktopWnd->IsKindOf(RUNTIME_CLASS(CView))) return CHtmlView::OnMouseActivate(pDesktopWnd, nHitTest, message);
  return 0;
}

void CQvHtmlView::OnPageCommand(UINT id) {
  CQvChildFrame* frame = HtmlActiveFrame();
  if (!frame) return;
  if (id == kHtmlBackCommand) {
    if (auto* main = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd())) ::SendMessage(main->m_hWndMDIClient, WM_MDINEXT, 0, 0);
    // WM_MDINEXT may have activated another child, so the frame is looked up again before it is
    // asked for data.
    if (CQvChildFrame* now = HtmlActiveFrame()) now->RequestPageData();
    return;
  }
  frame->SendMessage(WM_COMMAND, id, 0);
}

void CQvHtmlView::FocusBrowser() {
  if (m_pBrowserWnd && ::IsWindow(m_pBrowserWnd->m_hWnd)) m_pBrowserWnd->SetFocus();
}

void CQvHtmlView::SetMainMenuTitle(CView* view) {
  if (view && view->GetDocument()) view->GetDocument()->SetTitle("主菜单");
}

// ---- command addresses

CString CQvHtmlView::GetCommandName(LPCSTR url) {
  // The name is what follows the first "?" in the part before the first "&", less its last
  // character, whatever that is: "p?TevDownIndexCommand/&1" gives "TevDownIndexCommand".
  CStringArray parts;
  if (url == nullptr || SplitStringByText(url, "&", parts) < 2) return CString();
  CStringArray pieces;
  if (SplitStringByText(parts[0], "?", pieces) < 2) return CString();
  CString name = pieces[1];
  return name.IsEmpty() ? name : name.Left(name.GetLength() - 1);
}

// Mode '-' starts after the last "?", or after the last "/" if there is none; another mode is
// itself the separator. The tail must begin with the keyword: "p?TevExpressCommanda=1" gives
// "a=1". A missing separator, a missing keyword and an empty parameter all give an empty string.
CString CQvHtmlView::GetCommandParam(LPCSTR url, LPCSTR keyword, char mode) {
  if (url == nullptr) return CString();
  const CString text = url;
  int anchor = -1;
  if (mode == '-') {
    anchor = text.ReverseFind('?');
    if (anchor < 0) anchor = text.ReverseFind('/');
  } else {
    anchor = text.ReverseFind(mode);
  }
  if (anchor < 0) return CString();
  const CString tail = text.Mid(anchor + 1);
  const CString key = keyword ? keyword : "";
  if (key.IsEmpty()) return tail;
  if (tail.GetLength() < key.GetLength()) return CString();
  if (tail.Left(key.GetLength()).CompareNoCase(key) != 0) return CString();
  return tail.Mid(key.GetLength());
}

// Returning 1 stops the navigation; 0 lets OnBeforeNavigate2 go on to its other commands. Without
// an active page frame no keyword is recognised.
int CQvHtmlView::RunLinkCommand(LPCSTR url) {
  CQvChildFrame* frame = HtmlActiveFrame();
  if (!frame || url == nullptr) return 0;
  CStringArray parts;
  if (SplitStringByText(url, "&", parts) < 3) return 0;
  const CString keyword = parts[1];
  if (keyword.CompareNoCase("report") == 0) {
    CViewCutPage* view = HtmlPageViewOfTemplate(kReportTemplate);
    if (!view) return 0;
    StockItemInfo item;
    item.Clear();
    item.category = 130;
    item.flags = 0x8100;
    // The market is written in hexadecimal: "1101" becomes 0x1101.
    item.code.wMarketType = (WORD)std::strtol(parts[2], nullptr, 16);
    if (parts.GetSize() >= 4) {
      const int n = std::min(parts[3].GetLength(), (int)sizeof item.name);
      std::memcpy(item.name, (LPCSTR)parts[3], (size_t)n);
      item.flags = 0x8300;
    }
    HtmlApplyTarget(view, &item);
    return 1;
  }
  if (keyword.CompareNoCase("page") == 0) {
    if (g_webViewHooks.openPageByName) g_webViewHooks.openPageByName(parts[2]);
    return 1;
  }
  if (keyword.CompareNoCase("file") == 0) {
    // A page names files of the program's folder only: a name that climbs out is refused.
    const CString path = ProgramFileOfLink(parts[2]);
    // A refused name sends nothing but still counts as handled, which keeps the browser from
    // loading the link.
    if (!path.IsEmpty()) HtmlSendScope(frame, 1, path, 0x1013);
    return 1;
  }
  // Tested after the fixed keywords, so those win over a menu link type of the same name. The page
  // leaves out the scheme, which is added here.
  if (const int type = GetMenuLinkType(keyword); type != 0) {
    HtmlSendScope(frame, type, "http://" + HtmlLinkText(parts[2]), 0x1013);
    return 1;
  }
  return 0;
}

// In "n;v", n chooses the kind of target and v its flags. A stock is picked before a page is
// opened, so a pick that returns 0 leaves the current page alone.
int CQvHtmlView::RunMenuCommand(LPCSTR text) {
  CQvChildFrame* frame = HtmlActiveFrame();
  if (text == nullptr || *text == 0 || !frame) return 0;
  CStringArray parts;
  SplitStringByText(text, ";", parts);
  const int n = std::atol(parts[0]);
  const BOOL hasValue = parts.GetSize() > 1 && !parts[1].IsEmpty();
  const DWORD value = hasValue ? (DWORD)std::atol(parts[1]) : 0;
  StockItemInfo item;
  item.Clear();
  item.category = n;
  CViewCutPage* target = nullptr;
  auto pick = [&](int mode) { return PickStock(mode, &item) != 0; };
  if (n >= 16 && n <= 34) {
    CStockInfo* index = GetReferenceIndexStock(n);
    if (!index) return 0;
    CopyCodeOfStock(&item.code, index);
  } else if (n == 80) {
    if (!hasValue) return 0;
    item.flags = value;
  } else if (n == 36 || n == 96 || n == 105) {
    // The value is cut to 16 bits: "36;65584" (0x10030) leaves 0x30, the same as the default.
    item.flags = hasValue ? (WORD)value : 0x30;
    if (!pick(0x800)) return 0;
  } else if (n == 130 || n == 256) {
    item.flags = hasValue ? value | 0x8000 : 0x8100;
    item.code.wMarketType = 0x1101;
    if (!pick(0x1000)) return 0;
    // For 256 the picked stock's code is wiped, while the other fields of the item stay.
    if (n == 256) std::memset(item.code.szCode, 0, sizeof item.code.szCode);
    target = HtmlPageViewOfTemplate(n == 130 ? kReportTemplate : kMultiFigureTemplate);
    if (!target) return 0;
  } else if (n == 272) {
    item.flags = hasValue ? value | 0x100 : 0x140;
    item.code.wMarketType = 0x1101;
    if (!pick(0x1000)) return 0;
    // The low byte chooses the page: "272;74" gives 0x14A, so 0x4A and the multi-figure template;
    // the default 0x140 gives the report.
    target = HtmlPageViewOfTemplate((item.flags & 0xFF) == 0x4A ? kMultiFigureTemplate : kReportTemplate);
    if (!target) return 0;
  } else {
    return 0;
  }
  m_pageItem = item;
  if (!target) target = HtmlPageViewOfTemplate(kTechTemplate);
  if (!target) return 0;
  HtmlApplyTarget(target, &item);
  return 1;
}

// ---- keys

// Characters typed into a field of the page stay with it; elsewhere in the page they are the
// terminal's stock-code entry.
BOOL CQvHtmlView::TypingGoesToPage() const { return m_pBrowserApp != nullptr && m_pBrowserApp->HasFocusedField(); }

BOOL CQvHtmlView::PreTranslateMessage(MSG* pMsg) {
  const UINT message = pMsg->message;
  if (m_bForwardFunctionKeys && message == WM_KEYDOWN && pMsg->wParam >= VK_F1 && pMsg->wParam <= VK_F12) {
    CQvChildFrame* frame = HtmlActiveFrame();
    // With no frame or view to take the key, it goes on to the base class at the end.
    if (CView* view = frame ? frame->GetCutPageView() : nullptr) {
      view->SetActiveWindow();
      view->SendMessage(WM_KEYDOWN, pMsg->wParam, pMsg->lParam);
      return FALSE;
    }
  } else if (m_bForwardFunctionKeys) {
    // Escape and the arrows keep their page meaning below.
  } else if (!m_pHost && message >= WM_KEYFIRST && message <= WM_KEYLAST) {
    if (message == WM_KEYDOWN && !TypingGoesToPage()) {
      if (pMsg->wParam == VK_ESCAPE) {
        GoBack();
      } else if (pMsg->wParam == VK_LEFT || pMsg->wParam == VK_UP || pMsg->wParam == VK_RIGHT || pMsg->wParam == VK_DOWN) {
        // The arrows walk the page's links and fields as Tab and Shift+Tab do.
        BYTE keys[256];
        ::GetKeyboardState(keys);
        const BOOL back = pMsg->wParam == VK_LEFT || pMsg->wParam == VK_UP;
        const BYTE shift = keys[VK_SHIFT];
        // The high bit of a key state means held down, so the Tab sent for Left or Up acts as
        // Shift+Tab.
        if (back) keys[VK_SHIFT] |= 0x80;
        ::SetKeyboardState(keys);
        pMsg->wParam = VK_TAB;
        const BOOL result = CHtmlView::PreTranslateMessage(pMsg);
        ::GetKeyboardState(keys);
        // The state is read again and just the Shift byte put back, so other changes made during
        // the call survive. Without this, Shift would seem held after a Left arrow.
        keys[VK_SHIFT] = shift;
        ::SetKeyboardState(keys);
        return result;
      }
    } else if (message == WM_CHAR) {
      const WPARAM c = pMsg->wParam;
      if (c != 13 && c != 27 && !(c >= 37 && c <= 40) && !TypingGoesToPage()) {
        if (CQvChildFrame* frame = HtmlActiveFrame()) frame->SendMessage(WM_CHAR, pMsg->wParam, pMsg->lParam);
        return TRUE;
      }
    }
  } else if (m_pHost) {
    // Unlike the branch above, a hosted view forwards each character typed outside a field, Enter
    // and Escape included.
    if (message == WM_CHAR && !TypingGoesToPage()) {
      if (CQvChildFrame* frame = HtmlActiveFrame()) frame->SendMessage(WM_CHAR, pMsg->wParam, pMsg->lParam);
      return TRUE;
    }
    if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) return TRUE;
  }
  // Right clicks are swallowed so that the browser's menu does not open. This line also serves a
  // view without host that forwards function keys, since that mode skips the branches above.
  if (!m_pHost && (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP)) return TRUE;
  return CHtmlView::PreTranslateMessage(pMsg);
}
