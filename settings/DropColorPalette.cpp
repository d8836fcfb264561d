/*
 * Shows a drop-down grid of fixed colours with text buttons beneath and turns mouse and keyboard
 * input into messages for a notify window. The window passes sizes, points and keys to its one
 * control object, which holds the cell rectangles, the selected colour and the painting, and then
 * repaints. The selection is kept as a colour, not as a cell index, so it may be a colour the
 * table lacks. Cell rectangles exist only after SetArea has run, so hit tests and painting depend
 * on it.
 */
#include "settings/DropColorPalette.h"

namespace drop_color_palette_detail {

// Column by column, six values each (COLORREF, 0x00BBGGRR), as the table is kept.
const COLORREF kTableColumns[8][6] = {
    {0xFFFFFF, 0xE0E0E0, 0xC0C0C0, 0x808080, 0x404040, 0x000000},
    {0xC0C0FF, 0x8080FF, 0x0000FF, 0x0000C0, 0x000080, 0x000040},
    {0xC0E0FF, 0x80E0FF, 0x00C0FF, 0x0080FF, 0x004080, 0x404080},
    {0xC0FFFF, 0x80FFFF, 0x00FFFF, 0x00C0C0, 0x008080, 0x004040},
    {0xC0FFC0, 0x80FF80, 0x00FF00, 0x00C000, 0x008000, 0x004000},
    {0xFFFFC0, 0xFFFF80, 0xFFFF00, 0xC0C000, 0x808000, 0x404000},
    {0xFFC0C0, 0xFF8080, 0xFF0000, 0xC00000, 0x800000, 0x400000},
    {0xFFC0FF, 0xFF80FF, 0xFF00FF, 0xC000C0, 0x800080, 0x400040},
};
// Pixels: the button row's height, the gap between it and the cells, and the strip at the right
// end of the more-colours button that holds the sample.
constexpr int kButtonRow = 18, kButtonGap = 6, kSample = 21;
constexpr LPCSTR kLineStyleText = "设置线条风格...";
constexpr LPCSTR kClassName = "CQvDropColorPaletteWnd";

}  // namespace drop_color_palette_detail
using namespace drop_color_palette_detail;

// ---- cell

IMPLEMENT_SERIAL(CQvColorCellObj, CObject, 1)

CQvColorCellObj::~CQvColorCellObj() { delete m_pBrush; }

// Only drops the old brush; GetBrush makes the new one at the next paint. A pointer from an
// earlier GetBrush is dead after a colour change.
void CQvColorCellObj::SetColor(COLORREF colour) {
  if (colour == m_color && m_pBrush) return;
  m_color = colour;
  delete m_pBrush;
  m_pBrush = nullptr;
}

// The cell keeps ownership of the brush, so callers must not delete it.
CBrush* CQvColorCellObj::GetBrush() {
  if (!m_pBrush) m_pBrush = new CBrush(m_color);
  return m_pBrush;
}

// Reading must follow the writing order field by field. The brush is not stored: loading goes
// through SetColor, so a brush of the previous colour cannot survive.
void CQvColorCellObj::Serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    archive << m_rect.left << m_rect.top << m_rect.right << m_rect.bottom << (DWORD)m_color << m_nMargin << m_bHexagon;
  } else {
    DWORD colour = 0;
    archive >> m_rect.left >> m_rect.top >> m_rect.right >> m_rect.bottom >> colour >> m_nMargin >> m_bHexagon;
    SetColor(colour);
  }
}

// ---- control

CQvDropColorPaletteControl::CQvDropColorPaletteControl() {
  HGDIOBJ font = ::GetStockObject(DEFAULT_GUI_FONT);
  if (!font) font = ::GetStockObject(ANSI_VAR_FONT);
  LOGFONT logFont{};
  if (font && ::GetObject(font, sizeof logFont, &logFont)) m_font.CreateFontIndirect(&logFont);
  for (int k = 0; k < kCells; ++k) m_cells[k].SetColor(TableColour(k));
}

CQvDropColorPaletteControl::~CQvDropColorPaletteControl() = default;

// Cells are numbered row by row while the table is stored by column, hence the swapped indexes.
// Cell 10 is column 10 % 8 = 2, row 10 / 8 = 1, which gives 0x80E0FF. An index outside 0..47 gives
// white.
COLORREF CQvDropColorPaletteControl::TableColour(int cell) {
  if (cell < 0 || cell >= kCells) return 0xFFFFFF;
  return kTableColumns[cell % kColumns][cell / kColumns];
}

void CQvDropColorPaletteControl::SetArea(const CRect& area) {
  m_area = area;
  Layout();
}

