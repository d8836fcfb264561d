/*
 * Declares the base for windows that show a document and a scrolling version of it. A derived view
 * must supply OnDraw and may override the update, activation and printing hooks. The view object
 * lives as long as its window, while the document is only pointed to. A scrolling view needs
 * SetScrollSizes, normally from OnInitialUpdate, before its bars and position mean anything.
 */
#pragma once
// CView draws its document through OnDraw: on screen from WM_PAINT with OnPrepareDC first.
// CScrollView adds scrolling of a logical page in a mapping mode.
#include "mfc/Wnd.h"
#include "mfc/FrameWnd.h"

class CDocument;
class CPrintInfo;
class CPreviewView;
struct CPrintPreviewState;

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)
public:
  CView();
  ~CView() override;
  // May be null: a view created without a document never gets one by itself.
  CDocument* GetDocument() const { return m_pDocument; }

  virtual void OnDraw(CDC* pDC) = 0;
  virtual void OnInitialUpdate();
  // The default ignores both hints and repaints everything; an override can use them to repaint
  // less.
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
  // pInfo is null for screen painting and set for printing, which is how an override can tell them
  // apart.
  virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
  virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
  virtual void OnActivateFrame(UINT, CFrameWnd*) {}
  virtual BOOL IsSelected(const CObject*) const { return FALSE; }
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  CScrollBar* GetScrollBarCtrl(int nBar) const override;
  // The object deletes itself after its window's last message, so it must be allocated with new,
  // and no pointer to it may be used after the window is destroyed.
  void PostNcDestroy() override { delete this; }

  // Printing and print preview (ViewPrint.cpp). A view maps ID_FILE_PRINT, ID_FILE_PRINT_DIRECT and
  // ID_FILE_PRINT_PREVIEW to the two commands below.
  virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
  virtual void OnBeginPrinting(CDC*, CPrintInfo*) {}
  virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnEndPrinting(CDC*, CPrintInfo*) {}
  virtual void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView);
  BOOL DoPreparePrinting(CPrintInfo* pInfo);
  BOOL DoPrintPreview(UINT nIDResource, CView* pPrintView, CRuntimeClass* pPreviewViewClass, CPrintPreviewState* pState);
  void OnFilePrint();
  void OnFilePrintPreview();

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnDestroy();
  void OnPaint();
  int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  LRESULT OnInitialUpdateMsg(WPARAM, LPARAM);
  // Next and previous pane, and splitting from the keyboard, when the view is a splitter's pane.
  static class CSplitterWnd* PASCAL GetParentSplitter(const CWnd* pWnd, BOOL bAnyState);
  // The BOOL result says whether the command was handled; FALSE lets routing continue.
  BOOL OnNextPaneCmd(UINT nID);
  void OnUpdateNextPaneMenu(CCmdUI* pCmdUI);
  BOOL OnSplitCmd(UINT nID);
  void OnUpdateSplitCmd(CCmdUI* pCmdUI);

  // Not owned; the destructor uses it to leave the document's list.
  CDocument* m_pDocument;

protected:
  DECLARE_MESSAGE_MAP()
  friend class CDocument;
};

class CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)
public:
  CScrollView();
  // Zero sizes, which SetScrollSizes takes as a request to work out page and line from the total.
  static const SIZE sizeDefault;
  void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault, const SIZE& sizeLine = sizeDefault);
  CPoint GetScrollPosition() const;
  CPoint GetDeviceScrollPosition() const;
  // Logical units, exactly as given to SetScrollSizes; GetDeviceScrollSizes gives the pixel
  // values.
  CSize GetTotalSize() const { return m_totalLog; }
  void ScrollToPosition(POINT pt);
  void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  // Packs two scroll codes into nScrollCode, horizontal in the low byte and vertical in the high
  // byte.
  virtual BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE);
  // The step that bar scrolling and the wheel outside a splitter end in, so an override here sees
  // both; ScrollToPosition bypasses it.
  virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);

  void OnSize(UINT nType, int cx, int cy);
  void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);

  int m_nMapMode;
  // m_totalLog is in logical units and the rest are in pixels. They are set together in
  // SetScrollSizes, so changing one alone would put the bars and the clamping out of step.
  CSize m_totalLog, m_totalDev, m_pageDev, m_lineDev;

protected:
  DECLARE_MESSAGE_MAP()
  void UpdateBars();
};
