#pragma once
// The drop-down colour palette: 48 colour cells in 6 rows of 8, a "更多颜色..." button with a
// sample of the current colour and, when the bottom row is split, a "设置线条风格..." button. The
// popup only reports the choice to its notify window (WM_USER+220..224); the owner applies it.
#include "mfc/Afx.h"

enum : UINT {
  WM_PALETTE_COLOUR_PICKED = WM_USER + 220,
  WM_PALETTE_CANCELLED = WM_USER + 221,
  WM_PALETTE_MORE_COLOURS = WM_USER + 222,
  WM_PALETTE_LINE_STYLE = WM_USER + 224,
};

class CQvColorCellObj : public CObject {
  DECLARE_SERIAL(CQvColorCellObj)
 public:
  CQvColorCellObj() = default;
  ~CQvColorCellObj() override;
  void SetColor(COLORREF colour);
  CBrush* GetBrush();
  void Serialize(CArchive& archive) override;

  CRect m_rect;
  COLORREF m_color = 0xFFFFFF;
  CBrush* m_pBrush = nullptr;
  int m_nMargin = 1;
  BYTE m_bHexagon = 0;
};

class CQvDropColorPaletteControl : public CObject {
 public:
  enum : int { kRows = 6, kColumns = 8, kCells = kRows * kColumns };
  enum : int { PART_NONE = -1, PART_LINE_STYLE = -2, PART_MORE_COLOURS = -3 };
  CQvDropColorPaletteControl();
  ~CQvDropColorPaletteControl() override;

  void SetArea(const CRect& area);
  void Layout();
  void Paint(CDC* dc);
  // A cell index, PART_LINE_STYLE, PART_MORE_COLOURS or PART_NONE.
  int HitTest(CPoint point) const;
  int FindSelectedCell() const;
  // An arrow key's move; the reached cell's colour becomes the selected colour.
  void MoveSelection(UINT key);
  CRect ButtonRowRect() const;
  CRect LineStyleRect() const;
  CRect MoreColoursRect() const;

  static COLORREF TableColour(int cell);

  CQvColorCellObj m_cells[kCells];
  CRect m_area;
  COLORREF m_selected = 0;
  HWND m_notify = nullptr;
  BOOL m_bHideAfterPick = FALSE;
  BOOL m_bMoreColours = TRUE;
  BOOL m_bSplitBottom = TRUE;
  int m_nMargin = 2;
  CString m_strButton = "更多颜色...";
  CFont m_font;
  int m_nPressed = PART_NONE;  // the bottom-row button drawn pressed while the mouse holds it
};

class CQvDropColorPaletteWnd : public CWnd {
 public:
  CQvDropColorPaletteWnd() = default;
  // Creates the popup below the anchor (screen coordinates); style bit 1 aligns it to the
  // anchor's left edge, else to its right edge.
  BOOL CreatePalette(const CRect& anchor, COLORREF selected, CWnd* notify, BOOL hideAfterPick, DWORD style,
                     BOOL lineStyleButton = TRUE);
  // The window rectangle the popup takes for a client size, kept inside the work area.
  static CRect PlacePopup(const CRect& anchor, CSize client, DWORD style, DWORD windowStyle, const CRect& workArea);
  CQvDropColorPaletteControl& Control() { return m_control; }

 protected:
  DECLARE_MESSAGE_MAP()
  void OnPaint();
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnSize(UINT type, int cx, int cy);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  UINT OnGetDlgCode() { return DLGC_WANTALLKEYS; }
  void OnSysColorChange() { Invalidate(FALSE); }
  void Report(UINT message, COLORREF colour);

  CQvDropColorPaletteControl m_control;
  HWND m_notify = nullptr;
};

// The popup the settings list opens under a colour line; the owner deletes it.
CWnd* OpenColorPalette(const RECT& anchor, CWnd* owner, COLORREF initial, BOOL lineStyle);
