#pragma once
// A page view that stands in a page for a window of an external library the user picks: a click on
// the empty page chooses the library file in the "ExternDll\" folder. The page asks for no data.
#include "pages/ViewCutPage.h"

// What the page asks of its hosted window's library.
using ExternCloseEntry = int (*)(void* hostedWindow);
using ExternTextEntry = int (*)(void* hostedWindow, const char* text, int length);

// wParam of "DLL MSG NOTIFY" with which a hosted window asks to become the active view.
constexpr WPARAM kExternActivateNotice = 110026;
// The message that closes the hosted window.
constexpr UINT WM_EXTERN_CLOSE_HOSTED = WM_USER + 778;

class CViewExternDllPage : public CViewCutPage {
  DECLARE_DYNCREATE(CViewExternDllPage)
 public:
  CViewExternDllPage();
  ~CViewExternDllPage() override;

  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override { CViewCutPage::OnDraw(pDC); }
  void OnLButtonDown(UINT flags, CPoint point) override;
  void FillBackground(CDC* dc, RECT rect) override;
  void RedrawObject(CQvBase*) override;
  SHORT ChangeStock(StockItemInfo* item, int lookUp, int notify, INT_PTR extra, int forceTrend) override;
  LRESULT DispatchAnswer(WPARAM, CommNotice*) override { return 0; }
  BYTE* BuildRequests(const CodeInfo*, int, SHORT* length, CPtrArray*, CArray<SHORT, SHORT>*) override;

  // The library at the chosen path; the module handle (the old one kept when the path names no file).
  HMODULE LoadExternDll();
  void SendHostedText(LPCSTR text);
  int CloseHostedWindow();
  // The window object a loaded library supplies, with its two entries.
  void SetHostedWindow(CWnd* window, ExternCloseEntry close, ExternTextEntry text);

  const CString& GetLibraryPath() const { return m_strLibraryPath; }
  HMODULE GetModule() const { return m_hModule; }
  BOOL HasLiveHostedWindow() const;

  void OnSize(UINT type, int cx, int cy) { CViewCutPage::OnSize(type, cx, cy); }
  void OnDestroy();
  LRESULT OnDllNotify(WPARAM wParam, LPARAM lParam);
  LRESULT OnCloseHosted(WPARAM wParam, LPARAM lParam);

 protected:
  DECLARE_MESSAGE_MAP()
  // Picks the library file (a modal file dialog); TRUE when one was chosen.
  virtual BOOL ChooseLibrary(CString& path);

  CString m_strLibraryPath;
  HMODULE m_hModule = nullptr;
  CWnd* m_pHosted = nullptr;
  int m_reserved[4] = {0, 0, 0, 0};
  ExternCloseEntry m_pfnClose = nullptr;
  ExternTextEntry m_pfnText = nullptr;
};
