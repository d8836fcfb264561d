#pragma once
// The small data box chart pages show over a chart: label and value rows for the bar or minute
// under the cursor, a pin flag, a corner glyph that folds it to a 30 x 20 stub, and dragging by
// its body. It paints through a memory context so moving it never flickers.
#include "mfc/Afx.h"

// Row layout bits (low byte of the flags) and states.
enum : DWORD {
  BOX_ROWS_INDEX = 0x01,
  BOX_ROWS_SHORT = 0x02,
  BOX_ROWS_DAY = 0x04,
  BOX_ROWS_FUND = 0x10,
  BOX_ROWS_BOND = 0x20,
  BOX_ROWS_FUTURES = 0x40,
  BOX_PINNED = 0x100,
  BOX_FOLDED = 0x200,
};

// Colours of the data box (the display settings fill these at start-up).
struct DataBoxLook {
  COLORREF background = RGB(0, 0, 0);
  COLORREF frame = RGB(160, 0, 0);
  COLORREF label = RGB(192, 192, 192);
  COLORREF time = RGB(255, 255, 255);
  COLORREF up = RGB(255, 80, 80);
  COLORREF down = RGB(0, 230, 0);
  COLORREF level = RGB(255, 255, 255);
  COLORREF volume = RGB(255, 255, 0);
  COLORREF amount = RGB(0, 255, 255);
  COLORREF further = RGB(192, 128, 255);
};
DataBoxLook& GetDataBoxLook();

class CCutPageBox : public CWnd {
  DECLARE_DYNAMIC(CCutPageBox)
 public:
  CCutPageBox(CWnd* parent, BOOL childMode);
  ~CCutPageBox() override;

  BOOL Create(CWnd* reference, CWnd* owner, LPCSTR className = nullptr);
  void SetItems(const CStringArray* values, const void* stock, DWORD flags, CWnd* backgroundParent, INT_PTR extra);
  void SetRowMode(DWORD flags, CWnd* backgroundParent);
  void Show(BOOL visible);
  void SizeToContent(BOOL keepHidden);
  virtual void DrawRows(CDC* dc, int left, int top, int right, int bottom, DWORD mode, int rows, INT_PTR extra);
  // Rows of a layout: 18, 8, 20, 8 or 10.
  static int RowCount(DWORD flags);
  // The label of a row (even rows) for the layout.
  static CString RowLabel(int row, DWORD flags);
  DWORD GetFlags() const { return m_dwFlags; }
  const CStringArray& GetValues() const { return m_values; }

  void OnPaint();
  void OnLButtonDown(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point) { OnLButtonDown(flags, point); }
  void OnSize(UINT type, int cx, int cy);
  int OnCreate(LPCREATESTRUCT cs);
  // A release makes the active page's view that page's active view again.
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  // Keys typed over the box reach the active page's view; characters its keyboard wizard.
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
  void OnChar(UINT key, UINT repeat, UINT flags);
  void OnSysCommand(UINT id, LPARAM lParam);
  // A floating box stays inside the main window's page area.
  void OnMoving(UINT side, LPRECT rect);
  void OnTimer(UINT_PTR) {}
  void OnDestroy();
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  CWnd* GetPinButton() const { return m_pPin; }

 protected:
  DECLARE_MESSAGE_MAP()
  BOOL InFoldCorner(CPoint point) const;
  void ToggleFold();
  int RowHeight();
  // The width the values need in the box font.
  int ContentWidth();

  CRect m_rcUnfolded{0, 0, 0, 0};
  CStringArray m_values;
  DWORD m_dwFlags = BOX_PINNED;
  int m_nLastShow = -1;
  CWnd* m_pBackgroundParent;
  int m_nTextWidth = 0;
  int m_nRowHeight = 0;
  BOOL m_bChildMode;
  CWnd* m_pPin = nullptr;
};
