#pragma once
// CHtmlView: a view that hosts the layer's web browser control (WC_WEBBROWSER) as its pane
// AFX_IDW_PANE_FIRST, sized to the view, and turns the control's notifications into the view's
// event operations. The browser window object may be a subclass's own (CreateBrowserWindow); it
// sees the notifications first, reflected, and a notification it takes does not reach the view.
#include <string>

#include "mfc/Afx.h"
#include "win32/WebBrowser.h"

class CHtmlView : public CView {
  DECLARE_DYNCREATE(CHtmlView)
 public:
  CHtmlView();
  ~CHtmlView() override;

  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, CCreateContext* pContext = nullptr) override;
  void OnDraw(CDC*) override {}

  // Navigation. Addresses are GBK; postData with postLength bytes makes a POST.
  void Navigate2(LPCSTR url, DWORD flags = 0, LPCSTR targetFrame = nullptr, LPCSTR headers = nullptr,
                 const void* postData = nullptr, DWORD postLength = 0);
  void Navigate(LPCSTR url, DWORD flags = 0, LPCSTR targetFrame = nullptr, LPCSTR headers = nullptr,
                const void* postData = nullptr, DWORD postLength = 0) {
    Navigate2(url, flags, targetFrame, headers, postData, postLength);
  }
  // A page of the program's resources ("res://" address).
  BOOL LoadFromResource(LPCSTR resource);
  void LoadHtml(const CString& html, LPCSTR baseUrl = nullptr);
  void GoBack();
  void GoForward();
  void Stop();
  void Refresh();
  CString GetLocationURL() const;
  CString GetLocationName() const;
  BOOL GetBusy() const;
  BOOL GetOffline() const;
  void SetOffline(BOOL offline);
  // OLECMDID_* commands: zoom (value 0-4), copy, select all, refresh, stop.
  HRESULT ExecWB(int command, int value = -1, int* result = nullptr);
  IWebBrowser2* GetBrowser() const { return m_pBrowserApp; }
  CWnd* GetBrowserWindow() const { return m_pBrowserWnd; }

  // Events of the control; the defaults do nothing (before-navigate lets the navigation go).
  virtual void OnBeforeNavigate2(LPCSTR url, DWORD flags, LPCSTR targetFrame, CByteArray& postData, LPCSTR headers,
                                 BOOL* cancel);
  virtual void OnNavigateComplete2(LPCSTR url);
  virtual void OnDocumentComplete(LPCSTR url);
  virtual void OnTitleChange(LPCSTR text);
  virtual void OnNavigateError(LPCSTR url, LPCSTR targetFrame, DWORD statusCode, BOOL* cancel);
  virtual void OnNewWindow2(LPCSTR url, BOOL* cancel);
  virtual void OnCommandStateChange(long command, BOOL enable);
  virtual void OnStatusTextChange(LPCSTR text);

  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void OnSize(UINT nType, int cx, int cy);
  void OnSetFocus(CWnd* pOldWnd);
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }

 protected:
  // The object that wraps the control's window; a subclass may give one of its own.
  virtual CWnd* CreateBrowserWindow();
  DECLARE_MESSAGE_MAP()

  CWnd* m_pBrowserWnd = nullptr;
  IWebBrowser2* m_pBrowserApp = nullptr;
};

// The before-navigate event of a notification as the view's operation takes it.
void DispatchBeforeNavigate(CHtmlView* view, NMWEBBROWSER* nm);
