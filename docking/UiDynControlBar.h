#pragma once
// A container bar: two or more resizable bars side by side or stacked, in the place one of them
// had. It shows no caption and never appears in the bars menu; its inner dock bar fills it.
#include "docking/UiControlBar.h"

class CUiDockDynBar;

class CUiDynControlBar : public CUiControlBar {
  DECLARE_DYNCREATE(CUiDynControlBar)
public:
  CUiDynControlBar();

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  bool QueryCaption(bool* pbCaptionOnTop, bool* pbShown) override;
  int GetNcExtentHorz() const override;
  int GetNcExtentVert() const override;
  CSize QueryMinSize() const override;
  bool QueryDockOption(int nOption) const override;

  virtual CSize GetInnerMinSize() const;
  virtual CUiDockDynBar* CreateInnerDockBar();

  CUiDockDynBar* m_pInnerDockBar;
};
