#pragma once
// Print preview: CPreviewView takes a frame's place of its view and shows one or two printed pages
// scaled into its window, with a bar of commands (print, next and previous page, one or two pages,
// zoom, close). Pages are drawn by the printed view's own OnPrint at the printer's resolution.
#include <vector>

#include "mfc/PrintInfo.h"
#include "mfc/View.h"

#define AFX_ID_PREVIEW_CLOSE 0xE300
#define AFX_ID_PREVIEW_NUMPAGE 0xE301
#define AFX_ID_PREVIEW_NEXT 0xE302
#define AFX_ID_PREVIEW_PREV 0xE303
#define AFX_ID_PREVIEW_PRINT 0xE304
#define AFX_ID_PREVIEW_ZOOMIN 0xE305
#define AFX_ID_PREVIEW_ZOOMOUT 0xE306
#define AFX_IDW_PREVIEW_BAR 0xE802
#define AFX_IDD_PREVIEW_TOOLBAR 30721

// What a frame gives up while it shows a preview, to take back at its end.
struct CPrintPreviewState {
  CPrintPreviewState();
  UINT nIDMainPane;
  HMENU hMenu;
  DWORD dwStates;
  HWND hWndFocus;
  HACCEL hAccelTable;
  WORD wParentID;
  void (*lpfnCloseProc)(CFrameWnd* pFrameWnd);
  CView* pViewActiveOld;
  std::vector<HWND> hiddenBars;
  bool inPreview;  // the frame gave up its view and bars for this preview
};

class CPreviewView : public CScrollView {
  DECLARE_DYNCREATE(CPreviewView)
public:
  CPreviewView();
  ~CPreviewView() override;

  enum { ZOOM_OUT = 0, ZOOM_MIDDLE = 1, ZOOM_IN = 2 };

  virtual BOOL SetPrintView(CView* pPrintView);
  void SetZoomState(UINT nNewState, UINT nPage, CPoint point);
  void SetCurrentPage(UINT nPage, BOOL bClearRatios);
  // The page under a client point, and the point in that page's printer coordinates.
  BOOL FindPageRect(CPoint& point, UINT& nPage);
  virtual void OnDisplayPageNumber(UINT nPage, UINT nPagesDisplayed);
  void OnDraw(CDC* pDC) override;
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;

  void OnPreviewClose();
  void OnNextPage();
  void OnPrevPage();
  void OnPreviewPrint();
  void OnNumPageChange();
  void OnZoomIn();
  void OnZoomOut();
  void OnUpdateNumPageChange(CCmdUI* pCmdUI);
  void OnUpdateNextPage(CCmdUI* pCmdUI);
  void OnUpdatePrevPage(CCmdUI* pCmdUI);
  void OnUpdateZoomIn(CCmdUI* pCmdUI);
  void OnUpdateZoomOut(CCmdUI* pCmdUI);
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnSize(UINT nType, int cx, int cy);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  // Brings the bar's buttons up to date with the commands' states.
  void UpdateBar();

  CPrintPreviewState* m_pPreviewState;
  CWnd* m_pToolBar;
  CView* m_pOrigView;
  CView* m_pPrintView;
  CDC* m_pPreviewDC;  // output to a page bitmap, attributes from the printer
  CPrintInfo* m_pPreviewInfo;
  UINT m_nZoomState;
  UINT m_nZoomOutPages;
  UINT m_nPages;  // shown at once
  UINT m_nMaxPages;
  UINT m_nCurrentPage;
  CRect m_rectPages[2];  // where the shown pages are, in scrolled client coordinates

protected:
  DECLARE_MESSAGE_MAP()
  CSize PrinterPageSize() const;
  void LayoutPages();
  BOOL RenderPage(UINT nPage, CDC* pDC, const CRect& rcPage);
  UINT LastPage() const;
};
