#pragma once
// The base of every page view: a scroll view that is at the same time the chart host of its
// panes. It gives the host a window, a device mapping (one logical unit is a hundredth of an inch),
// double-buffered painting, mouse editing of the panes, key routing to the page frame and the
// fan-out of answers to the panes. Most added operations are hooks for the page views.
#include "chartbase/QvViewObj.h"
#include "mfc/Afx.h"

struct CommNotice;

// Host style bits the view reads.
enum : int {
  HOSTSTYLE_SPLIT_PART = 2,
  HOSTSTYLE_TAB_TOP = 8,
  HOSTSTYLE_TAB_SHOWN = 16,
  HOSTSTYLE_BAR_TOP = 32,
  HOSTSTYLE_TOP_BAND = 256,
  HOSTSTYLE_HAND = 0x8000,
  HOSTSTYLE_CURSOR_OWNER = 0x100000,
  HOSTSTYLE_CURSOR_CLIP = 0x200000,
  HOSTSTYLE_SPLIT_PAGE = 0x1000000,
};

// Drag modes of the mouse editing.
enum : int { DRAG_NONE = 0, DRAG_RUBBER = 1, DRAG_MOVE = 2, DRAG_HANDLE = 3 };

class CQvBaseView : public CScrollView, public CQvViewObj {
  DECLARE_DYNCREATE(CQvBaseView)
 public:
  CQvBaseView();
  ~CQvBaseView() override;

  // ---- platform view
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL IsSelected(const CObject* object) const override;
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  void OnInitialUpdate() override;
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  void OnUpdate(CView*, LPARAM, CObject*) override {}
  void OnDraw(CDC* pDC) override;

