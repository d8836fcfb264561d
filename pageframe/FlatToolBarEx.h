#pragma once
// The fixed tool bar of the page frames, the main frame and the information dialogs: the look of
// the customisable bar without its mouse customisation, with a flat dotted gripper.
#include "uikit/ToolBarEx.h"

class CFlatToolBarEx : public CToolBarEx {
public:
  CFlatToolBarEx() = default;
  ~CFlatToolBarEx() override = default;

  void DrawGripper(CDC* pDC, const CRect& rect) override;
  // Loads the bar's buttons from the tool-bar resource and lays them out again.
  BOOL LoadToolBarResource(UINT nIDResource);
  UINT GetResourceId() const { return m_nResourceId; }

  void OnLButtonDblClk(UINT, CPoint) {}
  void OnRButtonUp(UINT, CPoint) { Default(); }
  void OnLButtonUp(UINT, CPoint) { Default(); }
  BOOL OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
  void OnSize(UINT, int, int) { Default(); }

protected:
  UINT m_nResourceId = 0;
  DECLARE_MESSAGE_MAP()
};
