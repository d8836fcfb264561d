/*
 * Lays out text items in a grid, draws them, and moves a current cell and a selection by key or
 * mouse; a small title label is drawn here too. Item indexes are turned into cells and back, and
 * the missing column or row count follows from the number of items. SetItems measures the texts,
 * then Layout derives cell sizes, text offsets and the final area from them. Drawing and hit
 * testing share one text rectangle, so a click counts where the text appears. Changes store the
 * affected rectangle in m_rcPrev before asking the host to redraw.
 */
#include "chartbase/DrawList.h"

#include <algorithm>

#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "formula/FontItem.h"
#include "mfc/DC.h"
#include "mfc/GdiObject.h"

namespace {

// Colour entries of the grid: alternate text, selected text, selection background.
const int kColorAltText = 3;     // "菜单标题文本"
const int kColorSelected = 90;   // "加亮前景颜色"
const int kColorSelectBack = 89;  // "加亮背景颜色"

// No clip means everything is drawn; rectangles that merely touch at an edge do not meet.
bool Meets(const RECT& a, const RECT* clip) {
  if (!clip) return true;
  RECT common;
  return ::IntersectRect(&common, &a, clip) != 0;
}

}  // namespace

// The font and text colour pointers are kept and read at each use, so what they point to must
// outlive the list.
CDrawList::CDrawList(const DrawListCreate& c)
    : CQvDrawObj(&c.area), m_nColumns(c.columns), m_nRows(c.rows), m_current{-1, 0}, m_pFont(c.font),
      m_pTextColour(c.textColour) {
  SetStyleBits(c.style);
  // Columns() divides by m_nRows and Rows() by m_nColumns when its own count is below 1, so at
  // least one of the two must be positive.
  if (m_nColumns < 1 && m_nRows < 1) m_nColumns = 1;
  const int width = m_rcArea.right - m_rcArea.left, height = m_rcArea.bottom - m_rcArea.top;
  m_nCellWidth = m_nColumns < 1 ? width : width / m_nColumns;
  m_nMinWidth = m_nCellWidth;
  LOGFONT lf = {};
  if (Font()) Font()->GetLogFont(&lf);
  // lfHeight may be negative, hence the absolute value: -12 gives a line of 14, and a cell of 18
  // in the tall style. SetItems replaces this estimate with the measured font height.
  m_nLineHeight = std::abs((int)lf.lfHeight) + 2;
  m_nCellHeight = m_nRows < 1 ? m_nLineHeight : std::max(height / m_nRows, m_nLineHeight);
  if (TestStyle(DRAWLIST_TALL)) m_nCellHeight = std::abs((int)lf.lfHeight) + 6;
  if (TestStyle(DRAWLIST_VCENTER)) m_nTextY = (m_nCellHeight - m_nLineHeight) / 2;
  m_nIconWidth = ::GetSystemMetrics(SM_CXICON);
  if (TestStyle(DRAWLIST_ICON)) {
    m_hIcon = ::LoadIcon(::GetModuleHandle(nullptr), MAKEINTRESOURCE(28603));
    m_nTextX += m_nIconWidth;
  }
  CPublicData* settings = GetPublicData();
  m_pAltColour = settings->GetColorItem(kColorAltText);
  m_pSelectedColour = settings->GetColorItem(kColorSelected);
  m_pBackColour = settings->GetColorItem(kColorSelectBack);
}

CFont* CDrawList::Font() const { return m_pFont ? m_pFont->font : nullptr; }

int CDrawList::Columns() const {
  const int n = GetCount();
  // Rounds up: 7 items in 3 rows give 6 / 3 + 1 = 3 columns.
  return m_nColumns >= 1 ? m_nColumns : (n - 1) / m_nRows + 1;
}

int CDrawList::Rows() const {
  const int n = GetCount();
  return m_nRows >= 1 ? m_nRows : (n - 1) / m_nColumns + 1;
}

POINT CDrawList::PositionOf(int i) const {
  // An index equal to the count is accepted, because OnKeyDown needs the cell just after the last
  // item. With 3 columns index 5 is (2, 1); filled by column with 3 rows it is (1, 2).
  if (i < 0 || i > GetCount()) return {-1, -1};
  if (TestStyle(DRAWLIST_BY_COLUMN)) return {i / Rows(), i % Rows()};
  return {i % Columns(), i / Columns()};
}

int CDrawList::IndexAt(int column, int row) const {
  // A negative coordinate, such as the initial current column of -1, means no item. There is no
  // upper check: an empty cell gives an index at or past the count, which callers must reject.
  if (column < 0 || row < 0) return -1;
  return TestStyle(DRAWLIST_BY_COLUMN) ? row + column * Rows() : column + row * Columns();
}

