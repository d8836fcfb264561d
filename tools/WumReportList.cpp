/*
 * Keeps a heap vector of cell attributes behind each list row and paints the list from it instead
 * of letting the control draw. InsertItem allocates the vector and stores its pointer in the row's
 * item data; the setters change a cell through GetCell and repaint it, and OnCustomDraw hands the
 * cells to DrawCell, which reads the same attributes. Item data is therefore taken: callers attach
 * their own number with SetRowValue, and rows must be inserted and deleted through this class so
 * that the vectors are made and freed. The header is subclassed once, either on attaching to an
 * existing window or on creation, and paints itself.
 */
#include "tools/WumReportList.h"

#include <algorithm>
#include <vector>

namespace {

constexpr COLORREF kHeaderTextColour = 0xFF0000;  // blue
// COLORREF holds blue in the high byte and red in the low one, so this is blue 255, green 0, red
// 10.
constexpr COLORREF kRowLineColour = 0xFF000A;
constexpr LPCSTR kEmptyHint = "请选择显示记录.";
// The wide form of the begin-track notification, which the 8-bit headers leave out.
constexpr UINT kBeginTrackWide = (UINT)(0U - 300U - 26U);

// "%.2f" for 2 decimals, "%.f" for none.
CString FloatTextWum(double value, int decimals) {
  CString format, text;
  // The doubled percent sign comes out as a single one, so 3 decimals build "%.3f", which the
  // second Format applies to the value.
  format.Format("%%.%df", decimals);
  // A point without digits means precision zero: 12.7 becomes "13".
  if (decimals == 0) format = "%.f";
  text.Format(format, value);
  return text;
}

}  // namespace

// ---- the header

IMPLEMENT_DYNCREATE(CWumHeaderCtrl, CHeaderCtrl)

BEGIN_MESSAGE_MAP(CWumHeaderCtrl, CHeaderCtrl)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SETCURSOR()
  ON_WM_SYSCOLORCHANGE()
  ON_MESSAGE(HDM_LAYOUT, OnLayout)
  ON_MESSAGE(HDM_SETIMAGELIST, OnSetImageList)
END_MESSAGE_MAP()

CWumHeaderCtrl::CWumHeaderCtrl() { ReadColours(); }

// The colours are cached for painting, so they have to be read again whenever the system colours
// change.
void CWumHeaderCtrl::ReadColours() {
  m_highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  m_shadow = ::GetSysColor(COLOR_BTNSHADOW);
  m_face = ::GetSysColor(COLOR_BTNFACE);
  m_text = ::GetSysColor(COLOR_BTNTEXT);
}

void CWumHeaderCtrl::OnSysColorChange() {
  CHeaderCtrl::OnSysColorChange();
  ReadColours();
}

// The header notifies its parent when a divider drag begins, and MFC reflects that notification
// back here. A result of 1 refuses the drag, and returning TRUE ends the handling.
BOOL CWumHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_NOTIFY && m_noResize) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    // The header sends the narrow or the wide code depending on its character format, so both are
    // tested; the wide one works out as 0 - 300 - 26 = -326.
    if (header && (header->code == HDN_BEGINTRACKA || header->code == kBeginTrackWide)) {
      if (pResult) *pResult = 1;
      return TRUE;
    }
  }
  return CHeaderCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

// Returning TRUE without setting a cursor keeps the default handler from showing the resize cursor
// over a divider that cannot be dragged.
BOOL CWumHeaderCtrl::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (m_noResize) return TRUE;
  return CHeaderCtrl::OnSetCursor(wnd, hitTest, message);
}

// PaintItems fills the background itself; erasing it first would only add flicker.
BOOL CWumHeaderCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT CWumHeaderCtrl::OnLayout(WPARAM wParam, LPARAM lParam) {
  auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
  // The rectangle is widened before Default() runs, because Default() passes on the same lParam
  // and the control lays itself out from the changed values. A border 1 pixel wide adds 2 pixels.
  if (m_widenLayout && layout && layout->prc) layout->prc->right += 2 * ::GetSystemMetrics(SM_CXBORDER);
  return Default();
}

// Remembers the icon size for DrawItemContents. A null list leaves the old size in place, which
// does no harm there, as images are drawn only while a list is attached.
LRESULT CWumHeaderCtrl::OnSetImageList(WPARAM, LPARAM lParam) {
  int cx = 0, cy = 0;
  if (lParam && ImageList_GetIconSize((HIMAGELIST)lParam, &cx, &cy)) {
    m_imageWidth = cx;
    m_imageHeight = cy;
  }
  return Default();
}