// Returns an empty rectangle when the row is switched off; the two button rectangles and HitTest
// rely on that to make the buttons vanish.
CRect CQvDropColorPaletteControl::ButtonRowRect() const {
  if (!m_bMoreColours) return CRect(0, 0, 0, 0);
  CRect inside = m_area;
  inside.DeflateRect(m_nMargin, m_nMargin);
  return CRect(inside.left, inside.bottom - kButtonRow, inside.right, inside.bottom);
}

CRect CQvDropColorPaletteControl::LineStyleRect() const {
  CRect row = ButtonRowRect();
  if (!m_bSplitBottom || row.IsRectEmpty()) return CRect(0, 0, 0, 0);
  row.right = row.left + row.Width() / 2;
  return row;
}

// Starts at the same x where the line-style half ends, so an odd width leaves no gap: 171 pixels
// split into 85 and 86. Without the split this button takes the whole row.
CRect CQvDropColorPaletteControl::MoreColoursRect() const {
  CRect row = ButtonRowRect();
  if (m_bSplitBottom && !row.IsRectEmpty()) row.left += row.Width() / 2;
  return row;
}

void CQvDropColorPaletteControl::Layout() {
  CRect cells = m_area;
  cells.DeflateRect(m_nMargin, m_nMargin);
  // In hide-after-pick mode the cells start lower, leaving room for the ridge that Paint draws 6
  // pixels below the top.
  cells.top = m_area.top + (m_bHideAfterPick ? 14 : 4);
  if (m_bMoreColours) cells.bottom = ButtonRowRect().top - kButtonGap;
  const int width = cells.Width(), height = cells.Height();
  for (int k = 0; k < kCells; ++k) {
    const int column = k % kColumns, row = k / kColumns;
    CQvColorCellObj& cell = m_cells[k];
    // Each edge is multiplied before it is divided, so the rounding remainder is spread over the
    // cells and neighbours share an edge. With a width of 170 the column edges fall at 0, 21, 42,
    // 63, 85 and so on, up to exactly 170.
    cell.m_rect.SetRect(cells.left + column * width / kColumns, cells.top + row * height / kRows,
                        cells.left + (column + 1) * width / kColumns, cells.top + (row + 1) * height / kRows);
    cell.SetColor(TableColour(k));
  }
}

// Returns -1 for a colour outside the table. The 48 table colours all differ; a duplicate would
// make this find the first one, and arrow moves would then continue from the wrong cell.
int CQvDropColorPaletteControl::FindSelectedCell() const {
  for (int k = 0; k < kCells; ++k)
    if (m_cells[k].m_color == m_selected) return k;
  return -1;
}

// Cells are tested first. An empty button rectangle contains no point, so a hidden button cannot
// be hit, and the gap above the button row yields PART_NONE.
int CQvDropColorPaletteControl::HitTest(CPoint point) const {
  for (int k = 0; k < kCells; ++k)
    if (m_cells[k].m_rect.PtInRect(point)) return k;
  if (LineStyleRect().PtInRect(point)) return PART_LINE_STYLE;
  if (MoreColoursRect().PtInRect(point)) return PART_MORE_COLOURS;
  return PART_NONE;
}

void CQvDropColorPaletteControl::MoveSelection(UINT key) {
  int cell = FindSelectedCell();
  // A colour outside the table counts as cell 0, so the right arrow then selects cell 1.
  if (cell < 0) cell = 0;
  int column = cell % kColumns, row = cell / kColumns;
  switch (key) {
    // Left and right run on through the rows and wrap at the ends: left from cell 0 gives 47. Up
    // and down stay in their column: up from cell 3 gives 5 * 8 + 3 = 43. Adding the count minus
    // one keeps the remainder from going negative.
    case VK_LEFT: cell = (cell + kCells - 1) % kCells; break;
    case VK_RIGHT: cell = (cell + 1) % kCells; break;
    case VK_UP: cell = ((row + kRows - 1) % kRows) * kColumns + column; break;
    case VK_DOWN: cell = ((row + 1) % kRows) * kColumns + column; break;
    default: return;
  }
  m_selected = m_cells[cell].m_color;
}