BOOL CDrawList::GetCellRect(int column, int row, RECT* out) const {
  if (column < 0 || row < 0) return FALSE;
  out->left = m_rcArea.left + column * m_nCellWidth;
  out->right = out->left + m_nCellWidth;
  out->top = m_rcArea.top + 10 + row * m_nCellHeight;  // a band at the top stays empty
  out->bottom = out->top + m_nCellHeight;
  // When the text offset is smaller than the icon, the cell grows to the left so that a repaint
  // covers the icon too.
  if (TestStyle(DRAWLIST_ICON) && m_nTextX < m_nIconWidth) out->left -= m_nIconWidth - m_nTextX;
  return TRUE;
}

BOOL CDrawList::GetTextRect(CDC* dc, int index, RECT* out) const {
  const POINT cell = PositionOf(index);
  RECT rc;
  if (index >= GetCount() || !GetCellRect(cell.x, cell.y, &rc)) return FALSE;
  // Undoes the widening made by GetCellRect, so the text starts at the same place either way: with
  // an icon of 32 and an offset of 10 the left edge moved out by 22, and adding 32 lands at 10
  // inside the cell.
  const bool iconShift = TestStyle(DRAWLIST_ICON) && m_nTextX < m_nIconWidth;
  // The extent depends on the font selected in the DC, so callers select the list's font first.
  const CSize extent = dc ? dc->GetTextExtent(m_items[index]) : CSize(0, 0);
  out->left = rc.left + (iconShift ? m_nIconWidth : m_nTextX);
  out->top = rc.top + m_nTextY;
  out->right = out->left + extent.cx;
  out->bottom = out->top + extent.cy;
  return TRUE;
}

// Neither measures the text nor lays the grid out again; SetItems does both.
int CDrawList::AddItem(LPCSTR text) { return (int)m_items.Add(text); }

BOOL CDrawList::GetItemText(int index, CString& out) const {
  if (index < 0 || index >= GetCount()) return FALSE;
  out = m_items[index];
  return TRUE;
}

int CDrawList::GetCurrentIndex() const {
  if (TestStyle(DRAWLIST_MULTI)) return -1;
  return IndexAt(m_current.x, m_current.y);
}

void CDrawList::Layout(int width, int height) {
  // An empty list with one fixed row yields (0 - 1) / 1 + 1 = 0 columns; the minimum of 1 keeps
  // the divisions below valid.
  const int columns = std::max(Columns(), 1), rows = std::max(Rows(), 1);
  m_nCellHeight = height / rows;
  // The area follows the cells, not the request: 4 columns in a width of 300 get 75 each, but a
  // widest text of 90 raises that to 90 and the area to 360.
  m_nCellWidth = std::max(width / columns, m_nMinWidth);
  if (TestStyle(DRAWLIST_WIDEST)) m_nCellWidth = m_nMinWidth;
  m_rcArea.right = m_rcArea.left + columns * m_nCellWidth;
  m_nCellHeight = std::max(m_nCellHeight, m_nLineHeight);
  if (TestStyle(DRAWLIST_TALL)) m_nCellHeight = m_nLineHeight + 4;
  m_rcArea.bottom = m_rcArea.top + rows * m_nCellHeight;
  // The offsets need the final cell size, so they come last. Horizontal centring uses the widest
  // text, which leaves all items with a common left offset.
  m_nTextY = TestStyle(DRAWLIST_VCENTER) ? (m_nCellHeight - m_nLineHeight) / 2 : 0;
  m_nTextX = TestStyle(DRAWLIST_HCENTER) ? (m_nCellWidth - m_nMinWidth) / 2 : 0;
}

void CDrawList::Resize(SIZE size, CQvViewObj* host) {
  Layout(size.cx, size.cy);
  if (host) {
    m_rcPrev = m_rcArea;
    host->RedrawObject(this);
  }
}

