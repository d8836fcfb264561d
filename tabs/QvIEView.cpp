#include "tabs/QvIEView.h"

#include "foundation/ProgramPaths.h"
#include "pages/PageFrameLink.h"
#include "tabs/QvHtmlManView.h"

IMPLEMENT_DYNCREATE(CQvIEView, CHtmlView)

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

}  // namespace

BOOL IsAddressAllowedFromContent(const CString& address) {
  if (Starts(address, "http:") || Starts(address, "https:") || Starts(address, "about:")) return TRUE;
  if (!Starts(address, "file:")) return FALSE;
  CString path = LocalPathOf(address);
  if (path.Find("..") >= 0) return FALSE;
  CString root = GetProgramDir();
  root.Replace('/', '\\');
  root.TrimLeft("/\\");
  root.MakeUpper();
  return !root.IsEmpty() && path.Left(root.GetLength()) == root;
}

CQvHtmlManView* CQvIEView::GetOwnerView() const { return DYNAMIC_DOWNCAST(CQvHtmlManView, GetParent()); }

void CQvIEView::NavigateTo(LPCSTR address) {
  if (CQvHtmlManView* owner = GetOwnerView()) owner->SetAddressText(GetLocationURL());
  m_strOwnAddress = address ? address : "";
  Navigate2(m_strOwnAddress);
}

void CQvIEView::OnBeforeNavigate2(LPCSTR url, DWORD flags, LPCSTR targetFrame, CByteArray& postData, LPCSTR headers,
                                  BOOL* cancel) {
  const CString address = url ? url : "";
  CQvHtmlManView* owner = GetOwnerView();
  CString upper = address;
  upper.MakeUpper();
  if (owner && upper.Find(kKeywordAddress) >= 0) {
    if (owner->SendMessage(HtmlClickUrlMessage(), 0, (LPARAM)(LPCSTR)address)) *cancel = TRUE;
    return;
  }
  // What a page's content asks for may not open the user's files or run anything.
  const BOOL own = !m_strOwnAddress.IsEmpty() && address.CompareNoCase(m_strOwnAddress) == 0;
  m_strOwnAddress.Empty();
  if (!own && !IsAddressAllowedFromContent(address)) {
    *cancel = TRUE;
    return;
  }
  if (owner) {
    owner->ActivatePageByData(this);
    owner->OnBeforeNavigate(address, flags, targetFrame, postData, headers, cancel);
  }
}

CString CQvIEView::GetInputTypeAt() const {
  return m_pBrowserApp && m_pBrowserApp->HasFocusedField() ? CString("text") : CString();
}

BOOL CQvIEView::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
    if (CQvHtmlManView* owner = GetOwnerView()) {
      owner->SendMessage(WM_KEYDOWN, VK_ESCAPE, pMsg->lParam);
      return TRUE;
    }
  }
  if (pMsg->message == WM_CHAR && GetInputTypeAt().IsEmpty()) {
    if (CFrameWnd* frame = GetActivePageFrameWnd()) {
      frame->SendMessage(WM_CHAR, pMsg->wParam, pMsg->lParam);
      return TRUE;
    }
  }
  return CHtmlView::PreTranslateMessage(pMsg);
}

void CQvIEView::OnDocumentComplete(LPCSTR url) {
  if (CQvHtmlManView* owner = GetOwnerView()) owner->SetAddressText(url);
  if (GetBrowserPageHooks().pageVisited) GetBrowserPageHooks().pageVisited(url, GetLocationName());
}

void CQvIEView::OnTitleChange(LPCSTR text) {
  m_strTitle = text ? text : "";
  if (CQvHtmlManView* owner = GetOwnerView()) owner->SetPageCaption(m_strTitle, this);
}

void CQvIEView::OnNewWindow2(LPCSTR url, BOOL* cancel) {
  *cancel = TRUE;
  CQvHtmlManView* owner = GetOwnerView();
  const CString address = url ? url : "";
  if (!owner || !IsAddressAllowedFromContent(address)) return;
  auto* page = reinterpret_cast<CQvIEView*>(owner->SendMessage(WM_TABVIEW_LAST_PAGE_CLOSED, 0, 0));
  if (page) {
    page->m_strOwnAddress = address;
    page->Navigate2(address);
  }
}

void CQvIEView::OnCommandStateChange(long command, BOOL enable) {
  if (command == CSC_NAVIGATEBACK) m_bCanBack = enable ? 1 : 0;
  if (command == CSC_NAVIGATEFORWARD) m_bCanForward = enable ? 1 : 0;
}
