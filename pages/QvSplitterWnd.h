#pragma once
// The splitter of the system's pages: one-pixel bars in the display colours, a page-splitting
// mode (5) that keeps the first column's and row's share when the window is resized, dragging a
// page can forbid, keys forwarded to the active page, and keyboard movement between panes.
#include "mfc/Afx.h"

// Split modes.
enum : int { SPLITMODE_PLAIN = 2, SPLITMODE_HISTORY = 3, SPLITMODE_RIGHT_PANEL = 4, SPLITMODE_PAGE = 5 };

// Colours and bar width of the page splitters (the display settings fill these at start-up).
struct SplitterLook {
  COLORREF outline = RGB(128, 0, 0);
  COLORREF fill = RGB(48, 0, 0);
  int barWidth = 1;
};
SplitterLook& GetSplitterLook();

class CQvSplitterWnd : public CSplitterWnd {
  DECLARE_DYNCREATE(CQvSplitterWnd)
 public:
  CQvSplitterWnd();
  ~CQvSplitterWnd() override;

  void RecalcLayout() override;
  void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override;
  virtual int RecalcUnlessMode5();
  virtual void OnSizeChanged(UINT type, int cx, int cy);
  virtual void OnDragEnd(const RECT& rect) {}

  void SetSplitMode(int mode, COLORREF* colourData, COLORREF unused = 0);
  int GetSplitMode() const { return m_nSplitMode; }
  CWnd* GetPaneWnd(int row, int column);
  void InvalidateAll() { ::InvalidateRect(m_hWnd, nullptr, TRUE); }
  void SetSplitRatio(float value) { m_fSplitRatio = value; }
  float* GetSplitRatio() { return &m_fSplitRatio; }
  int ReplacePane(CWnd* oldPane, CWnd* newWindow);
  CWnd* FindNeighbourPane(CWnd* pane, char direction);
  void OnLayoutNotify(INT_PTR) {}
  const CRect& GetLastLayoutRect() const { return m_rcLastLayout; }

  // Messages
  void OnSize(UINT type, int cx, int cy) { OnSizeChanged(type, cx, cy); }
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnChar(UINT key, UINT repeat, UINT flags);
  void OnKillFocus(CWnd* newWindow);
  void OnContextMenu(CWnd*, CPoint) {}
  void OnDestroy();
  LRESULT OnParentMessage(WPARAM wParam, LPARAM lParam);

 protected:
  DECLARE_MESSAGE_MAP()
  BOOL IsResizeAllowed();
  // The row (column) whose pane's unit holds its size; -1 when none does.
  int FindFixedPane(BOOL columns);
  // Forwards a key or character to the active page's page view (modes 3 to 5).
  BOOL ForwardToPageView(UINT message, UINT key);

  CRect m_rcTracker{0, 0, 0, 0};
  BYTE m_bKeyboardTracking = 0;
  int m_nActiveRow = 0;
  int m_nActiveColumn = 0;
  COLORREF* m_pColourData;
  int m_nSplitMode = SPLITMODE_PLAIN;
  int m_nReserved1 = 0;
  float m_fReserved = 220.0f;
  int m_nReserved2 = 0;
  CRect m_rcLastLayout{0, 0, 0, 0};
  float m_fSplitRatio = 0.5f;
};
