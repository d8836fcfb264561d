#pragma once
// The wrapper window of an HTML view's browser control, which turns the control's navigation
// event into a call of the view (every navigation but the very first of the process), and the
// header object a list control attaches to its header.
#include "mfc/Afx.h"

// What the HTML view offers its wrapper.
class CBrowseNavigateSink {
 public:
  virtual ~CBrowseNavigateSink() = default;
  virtual void OnBeforeNavigate2(LPCSTR url, DWORD flags, LPCSTR targetFrame, const CByteArray& postData,
                                 LPCSTR headers, BOOL* cancel) = 0;
};

class CQvBrowseWnd : public CWnd {
  DECLARE_DYNCREATE(CQvBrowseWnd)
 public:
  // The browser control's pane id.
  static constexpr UINT kBrowserId = 0xE900;
  // postData may be null (no form data).
  void OnBeforeNavigate2(LPCSTR url, DWORD flags, LPCSTR targetFrame, const BYTE* postData, int postLength,
                         LPCSTR headers, BOOL* cancel);
  // The control's before-navigate notification, reflected by its view, comes here.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// The process-wide record of the last navigation.
struct NavigationRecord {
  CString url;
  int seen = 0;  // 1 after the first navigation of the process
};
NavigationRecord& GetNavigationRecord();

// The header of a list control; it knows the list's owner and changes nothing else.
class CListHeaderCtrl : public CHeaderCtrl {
 public:
  explicit CListHeaderCtrl(void* owner) : m_pOwner(owner) {}
  void* GetOwner() const { return m_pOwner; }

 private:
  void* m_pOwner;
};

// The history window of the page frame, when one exists (the frame registers and clears it).
CWnd*& HistoryWindowSlot();
// Shutdown: destroys the history window and forgets it.
void DestroyHistoryWindow();