  // ---- added operations
  virtual void DrawBefore(CDC* dc) {}
  virtual void DrawAfter(CDC* dc, const RECT& area) {}
  virtual void DrawTop(CDC* dc, const RECT& area) {}
  virtual int KeyToObjects(UINT key, UINT repeat, UINT flags);
  virtual int SetToolCursor(UINT flags, int x, int y);
  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual void EndTrackRect(UINT flags, CPoint point);
  virtual int OnLButtonDblClk(UINT flags, CPoint point);
  virtual void OnKeyDownView(UINT key, UINT repeat, UINT flags);
  virtual void OnRButtonUp(UINT flags, CPoint point);
  virtual LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  virtual void OnContextMenuView(CWnd* window, CPoint point) {}
  virtual int OnKeyToFrame(UINT key, UINT repeat, UINT flags);
  virtual int Zoom(int value) { return 0; }
  virtual int DrawTracking(CBitmap* bitmap);
  virtual CWnd* GetOwnedItem() { return nullptr; }
  // The nearest ancestor that is a split view of the tabs layer; null outside one.
  virtual CWnd* GetParentSplitView();
  virtual CWnd* GetSplitDialog() { return m_pSplitDialog; }
  virtual CWnd* GetTabWindow() { return m_pTabWindow; }
  // Writes the page (panes and objects, as the window's device draws them) as a .bmp file;
  // 1 when written. The value is not used.
  virtual int ExportBitmap(LPCSTR path, CWnd* window, INT_PTR value);
  virtual int ExportBitmapByName(const CString& path, INT_PTR value) { return ExportBitmap(path, this, value); }
  virtual void AdjustForSplitDialog(RECT* rect);
  virtual void PlaceSplitDialog(int* offset, const RECT& client);
  // ---- printing: every page prints on one sheet, a header with the title above, a footer with
  // the page number and the time below, the page's image inverted so that dark screens print white.
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC*, CPrintInfo*) override {}
  virtual void PrintHeader(CDC* dc, CPrintInfo* info);
  virtual void PrintFooter(CDC* dc, CPrintInfo* info);
  virtual int GetPrintTopMargin();
  virtual CString GetPrintTitle();
  virtual CString GetPrintSubtitle() { return CString(); }
  virtual LRESULT OnPrintMessage(WPARAM dc, LPARAM info);
  struct PrintMetrics {
    int charWidth = 0, charHeight = 0, windowX = 0, windowY = 0, viewportX = 0, viewportY = 0;
  };
  const PrintMetrics& GetPrintMetrics() const { return m_print; }
  // The view's links with the other views of the page after its record was read.
  virtual void AfterPageLoaded(CPtrArray* views) {}

  // ---- host operations the view gives its host
  HWND GetHostWindow() override { return m_hWnd; }
  void GetClientArea(RECT* rect) override;
  void RedrawObject(CQvBase* object) override;

  // The area panes may use, in client pixels; the host's page rectangle in logical units.
  void GetPageRect(RECT* rect);
  void GetHostPageRect(RECT* rect);
  void LPtoDP(RECT* rect);
  void LogicalToDevice(RECT* rect) override { LPtoDP(rect); }
  void DPtoLP(RECT* rect);
  void DPtoLP(POINT* point);
  void SelectObject(CQvBase* object, BOOL add);
  void DeselectObject(CQvBase* object);
  void SelectInRect(const RECT& logical, BOOL add);
  CQvBase* FindObjectAt(POINT logical);
  // The panes in order; a pane whose band the paint left to it has the band cleared first.
  void DrawObjects(CDC* dc, const RECT& area);
  CPtrList* GetSelection() { return &m_selection; }
  int IsActive() const { return m_bActive; }
  int GetCurrentTool() const { return m_nCurrentTool; }
  // The drawn-line commands 30101-30107 on the lines of the current page.
  int RunDrawnLineCommand(UINT id);
  void SetCurrentTool(int tool) { m_nCurrentTool = tool; }
  int GetDragMode() const { return m_nDragMode; }

  // Messages
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClkMsg(UINT flags, CPoint point) { OnLButtonDblClk(flags, point); }
  void OnKeyDown(UINT key, UINT repeat, UINT flags) { OnKeyDownView(key, repeat, flags); }
  void OnChar(UINT key, UINT repeat, UINT flags);
  void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnContextMenu(CWnd* window, CPoint point) { OnContextMenuView(window, point); }
  void OnRButtonDown(UINT, CPoint) {}
  void OnDrawingTool(UINT id);

 protected:
  DECLARE_MESSAGE_MAP()
  // Paints the host's steps and the panes into a prepared context.
  void PaintSteps(CDC* dc, const RECT& objectsArea, const RECT& pageRect);
  // Paints into a bitmap of the area (logical units) and copies it to the target.
  BOOL PaintBuffered(CDC* target, CBitmap* bitmap, const CRect& area, const CRect& objectsArea, const CRect& page);
  // Paints straight onto the target (a window's kept surface) and leaves it as PaintBuffered does.
  void PaintInPlace(CDC* target, const CRect& page);
  // Makes the bitmap at least `size` (device pixels), keeping the one it has when that is enough.
  BOOL KeepBufferFor(CDC* target, CBitmap* bitmap, CSize size);
  void InvalidateObject(CQvBase* object);
  // Clears the window (`client`, logical units) but the bands its panes clear right before they
  // draw (those no pane drawn earlier reaches into), and keeps those bands for DrawObjects.
  void ClearAroundBands(CDC* dc, const RECT& client);
  void DrawRubberBand(const CRect& band);
  CFrameWnd* GetActivePageFrameWnd();

  int m_bActive = 0;
  CString m_strCaption;
  int m_nDragMode = DRAG_NONE;
  int m_nHandle = 0;
  UINT m_nPressFlags = 0;
  CPoint m_ptPress{0, 0};
  CPoint m_ptCurrent{0, 0};
  CPoint m_ptLastLogical{0, 0};
  CPoint m_ptLastMouse{-1, -1};
  int m_bFirstPan = 1;
  CWnd* m_pSplitDialog = nullptr;
  BYTE m_bSplitDialogShown = 0;
  CWnd* m_pTabWindow = nullptr;
  int m_nCurrentTool = 0;
  int m_nLastMouseMessage = 0;
  CPtrList m_selection;
  CBitmap* m_pPageBitmap = nullptr;
  // The bands left to their panes by this paint's clear, and the window that clear filled.
  struct PaneBand {
    const void* pane;
    CRect band;
  };
  CArray<PaneBand, const PaneBand&> m_bands;
  BOOL m_bBandsToPanes = TRUE;  // FALSE: the whole window is cleared first (the picture is the same)
  BOOL m_bPaintInPlace = TRUE;  // FALSE: through the kept buffer, copied to the window (the same picture)
  CRect m_rcCleared{0, 0, 0, 0};
  CRect m_rcLastObject{0, 0, 0, 0};
  CRect m_rcLastInvalid{0, 0, 0, 0};
  PrintMetrics m_print;
};

// The print settings of the process (edited in the preview's margin bar): margins in logical
// units of the printed page and a title that replaces the page title when not empty.
struct PrintSettings {
  int leftMargin = 0;
  int topMargin = 0;
  CString title;
};
PrintSettings& GetPrintSettings();
// "第 %d 页,共 %d 页" and the time "%04i/%02i/%02i-%02i:%02i:%02i".
CString FormatPrintPageText(int page, int pages);
CString FormatPrintTime(const SYSTEMTIME& time);