void CWumHeaderCtrl::OnPaint() {
  // The paint DC must exist even when nothing is drawn: its construction and destruction validate
  // the update region, without which WM_PAINT would keep coming.
  CPaintDC paint(this);
  CRect clip;
  paint.GetClipBox(&clip);
  if (clip.IsRectEmpty()) return;
  if (!m_buffered) {
    PaintItems(&paint);
    return;
  }
  CRect client;
  GetClientRect(&client);
  CDC memory;
  memory.CreateCompatibleDC(&paint);
  CBitmap bitmap;
  // The bitmap is made compatible with the paint DC, not the memory DC, since a new memory DC
  // holds a monochrome bitmap and would yield one without colours.
  bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
  CBitmap* old = memory.SelectObject(&bitmap);
  PaintItems(&memory);
  paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  // The bitmap is destroyed before the memory DC, and GDI does not delete a bitmap that is still
  // selected, so the old one goes back first.
  memory.SelectObject(old);
}

void CWumHeaderCtrl::PaintItems(CDC* dc) {
  CRect clip;
  dc->GetClipBox(&clip);
  dc->FillSolidRect(&clip, m_face);
  CPen highlight(PS_SOLID, 1, m_highlight), shadow(PS_SOLID, 1, m_shadow);
  CFont* font = GetFont();
  CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
  dc->SetBkColor(m_face);
  dc->SetTextColor(m_text);
  CPen* oldPen = dc->SelectObject(&shadow);
  const int count = GetItemCount();
  int total = 0;
  CRect rect;
  for (int order = 0; order < count; ++order) {
    // Items are walked from left to right as displayed, which differs from their indexes once
    // columns have been reordered.
    const int index = OrderToIndex(order);
    char text[81] = {};
    HDITEM item{};
    item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_BITMAP | HDI_IMAGE;
    item.pszText = text;
    // One less than the buffer, so the last byte stays a terminating zero.
    item.cchTextMax = 80;
    GetItem(index, &item);
    GetItemRect(index, &rect);
    total += item.cxy;
    CRect inner = rect;
    // Keeps the contents off the edge lines drawn at the end: in a header 20 pixels high the
    // contents stop at 17 and the lines lie at 18 and 19.
    inner.bottom -= 3;
    if (item.fmt & HDF_OWNERDRAW) {
      DRAWITEMSTRUCT draw{};
      draw.CtlType = ODT_HEADER;
      draw.CtlID = GetDlgCtrlID();
      draw.itemID = index;
      draw.itemAction = ODA_DRAWENTIRE;
      draw.hwndItem = m_hWnd;
      draw.hDC = dc->GetSafeHdc();
      draw.rcItem = inner;
      // Owner-drawn items go straight to the virtual DrawItem, which is empty in this class, so a
      // derived class has to supply their contents.
      DrawItem(&draw);
    } else {
      inner.left += m_spacing;
      DrawItemContents(dc, inner, item);
    }
    // Dividers are drawn only where columns can be resized, and none follows the last column. A
    // shadow line beside a highlight line gives the etched look.
    if (!m_noResize && order + 1 < count) {
      dc->SelectObject(&shadow);
      dc->MoveTo(rect.right - 1, rect.top + 2);
      dc->LineTo(rect.right - 1, rect.bottom - 2);
      dc->SelectObject(&highlight);
      dc->MoveTo(rect.right, rect.top + 2);
      dc->LineTo(rect.right, rect.bottom - 2);
    }
  }
  if (total > 0) {
    CWnd* owner = GetOwner() ? GetOwner() : GetParent();
    CRect area(0, 0, 0, 0);
    if (owner) owner->GetClientRect(&area);
    CRect client;
    GetClientRect(&client);
    // The edge runs to the owner's right side or the end of the columns, whichever is further: 400
    // and 550 give 550. The explicit int is needed because the two arguments have different types.
    const int right = std::max<int>(area.right, total);
    dc->SelectObject(&shadow);
    dc->MoveTo(area.left, client.bottom - 2);
    dc->LineTo(right, client.bottom - 2);
    dc->SelectObject(&highlight);
    dc->MoveTo(area.left, client.bottom - 1);
    dc->LineTo(right, client.bottom - 1);
  }
  // The local pens are deleted on return, so neither may still be selected in the DC.
  dc->SelectObject(oldPen);
  if (oldFont) dc->SelectObject(oldFont);
}

