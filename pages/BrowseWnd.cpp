#include "pages/BrowseWnd.h"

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
  if (record.seen)
    if (CBrowseNavigateSink* sink = dynamic_cast<CBrowseNavigateSink*>(GetParent()))
      sink->OnBeforeNavigate2(record.url, flags, targetFrame ? targetFrame : "", bytes, headers ? headers : "", cancel);
  record.seen = 1;
}

CWnd*& HistoryWindowSlot() {
  static CWnd* window = nullptr;
  return window;
}

void DestroyHistoryWindow() {
  CWnd*& window = HistoryWindowSlot();
  if (!window) return;
  if (::IsWindow(window->m_hWnd)) window->DestroyWindow();
  window = nullptr;
}
