#pragma once
// The customisable tool bar painted in the flat XP look, and a status bar whose panes are framed
// by one line instead of 3-D borders.
#include "uikit/ToolBarEx.h"

class CXPToolBar : public CToolBarEx {
  DECLARE_DYNAMIC(CXPToolBar)
public:
  CXPToolBar();
  ~CXPToolBar() override;

  BOOL LoadToolBar(LPCSTR lpszResourceName) override;
  BOOL LoadToolBar(UINT nIDResource) { return LoadToolBar(MAKEINTRESOURCE(nIDResource)); }
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;

  // 0 normal, 1 vertical layout running, 2 horizontal layout running.
  BYTE m_layoutMode;

protected:
  DECLARE_MESSAGE_MAP()
  void OnPaint();
  void OnToolbarDropDown(NMHDR* pNotify, LRESULT* pResult) override;
  void PaintButton(HDC dc, int index, const CRect& client, const CPoint& cursor, HIMAGELIST images, int hotItem);
};

class CStatusBarXP : public CStatusBar {
  DECLARE_DYNAMIC(CStatusBarXP)
public:
  BOOL SetIndicators(const UINT* lpIDArray, int nIDCount) override;

protected:
  DECLARE_MESSAGE_MAP()
  void OnPaint();
};