// The rectangle is a copy that shrinks as parts are placed: the image takes the left, the bitmap
// the right, and the text is centred in what remains.
void CWumHeaderCtrl::DrawItemContents(CDC* dc, CRect rect, const HDITEM& item) {
  CImageList* images = GetImageList();
  // Index 0 means no image here, unlike in the list's cells, where -1 does.
  if (item.iImage != 0 && images && rect.Width() > 0) {
    const COLORREF old = images->SetBkColor(dc->GetBkColor());
    images->DrawEx(dc, item.iImage, CPoint(rect.left, rect.top + (rect.Height() - m_imageHeight) / 2),
                   CSize(std::min(m_imageWidth, rect.Width()), m_imageHeight), CLR_DEFAULT, CLR_DEFAULT, ILD_NORMAL);
    images->SetBkColor(old);
    rect.left += m_imageWidth + m_spacing;
  }
  if ((item.fmt & HDF_BITMAP) && item.hbm) {
    BITMAP info{};
    // A bitmap wider than the remaining space is left out whole, and the text then keeps that
    // space.
    if (::GetObject(item.hbm, sizeof info, &info) && info.bmWidth <= rect.Width()) {
      CDC memory;
      memory.CreateCompatibleDC(dc);
      HGDIOBJ old = ::SelectObject(memory.GetSafeHdc(), item.hbm);
      dc->BitBlt(rect.right - info.bmWidth, rect.top + (rect.Height() - info.bmHeight) / 2, info.bmWidth, info.bmHeight,
                 &memory, 0, 0, SRCCOPY);
      ::SelectObject(memory.GetSafeHdc(), old);
      rect.right -= info.bmWidth + m_spacing;
    }
  }
  // Replaces the button text colour that PaintItems selected.
  dc->SetTextColor(kHeaderTextColour);
  if (item.pszText && *item.pszText && (item.fmt & HDF_STRING))
    dc->DrawText(item.pszText, -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

// ---- the list

BEGIN_MESSAGE_MAP(CWumReportList, CListCtrl)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_HSCROLL()
  ON_WM_SYSCOLORCHANGE()
  ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
END_MESSAGE_MAP()

CWumReportList::CWumReportList() { ReadColours(); }
// The row vectors are not freed here but in OnDestroy, because item data can be read only while
// the window exists.
CWumReportList::~CWumReportList() = default;

void CWumReportList::ReadColours() {
  m_face = ::GetSysColor(COLOR_BTNFACE);
  m_highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  m_shadow = ::GetSysColor(COLOR_BTNSHADOW);
  m_face2 = ::GetSysColor(COLOR_BTNFACE);
  m_shadow2 = ::GetSysColor(COLOR_BTNSHADOW);
  m_buttonText = ::GetSysColor(COLOR_BTNTEXT);
  m_greyText = ::GetSysColor(COLOR_GRAYTEXT);
  m_selection = ::GetSysColor(COLOR_HIGHLIGHT);
  m_selectionText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  m_window = ::GetSysColor(COLOR_WINDOW);
  m_windowText = ::GetSysColor(COLOR_WINDOWTEXT);
}

// The new colours reach rows inserted later and cells reset with -1; existing cells keep the
// colours stored in them.
void CWumReportList::OnSysColorChange() {
  CListCtrl::OnSysColorChange();
  ReadColours();
}

void CWumReportList::SubclassHeader() {
  // Both PreSubclassWindow and OnCreate come here. A list attached to an existing window has its
  // header at the first call, a newly created one only after the base OnCreate; the flag prevents
  // subclassing twice.
  if (m_headerSubclassed) return;
  if (CHeaderCtrl* header = GetHeaderCtrl(); header && header->m_hWnd)
    m_headerSubclassed = m_header.SubclassWindow(header->m_hWnd);
}

void CWumReportList::PreSubclassWindow() {
  CListCtrl::PreSubclassWindow();
  SubclassHeader();
}

int CWumReportList::OnCreate(LPCREATESTRUCT create) {
  if (CListCtrl::OnCreate(create) == -1) return -1;
  SubclassHeader();
  return 0;
}

void CWumReportList::OnDestroy() {
  // The vectors are freed while the control can still return its item data.
  for (int row = 0; row < GetItemCount(); ++row) FreeRow(row);
  CListCtrl::OnDestroy();
}

int CWumReportList::GetColumnCount() const {
  CHeaderCtrl* header = GetHeaderCtrl();
  return header ? header->GetItemCount() : 0;
}

CellAttr* CWumReportList::GetCell(int row, int column) const {
  if (row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount()) return nullptr;
  auto* cells = reinterpret_cast<std::vector<CellAttr>*>(CListCtrl::GetItemData(row));
  // A column added after the row was inserted has no cell of its own.
  if (!cells || column >= (int)cells->size()) return nullptr;
  // The vector is not resized after insertion, so the pointer stays valid until the row is freed.
  return &(*cells)[column];
}

void CWumReportList::FreeRow(int row) {
  auto* cells = reinterpret_cast<std::vector<CellAttr>*>(CListCtrl::GetItemData(row));
  if (!cells) return;
  delete cells;
  // Clearing the pointer makes a second call harmless and lets GetCell return null for the row.
  CListCtrl::SetItemData(row, 0);
}

// The item must not be null. Any item data it carries is replaced by the pointer to the row's
// cells.
int CWumReportList::InsertItem(const LVITEM* item) {
  const int index = CListCtrl::InsertItem(item);
  if (index < 0) return -1;
  // With five columns the row gets five cells; with none it still gets one, which holds the row's
  // flag and value once a first column exists.
  const int n = std::max(1, GetColumnCount());
  auto* cells = new std::vector<CellAttr>(n);
  for (CellAttr& cell : *cells) {
    cell.text = m_windowText;
    cell.background = m_window;
  }
  if (item->mask & LVIF_IMAGE) (*cells)[0].image = item->iImage;
  CListCtrl::SetItemData(index, (DWORD_PTR)cells);
  return index;
}

int CWumReportList::InsertItem(int index, LPCSTR text, COLORREF textColour, COLORREF background) {
  LVITEM item{};
  item.mask = LVIF_TEXT;
  item.iItem = index;
  item.pszText = const_cast<LPSTR>(text);
  // Goes through the other overload so that the row gets its vector. If insertion fails, the index
  // is -1, GetCell returns null and -1 is passed on. The colours given apply to the first column
  // only.
  const int inserted = InsertItem(&item);
  if (CellAttr* cell = GetCell(inserted, 0)) {
    cell->text = textColour;
    cell->background = background;
    cell->image = -1;
  }
  return inserted;
}

int CWumReportList::InsertItem(int index, LPCSTR text) { return InsertItem(index, text, m_windowText, m_window); }

BOOL CWumReportList::DeleteItem(int index) {
  if (index < 0 || index >= GetItemCount()) return FALSE;
  // Must come before the deletion, after which the same index would name the following row.
  FreeRow(index);
  return CListCtrl::DeleteItem(index);
}

BOOL CWumReportList::DeleteAllItems() {
  for (int row = 0; row < GetItemCount(); ++row) FreeRow(row);
  return CListCtrl::DeleteAllItems();
}

BOOL CWumReportList::SetItem(const LVITEM* item) {
  if (!item || !CListCtrl::SetItem(item)) return FALSE;
  // DrawCell takes the image from the attributes, not from the control, so it has to be copied
  // there.
  if (CellAttr* cell = GetCell(item->iItem, item->iSubItem); cell && (item->mask & LVIF_IMAGE)) cell->image = item->iImage;
  InvalidateCell(item->iItem, item->iSubItem);
  return TRUE;
}

BOOL CWumReportList::SetItemText(int row, int column, LPCSTR text) {
  if (row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount()) return FALSE;
  const BOOL done = CListCtrl::SetItemText(row, column, text);
  InvalidateCell(row, column);
  return done;
}

// Null text leaves the text as it is, and a colour of -1 selects the window's default. Unlike the
// plain overload, this one fails for a cell without attributes.
BOOL CWumReportList::SetItemText(int row, int column, LPCSTR text, COLORREF textColour, COLORREF background) {
  CellAttr* cell = GetCell(row, column);
  if (!cell) return FALSE;
  if (text) CListCtrl::SetItemText(row, column, text);
  cell->text = textColour == (COLORREF)-1 ? m_windowText : textColour;
  cell->background = background == (COLORREF)-1 ? m_window : background;
  InvalidateCell(row, column);
  return TRUE;
}

BOOL CWumReportList::SetItemFloat(int row, int column, double value, int decimals) {
  return SetItemText(row, column, FloatTextWum(value, decimals));
}

BOOL CWumReportList::SetItemFloat(int row, int column, double value, int decimals, COLORREF textColour,
                                  COLORREF background) {
  return SetItemText(row, column, FloatTextWum(value, decimals), textColour, background);
}

BOOL CWumReportList::SetCellImage(int row, int column, int image) {
  CellAttr* cell = GetCell(row, column);
  if (!cell) return FALSE;
  // An image of -1 removes the picture and gives its space back to the text.
  cell->image = image;
  InvalidateCell(row, column);
  return TRUE;
}

BOOL CWumReportList::GetCellBold(int row, int column) {
  CellAttr* cell = GetCell(row, column);
  return cell ? cell->bold : FALSE;
}

BOOL CWumReportList::SetCellBold(int row, int column, BOOL bold) {
  CellAttr* cell = GetCell(row, column);
  if (!cell) return FALSE;
  cell->bold = bold;
  InvalidateCell(row, column);
  return TRUE;
}

BOOL CWumReportList::SetCellTextColour(int row, int column, COLORREF colour) {
  CellAttr* cell = GetCell(row, column);
  if (!cell) return FALSE;
  cell->text = colour;
  InvalidateCell(row, column);
  return TRUE;
}

BOOL CWumReportList::GetRowEnabled(int row) {
  CellAttr* cell = GetCell(row, 0);
  // A row without attributes reports disabled here, although DrawCell paints it as enabled.
  return cell ? cell->enabled : FALSE;
}

BOOL CWumReportList::SetRowEnabled(int row, BOOL enabled) {
  CellAttr* cell = GetCell(row, 0);
  if (!cell) return FALSE;
  cell->enabled = enabled;
  // Column -1 repaints the whole row, since the first cell's flag greys all its cells.
  InvalidateCell(row, -1);
  return TRUE;
}

int CWumReportList::GetRowValue(int row) {
  CellAttr* cell = GetCell(row, 0);
  // A result of 0 can mean either a stored 0 or no such row.
  return cell ? cell->value : 0;
}

BOOL CWumReportList::SetRowValue(int row, int value) {
  CellAttr* cell = GetCell(row, 0);
  if (!cell) return FALSE;
  // The value is not drawn, so no repaint follows.
  cell->value = value;
  return TRUE;
}

void CWumReportList::SelectItem(int index) {
  SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

int CWumReportList::GetSelectedItem() const { return GetNextItem(-1, LVNI_SELECTED); }

BOOL CWumReportList::GetCellRect(int row, int column, int code, CRect& rect) const {
  if (!GetSubItemRect(row, column, code, rect)) return FALSE;
  // For column 0 the control returns the bounds of the whole row, so the right side is cut back to
  // where column 1 starts: with columns 60 and 80 wide, 0 to 140 becomes 0 to 60.
  if (column == 0 && GetColumnCount() >= 2) {
    CRect next;
    if (GetSubItemRect(row, 1, code, next)) rect.right = next.left;
  }
  return TRUE;
}

void CWumReportList::InvalidateCell(int row, int column) {
  if (!m_hWnd) return;
  CRect rect;
  if (column < 0) {
    if (!GetItemRect(row, &rect, LVIR_BOUNDS)) return;
  } else if (!GetCellRect(row, column, LVIR_BOUNDS, rect)) {
    return;
  }
  InvalidateRect(&rect, FALSE);
  // Paints at once instead of waiting for the next WM_PAINT, so a setter returns with the change
  // on screen, and filling many cells costs a repaint for each.
  UpdateWindow();
}

void CWumReportList::DrawCell(CDC* dc, int row, int column) {
  CRect rect;
  if (!GetCellRect(row, column, LVIR_BOUNDS, rect)) return;
  const CellAttr* first = GetCell(row, 0);
  const CellAttr* cell = GetCell(row, column);
  // The row's flag lives in its first cell; a row without attributes counts as enabled.
  const BOOL enabled = first ? first->enabled : TRUE;
  dc->SetTextColor(enabled ? (cell ? cell->text : m_windowText) : m_greyText);
  const COLORREF background = cell ? cell->background : m_window;
  CRect fill = rect;
  // Leaves the bottom two pixel rows unfilled, where OnCustomDraw puts the dotted line.
  fill.bottom -= 2;
  dc->FillSolidRect(&fill, background);
  CRect textRect = rect;
  CImageList* images = GetImageList(LVSIL_SMALL);
  if (cell && cell->image != -1 && images) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(images->GetSafeHandle(), &cx, &cy);
    // The image stands at the right edge. With the cell ending at 100, spacing 2 and an icon 16
    // wide, it starts at 82 and the text ends at 80; without an image the text ends at 90.
    const int x = rect.right - m_header.m_spacing - cx;
    images->DrawEx(dc, cell->image, CPoint(x, rect.top + (rect.Height() - cy) / 2),
                   CSize(std::min(cx, rect.Width()), std::min(cy, rect.Height())), CLR_DEFAULT, CLR_DEFAULT, ILD_NORMAL);
    textRect.right = x - m_header.m_spacing;
  } else {
    textRect.right -= m_header.m_spacing + 8;
  }
  textRect.left += m_header.m_spacing;
  LVCOLUMN format{};
  format.mask = LVCF_FMT;
  GetColumn(column, &format);
  UINT align = DT_LEFT;
  if ((format.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) align = DT_RIGHT;
  if ((format.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) align = DT_CENTER;
  CFont bold;
  CFont* old = nullptr;
  if (cell && cell->bold) {
    LOGFONT lf{};
    // The bold font is derived from the one in the DC, so face and size match the other cells. It
    // is deselected at the end, before its destructor deletes it.
    if (CFont* current = dc->GetCurrentFont()) current->GetLogFont(&lf);
    lf.lfWeight = FW_BOLD;
    bold.CreateFontIndirect(&lf);
    old = dc->SelectObject(&bold);
  }
  dc->SetBkMode(TRANSPARENT);
  dc->DrawText(GetItemText(row, column), &textRect, align | DT_VCENTER | DT_SINGLELINE);
  if (old) dc->SelectObject(old);
}

void CWumReportList::OnCustomDraw(NMHDR* header, LRESULT* result) {
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
  *result = CDRF_DODEFAULT;
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
    // The flags asking for item and for subitem notifications share one value, so the same answer
    // leads from the list to its rows and from a row to its cells.
    case CDDS_ITEMPREPAINT:
      *result = CDRF_NOTIFYSUBITEMDRAW;
      return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      CDC* dc = CDC::FromHandle(draw->nmcd.hdc);
      const int row = (int)draw->nmcd.dwItemSpec, column = draw->iSubItem;
      DrawCell(dc, row, column);
      // Every second row ends with a dotted line under its last cell.
      if (column == GetColumnCount() - 1 && row % 2 == 1) {
        CRect cell, client;
        GetCellRect(row, column, LVIR_BOUNDS, cell);
        GetClientRect(&client);
        // Width 0 draws one pixel, and a cosmetic pen must be that thin to be dotted. DrawCell
        // leaves the background mode transparent, so the gaps keep what lies beneath.
        CPen dotted(PS_DOT, 0, kRowLineColour);
        CPen* old = dc->SelectObject(&dotted);
        // The line spans the client area, also past the last column.
        dc->MoveTo(client.left, cell.bottom - 1);
        dc->LineTo(client.right, cell.bottom - 1);
        dc->SelectObject(old);
      }
      *result = CDRF_SKIPDEFAULT;
      return;
    }
    default:
      return;
  }
}

void CWumReportList::OnPaint() {
  // The control paints first and validates its region; the hint then needs a client DC, as a paint
  // DC would now be clipped to nothing.
  Default();
  if (GetItemCount() != 0) return;
  CClientDC dc(this);
  CRect client, head(0, 0, 0, 0);
  GetClientRect(&client);
  if (CHeaderCtrl* header = GetHeaderCtrl(); header && header->m_hWnd) {
    header->GetWindowRect(&head);
    ScreenToClient(&head);
  }
  // Starts 10 pixels below the header, so a header ending at 20 puts the hint at 30; without a
  // header it starts at 10.
  CRect area(client.left, head.bottom + 10, client.right, client.bottom);
  if (area.IsRectEmpty()) return;
  dc.FillSolidRect(&area, m_window);
  dc.SetTextColor(m_windowText);
  dc.SetBkMode(TRANSPARENT);
  CFont* old = dc.SelectObject(CFont::FromHandle((HFONT)::GetStockObject(ANSI_VAR_FONT)));
  dc.DrawText(kEmptyHint, -1, &area, DT_CENTER | DT_WORDBREAK);
  if (old) dc.SelectObject(old);
}

void CWumReportList::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  // The base scrolls first, so the owner's handler sees the new position. SendMessage returns only
  // when that handler is done.
  CListCtrl::OnHScroll(code, position, bar);
  CWnd* owner = GetOwner() ? GetOwner() : GetParent();
  if (owner && ::IsWindow(owner->m_hWnd)) owner->SendMessage(WUM_LIST_HSCROLL, GetDlgCtrlID(), 0);
}
