#pragma once
// The framework's dock bars. CUiDockBar keeps the class library's rows of bars (a null entry ends
// a row, values below 0x10000 hold a departed bar's place) and adds nested dock rings, so that bars
// can dock inside bars already docked. CUiDockOuterBar is ring 0 on each frame edge and lays out
// tool bar rows; CUiDockDynBar fills a container bar.
#include <utility>
#include <vector>

#include "mfc/Afx.h"

class CUiControlBar;
class CUiDynControlBar;

class CUiDockBar : public CDockBar {
  DECLARE_DYNCREATE(CUiDockBar)
public:
  enum : BYTE { RingsLocked = 1 };

  explicit CUiDockBar(int nRingNo = 0);
  ~CUiDockBar() override;

  BOOL DestroyWindow() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void DoPaint(CDC* pDC) override;
  void DrawBorders(CDC* pDC, CRect& rect) override;
  void DrawGripper(CDC*, const CRect&) override {}

  virtual void LockRings(bool bLock);
  virtual void RedrawNested();
  // Redraws the nested bars after a layout that moved, sized, showed or hid any of them (or the dock
  // bar itself); a layout that left every one where it was repaints nothing.
  void RedrawNestedIfMoved(CSize size);
  virtual void CollapseContainers();

  // Docking. A null rectangle appends the bar as a new last row.
  void DockControlBar(CControlBar* pBar, const RECT* pScreenRect, bool bApplyRect);
  // The same, with the row and place taken from a screen point: the row whose bars span the point
  // across the dock bar (a new row in front of the first row past it, or a new last row), before
  // the first bar whose middle lies past it. The rectangle, when given, still sizes the bar.
  void DockControlBarAtPoint(CControlBar* pBar, const RECT* pScreenRect, bool bApplyRect, const POINT* pPoint);
  bool RemoveControlBar(CControlBar* pBar, int nPosExclude, int nAddPlaceHolder, bool bDelayRecalc);
  void RemovePlaceHolder(UINT nID, bool bSearchFrame, bool* pbRemoved);
  static void RemovePlaceHolderInFrame(CFrameWnd* pFrame, UINT nID, bool* pbRemoved);
  // Every place holder here, with the rows they empty; with bSearchFrame the frame's other places
  // of the same bars too.
  void RemoveAllPlaceHolders(bool bSearchFrame);
  void DockInNewRowBeside(CControlBar* pAnchor, CControlBar* pBar, bool bBefore);
  void DockInEdgeRow(CControlBar* pBar, bool bClientSide);
  void ReleaseBars();

  // Rings.
  int GetRingNo() const { return m_nRingNo; }
  CUiDockBar* GetInnermostRing();
  CRect GetRingEdge() const { return m_rcRingEdge; }
  CUiDockBar* GetRingBar(int nRingNo);
  CUiDockBar* GetRingSibling(UINT nID, bool bCreate);
  int GetInnerRingNo();
  void InsertRingInside();
  bool IsEmpty() const;
  bool IsHorzDockBar() const;
  CFrameWnd* GetFrame() const;
  static int AppendInnerRing(CFrameWnd* pFrame);
  static CUiDockBar* FindRingDockBar(CFrameWnd* pFrame, int nRingNo, UINT nID, bool bCreate);
  static void InsertRing(CFrameWnd* pFrame, int nRingNo);
  static void RemoveEmptyRings(CFrameWnd* pFrame);
  static bool RegisterDockBarClass();

  BYTE m_nDockBarFlags;
  int m_nRingNo;
  CUiDockBar* m_pOuterRing;
  CUiDockBar* m_pInnerRing;
  CRect m_rcRingEdge;
  BYTE m_nRedrawFlags;
  // Where the last layout left the dock bar and every window inside it (screen rectangles, empty
  // for a hidden one), and the size it answered.
  std::vector<std::pair<HWND, CRect>> m_lastNestedPlaces;
  CSize m_sizeLastLayout{-1, -1};

protected:
  DECLARE_MESSAGE_MAP()
  LRESULT OnSizeParentRing(WPARAM wParam, LPARAM lParam);
  // Takes a bar from wherever it is docked now, restyled and re-parented for this dock bar.
  void AdoptBar(CControlBar* pBar, bool bHide);
  void DockBarAt(CControlBar* pBar, const RECT* pScreenRect, bool bApplyRect, const POINT* pPoint);
  // Puts the bar into the array where the client point says; its position.
  int InsertAtPoint(CControlBar* pBarIns, CPoint ptClient);
  void CutRingLinks();
  static CUiDockBar* CreateRingBar(CFrameWnd* pFrame, CUiDockBar* pOld, int nRingNo);
  static void PlaceRingInZOrder(CFrameWnd* pFrame, CUiDockBar* pAfter, CUiDockBar* const pNew[4]);
};

// Ring 0 on each frame edge: lays tool bar rows out, answers layout requests through a timer.
class CUiDockOuterBar : public CUiDockBar {
  DECLARE_DYNCREATE(CUiDockOuterBar)
public:
  enum : BYTE { InRecalc = 1, RecalcPending = 2 };
  enum : UINT { kRecalcTimer = 901 };

  struct RowItem {
    CControlBar* pBar = nullptr;
    BYTE nFlags = 0;  // bit 0: visible
    CSize sizePref;
    CSize sizeMin;
    CRect rcNew;
    CRect rcNow;
  };

  CUiDockOuterBar();
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;

  void LayoutRow(CSize& sizeTotal, const CSize& sizeAvail, CPoint& pt, bool bHorz, HDWP* phDWP,
                 std::vector<RowItem>& items, int* pnLines = nullptr, bool* pbFull = nullptr);
  bool FitRow(std::vector<RowItem>& items, int nFirst, int nLast, int nAvail, bool bHorz, bool& bKeepPositions,
              bool& bFullRow);
  void OrderByPriority(bool bHorz, std::vector<int>& order, std::vector<RowItem>& items, bool bAssign, int nFirst,
                       int nLast);
  void RenumberRowOrder(CControlBar* pBar);
  void SlideToolbar(CControlBar* pBar, int nDelta, bool* pbChanged);
  bool MoveWithinRow(CControlBar* pBar, const std::vector<CControlBar*>& arrOthers, int nDelta);
  void RequestLayout();
  bool TryRecalc();

  BYTE m_nOuterFlags;
};

// The dock bar inside a container bar: shares the container's size among its bars and dissolves
// the container when it holds one bar or none.
class CUiDockDynBar : public CUiDockBar {
  DECLARE_DYNCREATE(CUiDockDynBar)
public:
  enum : BYTE { DetachedFromFrame = 1 };

  CUiDockDynBar();
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void LockRings(bool bLock) override;
  void RedrawNested() override;
  void CollapseContainers() override;
  virtual void GetContainedBars(std::vector<CControlBar*>& arrBars) const;

  // The container this dock bar fills.
  CUiDynControlBar* GetContainer() const;
  // Shares W x H among the rows and bars (across first, then along each row).
  void DistributeSize(int cx, int cy);

  BYTE m_nDynFlags;
};

// Ids of the four frame edges, in the order the frame lays them out and drags search them.
extern const UINT g_arrDockBarIDs[4];