int CDrawList::SetItems(const CStringArray& items, CQvViewObj* host) {
  // Adds to the items already there, and the widest text is then sought over all of them.
  m_items.Append(items);
  HDC screen = ::GetDC(nullptr);
  CDC dc;
  dc.Attach(screen);
  CFont* old = Font() ? dc.SelectObject(Font()) : nullptr;
  int widest = 0;
  for (INT_PTR i = 0; i < m_items.GetSize(); i++) widest = std::max(widest, (int)dc.GetTextExtent(m_items[i]).cx);
  TEXTMETRIC tm = {};
  dc.GetTextMetrics(&tm);
  if (old) dc.SelectObject(old);
  // The CDC destructor would delete an attached handle, but a handle from GetDC must be released
  // instead.
  dc.Detach();
  ::ReleaseDC(nullptr, screen);
  m_nMinWidth = widest;
  m_nLineHeight = tm.tmHeight + tm.tmExternalLeading;
  m_current = {0, 0};
  // Taken before Layout changes the area, so the scroll bar sizes below are subtracted from the
  // former size, not from the grown one.
  int width = m_rcArea.right - m_rcArea.left, height = m_rcArea.bottom - m_rcArea.top;
  Layout(width, height);
  RECT client = {};
  if (host) host->GetClientArea(&client);
  if (host && !::IsRectEmpty(&client)) {
    bool reduced = false;
    // A grid too wide for the client area calls for a horizontal scroll bar, which costs height;
    // one too tall costs width in the same way.
    if (m_rcArea.right - m_rcArea.left > client.right - client.left) {
      height -= ::GetSystemMetrics(SM_CYHSCROLL);
      reduced = true;
    }
    if (m_rcArea.bottom - m_rcArea.top > client.bottom - client.top) {
      width -= ::GetSystemMetrics(SM_CXVSCROLL);
      reduced = true;
    }
    if (reduced) Resize({width, height}, host);
  }
  return GetCount();
}

void CDrawList::RepaintCell(CQvViewObj* host, POINT cell) {
  // A cell with a negative coordinate, as before any item is current, causes no redraw.
  if (!host || !GetCellRect(cell.x, cell.y, &m_rcPrev)) return;
  host->RedrawObject(this);
}

void CDrawList::SetCurrent(CQvViewObj* host, POINT cell) {
  // m_rcPrev holds one rectangle, so the cell being left and the one being entered are redrawn by
  // separate calls.
  RepaintCell(host, m_current);
  m_current = cell;
  RepaintCell(host, m_current);
}

BOOL CDrawList::IsSelected(int index) const {
  for (INT_PTR i = 0; i < m_selection.GetSize(); i++)
    if ((int)m_selection[i] == index) return TRUE;
  return FALSE;
}

// Adds the index or removes it if present, so the selection never holds duplicates, and makes that
// item current in both cases.
int CDrawList::ToggleSelect(int index, CQvViewObj* host) {
  if (index < 0 || index >= GetCount()) return -1;
  bool found = false;
  for (INT_PTR i = 0; i < m_selection.GetSize(); i++) {
    if ((int)m_selection[i] == index) {
      m_selection.RemoveAt(i);
      found = true;
      break;
    }
  }
  if (!found) m_selection.Add((DWORD)index);
  SetCurrent(host, PositionOf(index));
  return index;
}

int CDrawList::SelectAll(const CDWordArray& indexes, CQvViewObj* host) {
  if (!TestStyle(DRAWLIST_MULTI)) return -1;
  // Each index is toggled, not just set: starting from nothing, 2, 5, 2 leaves only 5 selected.
  // The last valid index becomes current.
  for (INT_PTR i = 0; i < indexes.GetSize(); i++) ToggleSelect((int)indexes[i], host);
  return (int)indexes.GetSize();
}

void CDrawList::ClearSelection(CQvViewObj* host) {
  m_selection.RemoveAll();
  if (!host) return;
  // Selected items may lie anywhere in the grid, so the whole client area is redrawn; the current
  // cell stays.
  host->GetClientArea(&m_rcPrev);
  host->RedrawObject(this);
}

HCURSOR CDrawList::GetHandleCursor(int) { return ::LoadCursor(::GetModuleHandle(nullptr), MAKEINTRESOURCE(28550)); }

