#pragma once
// Print preview in a frame of its own: the framework's preview with a bar on which the user sets
// the page margins and a print title, kept in one process-wide layout record that the print code
// of the page views and report grids reads.
#include "mfc/Afx.h"

struct PrintPageLayout {
  int left = 0;    // added to the printout's left origin
  int top = 0;     // added to the top origin (room for the title)
  int right = 0;   // kept only
  int bottom = 0;  // kept only
  CString title;   // printed centred at the top of each page when not empty
};
PrintPageLayout* GetPrintPageLayout();

class CTevNewsPreView : public CPreviewView {
  DECLARE_DYNCREATE(CTevNewsPreView)
public:
  CTevNewsPreView();
  void SetLayoutEditable(bool editable) { m_bLayoutEditable = editable; }
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void OnDraw(CDC* pDC) override { CPreviewView::OnDraw(pDC); }
  void OnDisplayPageNumber(UINT nPage, UINT nPagesDisplayed) override {
    CPreviewView::OnDisplayPageNumber(nPage, nPagesDisplayed);
  }
  void ClosePreview();

  int m_bLayoutEditable;

protected:
  DECLARE_MESSAGE_MAP()
  int OnCreate(LPCREATESTRUCT lpcs);
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnPreviewClose();
  void OnPreviewPrint();
  void OnUpdateNumPageChange(CCmdUI* pCmdUI);
  void OnLayoutEdit(UINT id);
};

class CTevPrintWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CTevPrintWnd)
public:
  CTevPrintWnd(CWnd* owner = nullptr, CTevPrintWnd** slot = nullptr, CWnd* view = nullptr);
  ~CTevPrintWnd() override;
  CWnd* GetOwnerWnd() const;
  static UINT PrintDoneMessage();

protected:
  DECLARE_MESSAGE_MAP()
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnDestroy();
  LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);

  CWnd* m_pOwnerWnd;
  CTevPrintWnd** m_ppSlot;  // the starting view's pointer to this frame
  CWnd* m_pView;
  HWND m_hView;
  HWND m_hOwner;
};
