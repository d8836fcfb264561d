/*
 * Catches the browser control's before-navigate notification, notes the address in a process-wide
 * record and passes the call on to the parent view. The history window's pointer is kept here as
 * well, in one shared slot.
 */
#include "pages/BrowseWnd.h"

#include "mfc/HtmlView.h"

IMPLEMENT_DYNCREATE(CQvBrowseWnd, CWnd)

NavigationRecord& GetNavigationRecord() {
  static NavigationRecord record;
  return record;
}

void CQvBrowseWnd::OnBeforeNavigate2(LPCSTR url, DWORD flags, LPCSTR targetFrame, const BYTE* postData,
                                     int postLength, LPCSTR headers, BOOL* cancel) {
  CByteArray bytes;
  if (postData && postLength > 0) {
    bytes.SetSize(postLength);
    memcpy(bytes.GetData(), postData, (size_t)postLength);
  }
  NavigationRecord& record = GetNavigationRecord();
  record.url = url ? url : "";
  // The flag is shared by all wrapper windows, so a second window's first navigation is passed on.
  if (record.seen) {
    CWnd* parent = GetParent();
    if (CBrowseNavigateSink* sink = dynamic_cast<CBrowseNavigateSink*>(parent))
      sink->OnBeforeNavigate2(record.url, flags, targetFrame ? targetFrame : "", bytes, headers ? headers : "", cancel);
    else if (CHtmlView* view = dynamic_cast<CHtmlView*>(parent))
      view->OnBeforeNavigate2(record.url, flags, targetFrame ? targetFrame : "", bytes, headers ? headers : "", cancel);
  }
  record.seen = 1;
}

BOOL CQvBrowseWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == WBN_BEFORENAVIGATE2) {
    NMWEBBROWSER* nm = reinterpret_cast<NMWEBBROWSER*>(lParam);
    // The view writes its decision straight into the notification through the cancel pointer, so
    // the sender can read it after this returns.
    OnBeforeNavigate2(nm->url, nm->flags, nm->targetFrame, nm->postData, nm->postLength, nm->headers, &nm->cancel);
    if (pResult) *pResult = 0;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

CWnd*& HistoryWindowSlot() {
  static CWnd* window = nullptr;
  return window;
}

void DestroyHistoryWindow() {
  // A reference, so the null set below clears the slot itself and a second call does nothing.
  CWnd*& window = HistoryWindowSlot();
  if (!window) return;
  if (::IsWindow(window->m_hWnd)) window->DestroyWindow();
  window = nullptr;
}