int CDrawList::OnKeyDown(UINT key, UINT, UINT, CQvViewObj* host) {
  const int n = GetCount();
  if (n == 0) return 0;
  const int columns = Columns(), rows = Rows();
  // Marks where the empty cells of an incomplete grid begin. With 7 items in 3 columns it is (1,
  // 2), so in row 2 the columns from 1 on are empty.
  const POINT last = PositionOf(n);  // one past the last item
  POINT cell = m_current;
  switch (key) {
    case VK_LEFT:
      if (--cell.x < 0) cell.x = columns - 1;
      // Wrapping left from (0, 2) in that grid reaches the empty column 2 and is pulled back to
      // column 0, the last filled one.
      if (cell.y >= last.y && cell.x >= last.x) cell.x = std::max(last.x - 1, 0);
      break;
    case VK_UP:
      if (--cell.y < 0) cell.y = rows - 1;
      if (cell.x >= last.x && cell.y >= last.y) cell.y = std::max(last.y - 1, 0);
      break;
    case VK_RIGHT:
      ++cell.x;
      // Moving right past the last filled cell returns to the start of the same row, not to the
      // next row.
      if ((cell.y >= last.y && cell.x >= last.x) || cell.x >= columns) cell.x = 0;
      break;
    case VK_DOWN:
      ++cell.y;
      if ((cell.x >= last.x && cell.y >= last.y) || cell.y >= rows) cell.y = 0;
      break;
    case VK_RETURN:
      if (!TestStyle(DRAWLIST_MULTI)) return 0;
      ToggleSelect(IndexAt(m_current.x, m_current.y), host);
      return 1;
    case 'C':
    case 'c':
      if (TestStyle(DRAWLIST_MULTI) && (::GetKeyState(VK_MENU) & 0x8000)) {
        ClearSelection(host);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
  SetCurrent(host, cell);
  return 1;
}

int CDrawList::HitTestHandle(int x, int y, CQvViewObj* host, BOOL toggle) {
  HWND window = host ? host->GetHostWindow() : nullptr;
  HDC hdc = ::GetDC(window);
  CDC dc;
  dc.Attach(hdc);
  CFont* old = Font() ? dc.SelectObject(Font()) : nullptr;
  int hit = -1;
  const POINT point = {x, y};
  for (int i = 0; i < GetCount() && hit < 0; i++) {
    RECT text;
    // Only the text itself counts as a hit, not the rest of its cell.
    if (GetTextRect(&dc, i, &text) && ::PtInRect(&text, point)) hit = i;
  }
  if (old) dc.SelectObject(old);
  dc.Detach();
  ::ReleaseDC(window, hdc);
  if (hit < 0) return 0;
  if (toggle)
    ToggleSelect(hit, host);
  else if (hit != IndexAt(m_current.x, m_current.y))
    SetCurrent(host, PositionOf(hit));
  return hit + 1;
}

void CDrawList::Draw(CDC* dc, const RECT* clip) {
  if (!dc || GetCount() == 0) return;
  CFont* oldFont = Font() ? dc->SelectObject(Font()) : nullptr;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF text = m_pTextColour ? *m_pTextColour : RGB(0, 0, 0);
  const COLORREF oldColour = dc->SetTextColor(text);
  CBrush back(m_pBackColour ? m_pBackColour->color : RGB(0, 0, 0));
  const int current = IndexAt(m_current.x, m_current.y);
  for (int i = 0; i < GetCount(); i++) {
    RECT rc;
    if (!GetTextRect(dc, i, &rc) || !Meets(rc, clip)) continue;
    const POINT cell = PositionOf(i);
    // Later choices win: the list's colour, then the alternate one on cells whose column and row
    // are both even or both odd, then the selected one.
    COLORREF colour = text;
    if (TestStyle(DRAWLIST_CHEQUERED) && (cell.x % 2) == (cell.y % 2) && m_pAltColour) colour = m_pAltColour->color;
    if (TestStyle(DRAWLIST_MULTI) && IsSelected(i)) {
      if (m_pSelectedColour) colour = m_pSelectedColour->color;
      dc->FillRect(&rc, &back);
    }
    dc->SetTextColor(colour);
    dc->DrawText(m_items[i], &rc, DT_SINGLELINE | DT_NOCLIP);
    if (i != current) continue;
    if (TestStyle(DRAWLIST_ICON) && m_hIcon) {
      dc->DrawIcon(rc.left - m_nIconWidth, rc.top, m_hIcon);
    } else {
      CPen red(PS_SOLID, 1, RGB(255, 0, 0));
      CPen* oldPen = dc->SelectObject(&red);
      // Rectangle fills its inside with the current brush, which would cover the text just drawn;
      // the null brush leaves it visible.
      HGDIOBJ oldBrush = ::SelectObject(AfxHdcOf(dc), ::GetStockObject(NULL_BRUSH));
      dc->Rectangle(rc.left - 1, rc.top - 1, rc.right + 1, rc.bottom + 1);
      ::SelectObject(AfxHdcOf(dc), oldBrush);
      // The red pen is destroyed at the end of this block and must not be selected then.
      dc->SelectObject(oldPen);
    }
  }
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
  if (oldFont) dc->SelectObject(oldFont);
}

void CDrawTitle::SetText(LPCSTR text, CQvViewObj* host) {
  // The new text is stored before the redraw is requested; without a host it only shows at the
  // next paint.
  m_strText = text;
  m_rcPrev = m_rcArea;
  if (host) host->RedrawObject(this);
}

void CDrawTitle::Draw(CDC* dc, const RECT* clip) {
  if (!dc || !Meets(m_rcArea, clip)) return;
  CFont* oldFont = SharedTitleFont ? dc->SelectObject(SharedTitleFont) : nullptr;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc->SetTextColor(m_pColour ? *m_pColour : RGB(255, 255, 255));
  // DrawText takes a rectangle it may modify, so it gets a copy and the label's area stays
  // unchanged.
  RECT rc = m_rcArea;
  dc->DrawText(m_strText, &rc, m_nFormat);
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
  if (oldFont) dc->SelectObject(oldFont);
}
