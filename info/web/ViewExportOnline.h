#pragma once
// The expert page of the advanced information module: the day's questions and answers as plain
// text, reloaded from the question file whenever the page refreshes or the expert bar says so.
#include "pages/ViewCutPage.h"

class CViewExportOnline : public CViewCutPage {
  DECLARE_DYNCREATE(CViewExportOnline)
 public:
  CViewExportOnline();
  ~CViewExportOnline() override;

  void OnDraw(CDC*) override {}
  void OnInitialUpdate() override {}
  LRESULT DispatchAnswer(WPARAM, CommNotice*) override { return (LRESULT)-1; }
  // The page asks for nothing: its requests are a reload of the file.
  BYTE* BuildRequests(const CodeInfo*, int, SHORT* length, CPtrArray*, CArray<SHORT, SHORT>*) override;
  void RefreshContent(int a, int b) override;
  void OnContextMenuView(CWnd*, CPoint) override {}
  // Kind 2 the page's picture; otherwise a copy of the question file. 0, or -1 on failure.
  int ExportPage(LPCSTR path, CWnd* parent) override;
  CString GetShownText() const;

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();
  LRESULT OnInfoModuleOperate(WPARAM wParam, LPARAM lParam);
  void Reload(int date);

 protected:
  DECLARE_MESSAGE_MAP()
  // The text child (read-only, multi-line), owned by the view.
  CEdit* m_pText = nullptr;
};
