#pragma once
// The small buttons in a control bar's caption: Close, Expand (maximise or restore the bar in its
// row) and Menu (the options menu of a floating tool bar). They live in the bar's button array;
// their rectangles are in the coordinates of the window whose caption holds them (the bar, or the
// mini frame of a bar floating alone).
#include "mfc/Afx.h"

class CUiControlBar;
class CFrameWnd;

class CUiBarNcAreaButton : public CObject {
  DECLARE_DYNCREATE(CUiBarNcAreaButton)
public:
  enum : BYTE { Hover = 1, Pushed = 2, Disabled = 4, DrawForMenu = 8 };
  // Kinds handed to the paint manager.
  enum { KindClose = 1, KindArrowUp = 2, KindArrowDown = 3, KindArrowLeft = 4, KindArrowRight = 5 };

  explicit CUiBarNcAreaButton(CUiControlBar* pBar = nullptr);

  virtual void OnNcDestroy();
  virtual void OnNcAreaReposition(CUiBarNcAreaButton* pPrevVisible);
  virtual bool OnQueryVisibility();
  virtual void OnNcAreaDraw(CDC& dc);
  virtual UINT OnNcAreaHitTest(CPoint point);
  virtual HCURSOR OnNcAreaQueryCursor(CPoint point);
  virtual bool OnNcAreaClicked(CPoint point);
  virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI);

  // The caption that holds the button, the window rectangle (both in window coordinates) and
  // whether the caption runs across the top.
  bool GetCaptionRects(CRect& rcCaption, CRect& rcWindow, bool& bCaptionOnTop);
  bool IsBarFloating() const;
  bool IsBarActive() const;
  void DrawButton(CDC& dc, int nKind);
  INT_PTR FillToolInfo(TOOLINFO* pTI, LPCSTR lpszText);
  CFrameWnd* GetDockingFrame() const;

  CUiControlBar* m_pBar;
  CRect m_rc;
  BYTE m_nState;
};

class CUiBarNcAreaButtonExpand : public CUiBarNcAreaButton {
  DECLARE_DYNCREATE(CUiBarNcAreaButtonExpand)
public:
  explicit CUiBarNcAreaButtonExpand(CUiControlBar* pBar = nullptr) : CUiBarNcAreaButton(pBar) {}
  bool OnQueryVisibility() override;
  void OnNcAreaDraw(CDC& dc) override;
  UINT OnNcAreaHitTest(CPoint point) override;
  bool OnNcAreaClicked(CPoint point) override;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) override;
};

class CUiBarNcAreaButtonClose : public CUiBarNcAreaButton {
  DECLARE_DYNCREATE(CUiBarNcAreaButtonClose)
public:
  explicit CUiBarNcAreaButtonClose(CUiControlBar* pBar = nullptr) : CUiBarNcAreaButton(pBar) {}
  bool OnQueryVisibility() override;
  void OnNcAreaDraw(CDC& dc) override;
  UINT OnNcAreaHitTest(CPoint point) override;
  bool OnNcAreaClicked(CPoint point) override;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) override;
};

class CUiBarNcAreaButtonMenu : public CUiBarNcAreaButton {
  DECLARE_DYNCREATE(CUiBarNcAreaButtonMenu)
public:
  explicit CUiBarNcAreaButtonMenu(CUiControlBar* pBar = nullptr) : CUiBarNcAreaButton(pBar) {}
  bool OnQueryVisibility() override;
  void OnNcAreaDraw(CDC& dc) override;
  UINT OnNcAreaHitTest(CPoint point) override;
  bool OnNcAreaClicked(CPoint point) override;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) override;
};
