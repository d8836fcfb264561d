#pragma once
// CDockBar: the invisible strip along one edge of a frame (or inside a floating frame) that holds
// docked control bars in rows. `m_arrBars` lists the bars row by row; a null entry ends a row, and
// entry 0 is always null, so rows are the runs between nulls.
#include "mfc/ControlBar.h"

class CDockBar : public CControlBar {
  DECLARE_DYNAMIC(CDockBar)
public:
  explicit CDockBar(BOOL bFloating = FALSE);

  virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  BOOL IsDockBar() const override { return TRUE; }

  // Takes a bar; with a screen rectangle the bar joins the row under the rectangle's middle (or a
  // new row), without one it gets a row of its own at the end.
  void DockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr);
  // Lets a bar go, skipping the entry at nPosExclude; an emptied row goes with it. A floating
  // frame left empty closes, or only hides while windows are being destroyed.
  BOOL RemoveControlBar(CControlBar* pBar, int nPosExclude = -1, BOOL bCloseEmptyFrame = TRUE);
  int FindBar(CControlBar* pBar, int nPosExclude = -1) const;
  int GetDockedCount() const;
  int GetDockedVisibleCount() const;
  CControlBar* GetDockedControlBar(int nPos) const { return (CControlBar*)m_arrBars[nPos]; }

  BOOL m_bFloating;
  CPtrArray m_arrBars;
  BOOL m_bLayoutQuery;  // the layout only measures; nothing moves
  CRect m_rectLayout;

  LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);

protected:
  DECLARE_MESSAGE_MAP()
  int Insert(CControlBar* pBar, const CRect& rect, CPoint ptMid);
};

// The dock bar side for a dock bar id (CBRS_ALIGN_*), 0 for any other id.
DWORD AfxDockBarSide(UINT nDockBarID);
