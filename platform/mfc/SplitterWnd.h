#pragma once
// CSplitterWnd: a window cut into rows and columns of panes with bars between them. A static
// splitter has its panes fixed at creation; a dynamic one (at most 2 x 2) splits and joins at the
// user's wish and makes new panes of one view class. Pane (row, col) is the child with id
// AFX_IDW_PANE_FIRST + 16 * row + col, so a pane is found by its id alone.
#include "mfc/Wnd.h"

class CView;
struct CCreateContext;

// Style bit of a splitter whose panes the user may split and join.
#define SPLS_DYNAMIC_SPLIT 0x0100
#define SPLS_INVERT_TRACKER 0x0200

// Child ids of the shared scroll bars and the size box.
#define AFX_IDW_HSCROLL_FIRST 0xEA00
#define AFX_IDW_VSCROLL_FIRST 0xEA10
#define AFX_IDW_SIZE_BOX 0xEA20

class CSplitterWnd : public CWnd {
  DECLARE_DYNAMIC(CSplitterWnd)
public:
  CSplitterWnd();
  ~CSplitterWnd() override;

  virtual BOOL Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
              DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT,
              UINT nID = AFX_IDW_PANE_FIRST);
  virtual BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                    UINT nID = AFX_IDW_PANE_FIRST);
  virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);

  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  // Current and minimum size; SetRowInfo sets the ideal and minimum size, applied by RecalcLayout.
  void GetRowInfo(int row, int& cyCur, int& cyMin) const;
  void SetRowInfo(int row, int cyIdeal, int cyMin);
  void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
  void SetColumnInfo(int col, int cxIdeal, int cxMin);
  DWORD GetScrollStyle() const;
  void SetScrollStyle(DWORD dwStyle);

  CWnd* GetPane(int row, int col) const;
  BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol);
  BOOL IsChildPane(CWnd* pWnd, int& row, int& col) { return IsChildPane(pWnd, &row, &col); }
  int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }
  BOOL IsTracking() const { return m_bTracking; }

  virtual void RecalcLayout();
  virtual CWnd* GetActivePane(int* pRow = NULL, int* pCol = NULL);
  virtual void SetActivePane(int row, int col, CWnd* pWnd = NULL);
  virtual BOOL CanActivateNext(BOOL bPrev = FALSE);
  virtual void ActivateNext(BOOL bPrev = FALSE);
  virtual BOOL DoKeyboardSplit();
  virtual BOOL DoScroll(CView* pViewFrom, UINT nScrollCode, BOOL bDoScroll = TRUE);
  virtual BOOL DoScrollBy(CView* pViewFrom, SIZE sizeScroll, BOOL bDoScroll = TRUE);

  // Dynamic splitters only.
  virtual BOOL SplitRow(int cyBefore);
  virtual BOOL SplitColumn(int cxBefore);
  virtual void DeleteRow(int rowDelete);
  virtual void DeleteColumn(int colDelete);
  virtual void DeleteView(int row, int col);

  // What OnDrawSplitter is asked to draw.
  enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };
  // Without a device context the part is only invalidated.
  virtual void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect);
  virtual void OnInvertTracker(const CRect& rect);
  virtual BOOL CreateScrollBarCtrl(DWORD dwStyle, UINT nID);

  // Hit codes: split boxes, row bars (101 + row), column bars (201 + col), and the crossings of
  // a row bar and a column bar (301 + 15 * row + col).
  enum HitTestValue {
    noHit = 0,
    vSplitterBox = 1,
    hSplitterBox = 2,
    bothSplitterBox = 3,
    vSplitterBar1 = 101,
    vSplitterBar15 = 115,
    hSplitterBar1 = 201,
    hSplitterBar15 = 215,
    splitterIntersection1 = 301,
    splitterIntersection225 = 525
  };
  virtual int HitTest(CPoint pt) const;
  virtual void GetInsideRect(CRect& rect) const;
  virtual void GetHitRect(int ht, CRect& rect);
  virtual void StartTracking(int ht);
  virtual void StopTracking(BOOL bAccept);
  virtual void TrackRowSize(int y, int row);
  virtual void TrackColumnSize(int x, int col);
  virtual void DrawAllSplitBars(CDC* pDC, int cxInside, int cyInside);
  virtual void SetSplitCursor(int ht);
  CWnd* GetSizingParent();

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  BOOL OnNcCreate(LPCREATESTRUCT lpcs);
  void OnSize(UINT nType, int cx, int cy);
  void OnPaint();
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  void OnMouseMove(UINT nFlags, CPoint pt);
  void OnLButtonDown(UINT nFlags, CPoint pt);
  void OnLButtonDblClk(UINT nFlags, CPoint pt);
  void OnLButtonUp(UINT nFlags, CPoint pt);
  void OnCancelMode();
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

  struct CRowColInfo {
    int nMinSize;    // below this the pane is not shown
    int nIdealSize;  // what the user or the program asked for
    int nCurSize;    // what the last layout gave; -1 before the first
  };

protected:
  DECLARE_MESSAGE_MAP()
  BOOL CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID);
  // The layout in steps, for splitters that lay out their own way: sizes shared out along one
  // direction, then the shared scroll bars and the panes placed by the current sizes. A pane with
  // a sunken edge (or a nested splitter) is enlarged by nEdge on each side to lie over the border.
  static void LayoutRowCol(CRowColInfo* pInfo, int nMax, int nSize, int nSizeSplitter);
  void RepositionScrollBars(HDWP& hDWP, const CRect& rectClient, const CRect& rectInside);
  void RepositionPanes(HDWP& hDWP, const CRect& rectClient, int nEdge = 2);
  // The whole layout with panes that have a client edge (or are splitters) grown by nEdge pixels
  // a side; RecalcLayout is this with 2.
  void LayoutWithEdge(int nEdge);
  // Moves a window only when its place changes.
  void DeferClientPos(HDWP& hDWP, CWnd* pWnd, int x, int y, int cx, int cy, BOOL bScrollBar, int nEdge = 2);
  void MoveTracker(CPoint pt);
  // Rows (bRows) or columns: splitting, joining, dragging and shared scrolling, written once.
  int PaneIdAlong(BOOL bRows, int i, int j) const;
  BOOL SplitAlong(BOOL bRows, int sizeBefore);
  void DeleteAlong(BOOL bRows, int index);
  void TrackAlong(BOOL bRows, int pos, int index);
  void ScrollAlong(BOOL bRows, UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

  CRuntimeClass* m_pDynamicViewClass;
  int m_nMaxRows, m_nMaxCols;
  int m_cxSplitter, m_cySplitter;          // width of a bar as drawn
  int m_cxBorderShare, m_cyBorderShare;    // part of a bar that overlaps the pane borders
  int m_cxSplitterGap, m_cySplitterGap;    // room between two panes
  int m_cxBorder, m_cyBorder;              // the splitter's own border
  int m_nRows, m_nCols;
  BOOL m_bHasHScroll, m_bHasVScroll;
  CRowColInfo* m_pColInfo;
  CRowColInfo* m_pRowInfo;

  BOOL m_bTracking, m_bTracking2;
  CPoint m_ptTrackOffset;
  CRect m_rectLimit;
  CRect m_rectTracker, m_rectTracker2;
  int m_htTrack;
};
