#pragma once
// The table preview: a plain child window of class "预览表格" holding a report tab bar over its
// whole client area, showing the report's first tab as a sample of the table's look.
#include "mfc/Afx.h"

class CTableBaseWnd;

constexpr UINT IDC_TABLE_PREVIEW_BAR = 101;

class CTablePreviewWnd : public CWnd {
 public:
  // Registers the window class once per module.
  CTablePreviewWnd();
  ~CTablePreviewWnd() override;

  BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style = WS_CHILD | WS_VISIBLE);
  CTableBaseWnd* GetTableBar() const { return m_pBar; }

 protected:
  DECLARE_MESSAGE_MAP()
  int OnCreate(LPCREATESTRUCT cs);
  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();

  CTableBaseWnd* m_pBar = nullptr;
};