void CQvDropColorPaletteControl::Paint(CDC* dc) {
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE), shadow = ::GetSysColor(COLOR_BTNSHADOW),
                 light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  dc->FillSolidRect(m_area, face);
  if (m_bHideAfterPick) dc->Draw3dRect(m_area.left + 2, m_area.top + 6, m_area.Width() - 4, 2, shadow, light);
  const int selected = FindSelectedCell();
  for (int k = 0; k < kCells; ++k) {
    CQvColorCellObj& cell = m_cells[k];
    dc->FillSolidRect(cell.m_rect, face);
    CRect colour = cell.m_rect;
    colour.DeflateRect(cell.m_nMargin + 1, cell.m_nMargin + 1);
    dc->FillRect(colour, cell.GetBrush());
    dc->Draw3dRect(colour, shadow, light);
  }
  // Drawn after all the cells because the outer black frame reaches one pixel into the neighbours,
  // which would otherwise paint over it. White inside black stays visible on light and dark
  // colours alike.
  if (selected >= 0) {
    const CRect r = m_cells[selected].m_rect;
    dc->Draw3dRect(r.left, r.top, r.Width(), r.Height(), RGB(255, 255, 255), RGB(255, 255, 255));
    dc->Draw3dRect(r.left + 1, r.top + 1, r.Width() - 2, r.Height() - 2, RGB(255, 255, 255), RGB(255, 255, 255));
    dc->Draw3dRect(r.left - 1, r.top - 1, r.Width() + 2, r.Height() + 2, RGB(0, 0, 0), RGB(0, 0, 0));
  }
  if (!m_bMoreColours) return;
  CFont* oldFont = dc->SelectObject(&m_font);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
  const CRect more = MoreColoursRect();
  // The button also looks pressed while the selected colour is not in the table, since no cell can
  // then carry the selection frame.
  const BOOL morePressed = selected < 0 || m_nPressed == PART_MORE_COLOURS;
  dc->Draw3dRect(more, morePressed ? shadow : light, morePressed ? light : shadow);
  CRect sample(more.right - kSample, more.top, more.right, more.bottom);
  sample.DeflateRect(4, 4);
  dc->FillSolidRect(sample, m_selected);
  dc->Draw3dRect(sample, shadow, light);
  CRect text = more;
  text.right -= kSample;
  dc->DrawText(m_strButton, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (m_bSplitBottom) {
    const CRect line = LineStyleRect();
    const BOOL pressed = m_nPressed == PART_LINE_STYLE;
    dc->Draw3dRect(line, pressed ? shadow : light, pressed ? light : shadow);
    CRect lineText = line;
    dc->DrawText(kLineStyleText, lineText, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldFont);
}

// ---- popup

BEGIN_MESSAGE_MAP(CQvDropColorPaletteWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_KEYDOWN()
  ON_WM_GETDLGCODE()
  ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CRect CQvDropColorPaletteWnd::PlacePopup(const CRect& anchor, CSize client, DWORD style, DWORD windowStyle,
                                         const CRect& workArea) {
  // Only the width and height of the adjusted rectangle are used; its origin may be negative
  // because the frame grows outwards.
  CRect frame(0, 0, client.cx, client.cy);
  ::AdjustWindowRectEx(&frame, windowStyle, FALSE, 0);
  const int width = frame.Width(), height = frame.Height();
  const BOOL leftAligned = (style & 1) != 0;
  CRect placed(leftAligned ? anchor.left : anchor.right, anchor.bottom, 0, 0);
  placed.right = placed.left + width;
  placed.bottom = placed.top + height;
  // Flips the popup above the anchor when it would pass the bottom. With an anchor from 1040 to
  // 1060, a height of 152 and a work area ending at 1080, the bottom would be 1212, so it moves by
  // 1040 - 1212 = -172 and spans 888 to 1040.
  if (placed.bottom > workArea.bottom) placed.OffsetRect(0, anchor.top - placed.bottom);
  if (placed.right > workArea.right) placed.OffsetRect((leftAligned ? anchor.right : anchor.left) - placed.right, 0);
  return placed;
}

BOOL CQvDropColorPaletteWnd::CreatePalette(const CRect& anchor, COLORREF selected, CWnd* notify, BOOL hideAfterPick,
                                           DWORD style, BOOL lineStyleButton) {
  const CString windowClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
  // The lowest bit of style is the alignment flag for PlacePopup, so it is masked out before the
  // rest is used as window style bits.
  const DWORD windowStyle = WS_POPUP | WS_BORDER | (style & ~1u);
  CRect work;
  if (!::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) work.SetRect(0, 0, 1920, 1080);
  const CRect placed = PlacePopup(anchor, CSize(176, 150), style, windowStyle, work);
  m_notify = notify ? notify->m_hWnd : nullptr;
  if (!CreateEx(WS_EX_TOOLWINDOW, windowClass, kClassName, windowStyle, placed, notify, 0)) return FALSE;
  m_control.m_notify = m_hWnd;
  m_control.m_selected = selected;
  m_control.m_bHideAfterPick = hideAfterPick;
  m_control.m_bSplitBottom = lineStyleButton;
  CRect client;
  GetClientRect(&client);
  // Layout depends on the hide flag, so the area is set again here, after the flags, whatever
  // OnSize did during creation.
  m_control.SetArea(client);
  ShowWindow(SW_SHOW);
  SetFocus();
  return TRUE;
}

void CQvDropColorPaletteWnd::OnSize(UINT, int cx, int cy) { m_control.SetArea(CRect(0, 0, cx, cy)); }

// Painted into a bitmap first and copied in one go, so the overlapping frames do not flicker. The
// old bitmap is selected back before the locals are destroyed.
void CQvDropColorPaletteWnd::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CDC memory;
  memory.CreateCompatibleDC(&paint);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
  CBitmap* old = memory.SelectObject(&bitmap);
  m_control.Paint(&memory);
  paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
}

void CQvDropColorPaletteWnd::OnLButtonDown(UINT, CPoint point) {
  // Capture must be taken before the call to OnMouseMove, which ignores moves while this window
  // does not hold it.
  SetCapture();
  SetFocus();
  OnMouseMove(MK_LBUTTON, point);
}

void CQvDropColorPaletteWnd::OnMouseMove(UINT flags, CPoint point) {
  if (!(flags & MK_LBUTTON) || GetCapture() != this) return;
  const int part = m_control.HitTest(point);
  const COLORREF before = m_control.m_selected;
  const int pressedBefore = m_control.m_nPressed;
  // Dragging selects the cell under the pointer without reporting it. Off the cells the last
  // colour stays selected, and a negative part is recorded so that Paint can show that button
  // pressed.
  if (part >= 0) m_control.m_selected = m_control.m_cells[part].m_color;
  m_control.m_nPressed = part < 0 ? part : CQvDropColorPaletteControl::PART_NONE;
  if (before != m_control.m_selected || pressedBefore != m_control.m_nPressed) Invalidate(FALSE);
}

void CQvDropColorPaletteWnd::Report(UINT message, COLORREF colour) {
  // Posted, not sent, so the owner's handler runs after the current mouse or key handler has
  // returned. The popup is then only hidden, never destroyed here.
  if (m_notify && ::IsWindow(m_notify)) ::PostMessage(m_notify, message, (WPARAM)colour, 0);
  if (m_control.m_bHideAfterPick) ShowWindow(SW_HIDE);
}

void CQvDropColorPaletteWnd::OnLButtonUp(UINT, CPoint point) {
  if (GetCapture() == this) ::ReleaseCapture();
  m_control.m_nPressed = CQvDropColorPaletteControl::PART_NONE;
  // The point of release decides what is reported, not the point where the button went down; a
  // release on no part reports nothing.
  const int part = m_control.HitTest(point);
  Invalidate(FALSE);
  if (part >= 0) Report(WM_PALETTE_COLOUR_PICKED, m_control.m_cells[part].m_color);
  else if (part == CQvDropColorPaletteControl::PART_LINE_STYLE) Report(WM_PALETTE_LINE_STYLE, m_control.m_selected);
  else if (part == CQvDropColorPaletteControl::PART_MORE_COLOURS) Report(WM_PALETTE_MORE_COLOURS, m_control.m_selected);
}

void CQvDropColorPaletteWnd::OnKeyDown(UINT key, UINT, UINT) {
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      // Arrow keys change the selection without telling the owner; Enter reports it.
      m_control.MoveSelection(key);
      Invalidate(FALSE);
      return;
    case VK_RETURN:
      if (m_control.m_bHideAfterPick) Report(WM_PALETTE_COLOUR_PICKED, m_control.m_selected);
      return;
    case VK_ESCAPE:
    case VK_CANCEL:
      // The message carries the colour selected now, which arrow keys or dragging may have changed
      // since opening.
      if (m_control.m_bHideAfterPick) Report(WM_PALETTE_CANCELLED, m_control.m_selected);
      return;
    case VK_TAB:
      if (::GetKeyState(VK_SHIFT) < 0) {
        CWnd* notify = CWnd::FromHandle(m_notify);
        CWnd* parent = notify ? notify->GetParent() : nullptr;
        // With wParam 1 and lParam 0 the dialog moves the focus to the control before the current
        // one. This path posts no report and leaves the popup showing.
        if (parent) parent->SendMessage(WM_NEXTDLGCTL, 1, 0);
      } else if (m_control.m_bMoreColours) {
        Report(WM_PALETTE_MORE_COLOURS, m_control.m_selected);
      }
      return;
    default:
      return;
  }
}

CWnd* OpenColorPalette(const RECT& anchor, CWnd* owner, COLORREF initial, BOOL lineStyle) {
  auto* palette = new CQvDropColorPaletteWnd;
  if (!palette->CreatePalette(CRect(anchor), initial, owner, TRUE, 1, lineStyle)) {
    delete palette;
    return nullptr;
  }
  return palette;
}
