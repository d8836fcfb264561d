#pragma once
// Where a dragged control bar would land: float, beside a target bar (possibly sharing a new
// container with it), a new row at an edge of a dock ring, or nowhere new. Two process-wide
// states exist: the one shown now and the one the latest mouse position asks for.
#include "mfc/Afx.h"

class CUiControlBar;
class CDockBar;

class CUiBarDragState {
public:
  enum Kind : int {
    DropFloat = 0,
    DropAboveTarget = 1,
    DropBelowTarget = 2,
    DropLeftOfTarget = 3,
    DropRightOfTarget = 4,
    DropInnerTop = 5,
    DropInnerBottom = 6,
    DropInnerLeft = 7,
    DropInnerRight = 8,
    DropOuterTop = 9,
    DropOuterBottom = 10,
    DropOuterLeft = 11,
    DropOuterRight = 12,
    DropNoChange = 13,
  };

  bool operator==(const CUiBarDragState& o) const;
  bool operator!=(const CUiBarDragState& o) const { return !(*this == o); }
  void Reset(bool bEmpty, bool bClearTarget);

  // Fills the state for the cursor at a screen point (resizable bars), or docks and slides a
  // fixed bar at once.
  void CalcDropTarget(CPoint ptScreen, bool bForceFloat);
  void CalcFixedBarTarget(CPoint ptScreen, bool bForceFloat);
  bool DockFixedBarInto(CPoint ptScreen, CDockBar* pDockBar);
  void FloatFixedBar(CPoint ptScreen);
  // Inverts the outline of the rectangle (drawing twice erases).
  void DrawOutline();

  bool m_bEmpty = true;
  bool m_bIntoContainer = false;
  int m_nKind = DropFloat;
  int m_nSlideAxis = 0;
  int m_nRing = 0;
  CRect m_rect;
  CUiControlBar* m_pBar = nullptr;
  CUiControlBar* m_pTargetBar = nullptr;
};

extern CUiBarDragState g_DragStateOld;
extern CUiBarDragState g_DragStateNew;
