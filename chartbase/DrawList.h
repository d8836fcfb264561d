#pragma once
// Small drawable pieces of chart pages: a grid of text items with a current item, keyboard and
// mouse navigation and optional multiple selection, and a one-line title label.
#include "chartbase/QvDrawObj.h"

class CDC;
class CFontItem;
struct ColorSetting;

// List style bits (in the style word).
enum : int {
  DRAWLIST_ICON = 0x100, DRAWLIST_CHEQUERED = 0x200, DRAWLIST_WIDEST = 0x400, DRAWLIST_MULTI = 0x800,
  DRAWLIST_BY_COLUMN = 0x1000, DRAWLIST_HCENTER = 0x2000, DRAWLIST_VCENTER = 0x4000, DRAWLIST_TALL = 0x8000,
};

struct DrawListCreate {
  RECT area;
  int columns, rows;  // below 1: derived from the item count and the other
  CFontItem* font;
  const COLORREF* textColour;
  int style;
};

class CDrawList : public CQvDrawObj {
 public:
  explicit CDrawList(const DrawListCreate& create);
  int SetItems(const CStringArray& items, CQvViewObj* host);
  int AddItem(LPCSTR text);
  BOOL GetItemText(int index, CString& out) const;
  int GetCount() const { return (int)m_items.GetSize(); }
  int GetCurrentIndex() const;
  const CDWordArray* GetSelection() const { return TestStyle(DRAWLIST_MULTI) ? &m_selection : nullptr; }
  int ToggleSelect(int index, CQvViewObj* host);
  int SelectAll(const CDWordArray& indexes, CQvViewObj* host);
  void ClearSelection(CQvViewObj* host);

  void Draw(CDC* dc, const RECT* clip) override;
  void Resize(SIZE size, CQvViewObj* host);
  // 1 + the index of the item under the point, or 0.
  int HitTestHandle(int x, int y, CQvViewObj* host, BOOL toggle);
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj* host) override;
  HCURSOR GetHandleCursor(int handle) override;

  // Columns and rows in effect for the item count.
  int Columns() const;
  int Rows() const;
  // (column, row) of an index; (-1, -1) outside 0 .. count.
  POINT PositionOf(int index) const;
  int IndexAt(int column, int row) const;
  BOOL GetCellRect(int column, int row, RECT* out) const;
  POINT GetCurrent() const { return m_current; }

 private:
  void Layout(int width, int height);
  BOOL GetTextRect(CDC* dc, int index, RECT* out) const;
  void RepaintCell(CQvViewObj* host, POINT cell);
  void SetCurrent(CQvViewObj* host, POINT cell);
  BOOL IsSelected(int index) const;
  CFont* Font() const;

  CStringArray m_items;
  CDWordArray m_selection;
  int m_nColumns, m_nRows;
  int m_nCellWidth, m_nCellHeight;
  int m_nMinWidth;
  int m_nLineHeight;
  POINT m_current;
  int m_nTextY = 0, m_nTextX = 0;
  int m_nIconWidth;
  HICON m_hIcon = nullptr;
  CFontItem* m_pFont;
  const COLORREF* m_pTextColour;
  const ColorSetting* m_pAltColour;
  const ColorSetting* m_pSelectedColour;
  const ColorSetting* m_pBackColour;
};

class CDrawTitle : public CQvDrawObj {
 public:
  CDrawTitle() = default;
  CDrawTitle(const RECT* area, LPCSTR text, const COLORREF* colour, UINT format)
      : CQvDrawObj(area), m_strText(text), m_pColour(colour), m_nFormat(format) {}
  void Serialize(CArchive&) override {}
  // Repaints only the label's own area.
  void SetText(LPCSTR text, CQvViewObj* host);
  const CString& GetText() const { return m_strText; }
  void Draw(CDC* dc, const RECT* clip) override;

 private:
  CString m_strText;
  const COLORREF* m_pColour = nullptr;
  UINT m_nFormat = DT_LEFT | DT_SINGLELINE;
};
