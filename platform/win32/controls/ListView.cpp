// The list view: items with sub-items, shown as report rows under a header control (or as a flow of
// labelled icons in list, small-icon and icon view). Selection and focus are item states whose
// every change the parent hears as LVN_ITEMCHANGING (which it may refuse) and LVN_ITEMCHANGED;
// rows are drawn by the control, by the parent through custom draw, or by the parent alone
// (LVS_OWNERDRAWFIXED). Labels are edited in place in an edit control.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "win32/Mbstring.h"
#include "win32/controls/ControlSupport.h"

namespace platform {
namespace {

// One cell of an item. When callback is set the stored text stays empty, and SubText asks the
// parent at the moment the text is needed.
struct SubItem {
  std::string text;
  bool callback = false;
  int image = -1;
};

// An item starts with one sub-item and Sub can only add more, so subs[0] can be read without a
// size check. Higher sub-items may be absent and must be tested against subs.size().
struct ListViewItem {
  std::vector<SubItem> subs{1};
  UINT state = 0;
  LPARAM param = 0;
  int indent = 0;
  unsigned id = 0;  // follows the item through sorting
};

// Holds what the header does not keep for the list. Width, title and display order live in the
// header control, so this vector and the header must keep the same columns at the same indexes.
struct Column {
  int fmt = LVCFMT_LEFT;
  int subItem = 0;
  int image = -1;
};

// One state per window, attached on WM_NCCREATE and freed on WM_NCDESTROY. An item's number is its
// position in the items vector, so mark, hot and editItem have to be corrected whenever items are
// inserted or removed.
struct ListViewState {
  std::vector<ListViewItem> items;
  std::vector<Column> columns;
  HWND header = nullptr;
  // Indexed directly by LVSIL_NORMAL, LVSIL_SMALL and LVSIL_STATE (0, 1, 2). The lists belong to
  // the caller; the control stores the handles and does not destroy them.
  HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
  // These get their values in Create, when WM_CREATE arrives.
  COLORREF bk, text, textBk;
  DWORD exStyle = 0;
  HFONT font = nullptr;
  int mark = -1;  // selection mark: the anchor of shift-selection
  int hot = -1;
  // Both are pixels, even in report view where the vertical scroll bar counts rows. ClampScroll
  // holds scrollY to a multiple of the row height in report view and to 0 in list view.
  int scrollX = 0, scrollY = 0;
  int itemHeight = 0;  // 0: measure again
  // 0 means that the width is worked out from the item texts; a positive value was set through
  // SetColumnWidth in list view.
  int listColumnWidth = 0;
  UINT callbackMask = 0;
  // Starts at 1 so that 0 can stand for "no id": SortBy uses it for a missing mark, and
  // LVM_SETITEMCOUNT for items that still need a number.
  unsigned nextId = 1;
  HWND edit = nullptr;
  int editItem = -1;
  // Set while EndLabelEdit is running, because the focus change and the parent's handler can lead
  // back into it.
  bool ending = false;
  bool pressed = false;   // left button went down over the control
  int pressItem = -1;
  POINT pressPt{0, 0};
  // Armed by a press on an item and cleared once the drag is reported or the button comes up, so
  // one press gives one LVN_BEGINDRAG at most.
  bool dragArmed = false;
  // Set on button down when the click may start a label edit, and used on button up, which starts
  // the timer.
  bool editArmed = false;
};

// This timer holds a label edit back for one double-click time, which gives OnDoubleClick the
// chance to cancel it.
const UINT_PTR kListEditTimer = 0x4C56;
// Space on both sides of a label. Drawing, LabelHighlight and SetColumnWidth all count it, so they
// have to change together or auto-sized labels will be cut off.
const int kLabelMargin = 2;
const int kSubItemMargin = 6;

// The view type is a number inside the style, not a set of flags: LVS_LIST (3) contains the bits
// of both LVS_REPORT (1) and LVS_SMALLICON (2). Compare the whole masked value instead of testing
// bits.
int View(HWND h) { return (int)(Style(h) & LVS_TYPEMASK); }
bool Report(HWND h) { return View(h) == LVS_REPORT; }
int Count(ListViewState* st) { return (int)st->items.size(); }
bool Valid(ListViewState* st, int i) { return i >= 0 && i < Count(st); }

SIZE SmallIcon(ListViewState* st) { return IconSize(st->images[LVSIL_SMALL]); }
// Without a state image list, check boxes still need room, so 16 by 16 is reserved. The box that
// DrawStateImage draws ends 15 pixels from the left and fits inside it.
SIZE StateIcon(HWND, ListViewState* st) {
  SIZE s = IconSize(st->images[LVSIL_STATE]);
  if (s.cx == 0 && (st->exStyle & LVS_EX_CHECKBOXES)) s = SIZE{16, 16};
  return s;
}

// Measures with the control's own font, which has to be selected into the borrowed DC first. The
// old font goes back in before the DC is released.
int TextWidth(HWND h, ListViewState* st, const std::string& s) {
  if (s.empty()) return 0;
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, ControlFont(st->font));
  SIZE sz{0, 0};
  GetTextExtentPoint32(dc, s.c_str(), (int)s.size(), &sz);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return sz.cx;
}

LRESULT NotifyListView(HWND h, UINT code, NMHDR* hdr) { return SendNotify(h, code, hdr); }

// Returns the parent's answer, which matters for LVN_ITEMCHANGING and LVN_DELETEALLITEMS. Note
// that newState comes before oldState in the parameters.
LRESULT NotifyItem(HWND h, UINT code, int item, int sub = 0, UINT newState = 0, UINT oldState = 0, UINT changed = 0,
                   LPARAM param = 0, POINT pt = POINT{0, 0}) {
  NMLISTVIEW nm{};
  nm.iItem = item;
  nm.iSubItem = sub;
  nm.uNewState = newState;
  nm.uOldState = oldState;
  nm.uChanged = changed;
  nm.lParam = param;
  nm.ptAction = pt;
  return NotifyListView(h, code, &nm.hdr);
}

// GetKeyState sets the high bit of a short for a key that is down, hence the test for a negative
// value.
UINT KeyFlags() {
  UINT f = 0;
  if (GetKeyState(VK_MENU) < 0) f |= LVKF_ALT;
  if (GetKeyState(VK_CONTROL) < 0) f |= LVKF_CONTROL;
  if (GetKeyState(VK_SHIFT) < 0) f |= LVKF_SHIFT;
  return f;
}

LRESULT NotifyActivate(HWND h, UINT code, int item, int sub, POINT pt) {
  NMITEMACTIVATE nm{};
  nm.iItem = item;
  nm.iSubItem = sub;
  nm.ptAction = pt;
  nm.uKeyFlags = KeyFlags();
  return NotifyListView(h, code, &nm.hdr);
}

// ---- texts, asked of the parent for callback items

std::string SubText(HWND h, ListViewState* st, int i, int sub) {
  const ListViewItem& it = st->items[i];
  // A sub-item that was never stored is empty in an ordinary list, but in an LVS_OWNERDATA list it
  // is the parent that knows the text, so the parent is asked.
  bool callback = sub < (int)it.subs.size() ? it.subs[sub].callback : (Style(h) & LVS_OWNERDATA) != 0;
  if (!callback) return sub < (int)it.subs.size() ? it.subs[sub].text : std::string();
  char buf[260] = {0};
  NMLVDISPINFO di{};
  di.item.mask = LVIF_TEXT;
  di.item.iItem = i;
  di.item.iSubItem = sub;
  di.item.pszText = buf;
  di.item.cchTextMax = (int)sizeof buf;
  di.item.lParam = it.param;
  // The parent may answer in two ways: by writing into buf, or by pointing pszText at a string of
  // its own. The second is copied at once, so the parent's string need not outlive this call.
  NotifyListView(h, LVN_GETDISPINFO, &di.hdr);
  if (di.item.pszText == nullptr || di.item.pszText == LPSTR_TEXTCALLBACK) return std::string();
  if (di.item.pszText != buf) return std::string(di.item.pszText);
  // strnlen stops at the end of buf even if the parent filled it without a terminator.
  return std::string(buf, TruncateGbk(buf, strnlen(buf, sizeof buf)));
}

// An index other than I_IMAGECALLBACK comes straight from the item; otherwise the parent is asked.
// A negative result makes DrawSubItem leave the image out.
int ItemImage(HWND h, ListViewState* st, int i, int sub) {
  const ListViewItem& it = st->items[i];
  if (sub >= (int)it.subs.size()) return -1;
  int image = it.subs[sub].image;
  if (image != I_IMAGECALLBACK) return image;
  NMLVDISPINFO di{};
  di.item.mask = LVIF_IMAGE;
  di.item.iItem = i;
  di.item.iSubItem = sub;
  di.item.lParam = it.param;
  NotifyListView(h, LVN_GETDISPINFO, &di.hdr);
  return di.item.iImage;
}

// Grows the item up to the requested sub-item, filling the gap with empty ones: asking for
// sub-item 3 of a new item leaves it with four. Growth may move the storage, so an earlier SubItem
// reference must not be used after this call.
SubItem& Sub(ListViewItem& it, int sub) {
  if ((int)it.subs.size() <= sub) it.subs.resize((size_t)sub + 1);
  return it.subs[sub];
}

void SetSubText(ListViewItem& it, int sub, LPCSTR text) {
  SubItem& s = Sub(it, sub);
  // LPSTR_TEXTCALLBACK is a marker value and not a readable string, so it is compared as a pointer
  // before anything is copied. A null text is stored as an empty one.
  s.callback = text == LPSTR_TEXTCALLBACK;
  s.text = (text && !s.callback) ? text : "";
}

// ---- geometry

int ItemHeight(HWND h, ListViewState* st) {
  // The measured height is kept until something sets itemHeight back to 0: a new size, style,
  // font, image list or extended style.
  if (st->itemHeight > 0) return st->itemHeight;
  TEXTMETRIC tm = ControlTextMetrics(h, st->font);
  // The row must hold the tallest of text, small icon and state image. With 16-pixel text and
  // 16-pixel icons this gives max(18, 17, 17) = 18.
  int hgt = (int)tm.tmHeight + 2;
  if (Report(h) || View(h) == LVS_SMALLICON || View(h) == LVS_LIST)
    hgt = std::max({hgt, (int)SmallIcon(st).cy + 1, (int)StateIcon(h, st).cy + 1});
  // Icon view stacks the image above two lines of text: a 32-pixel image with 13-pixel text gives
  // 32 + 6 + 26 = 64.
  if (View(h) == LVS_ICON) hgt = std::max(32, (int)IconSize(st->images[LVSIL_NORMAL]).cy) + 6 + 2 * (int)tm.tmHeight;
  if (Report(h) && (Style(h) & LVS_OWNERDRAWFIXED)) {
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_LISTVIEW;
    mis.CtlID = (UINT)GetDlgCtrlID(h);
    mis.itemHeight = (UINT)hgt;
    HWND parent = GetParent(h);
    // An owner-drawing parent may replace the proposed height. The minimum of 1 below matters
    // because the row height is used as a divisor in scrolling and paging.
    if (parent) SendMessage(parent, WM_MEASUREITEM, mis.CtlID, (LPARAM)&mis);
    hgt = std::max(1, (int)mis.itemHeight);
  }
  st->itemHeight = hgt;
  return hgt;
}

int HeaderHeight(HWND h, ListViewState* st) {
  // IsWindowVisible also requires the header's ancestors to be visible, so the height is 0 as well
  // while the list itself is hidden.
  if (!Report(h) || st->header == nullptr || !IsWindowVisible(st->header)) return 0;
  RECT r;
  GetWindowRect(st->header, &r);
  return r.bottom - r.top;
}

// Column rectangle of column index c in header coordinates (order applied by the header).
RECT ColumnRect(ListViewState* st, int c) {
  RECT r{0, 0, 0, 0};
  if (st->header) SendMessage(st->header, HDM_GETITEMRECT, (WPARAM)c, (LPARAM)&r);
  return r;
}

// Takes the furthest right edge of all columns rather than that of the last one, because the
// header may show the columns in another order than their indexes.
int TotalWidth(ListViewState* st) {
  int w = 0;
  for (int c = 0; c < (int)st->columns.size(); ++c) w = std::max(w, (int)ColumnRect(st, c).right);
  return w;
}

int CellWidth(HWND h, ListViewState* st) {
  if (View(h) == LVS_ICON) return 75;
  if (View(h) == LVS_LIST && st->listColumnWidth > 0) return st->listColumnWidth;
  // Without a set width the cell fits the widest label, at least 40 pixels. A 60-pixel text with a
  // 16-pixel icon and no state image gives 60 + 16 + 4 + 4 = 84. The loop walks all items and may
  // ask the parent for each callback text, so a call can be slow in a long list.
  int w = 40;
  for (int i = 0; i < Count(st); ++i) w = std::max(w, TextWidth(h, st, SubText(h, st, i, 0)));
  return w + (int)SmallIcon(st).cx + (int)StateIcon(h, st).cx + 2 * kLabelMargin + 4;
}

// Rows per column in list view, items per row in the icon views.
int FlowCount(HWND h, ListViewState* st) {
  // The result is at least 1 even in a tiny window, since ContentRect divides by it.
  RECT c = ClientRect(h);
  if (View(h) == LVS_LIST) return std::max(1, (int)(c.bottom / ItemHeight(h, st)));
  return std::max(1, (int)(c.right / CellWidth(h, st)));
}

// The whole item before scrolling, in content coordinates.
RECT ContentRect(HWND h, ListViewState* st, int i) {
  int ih = ItemHeight(h, st);
  if (Report(h)) return RECT{0, i * ih, TotalWidth(st), (i + 1) * ih};
  int cw = CellWidth(h, st), n = FlowCount(h, st);
  // List view fills a column downwards before starting the next; the icon views fill a row across.
  // With n = 4, item 6 is in column 1, row 2 of list view, but in column 2, row 1 of icon view.
  int col = View(h) == LVS_LIST ? i / n : i % n;
  int row = View(h) == LVS_LIST ? i % n : i / n;
  return RECT{col * cw, row * ih, (col + 1) * cw, (row + 1) * ih};
}

RECT Bounds(HWND h, ListViewState* st, int i) {
  RECT r = ContentRect(h, st, i);
  // Turns content coordinates into client coordinates: scrolled content moves left and up, and the
  // rows begin below the header.
  OffsetRect(&r, -st->scrollX, HeaderHeight(h, st) - st->scrollY);
  return r;
}

int PerPage(HWND h, ListViewState* st) {
  RECT c = ClientRect(h);
  // Counts whole rows only, so a row cut off at the bottom is left out: a 205-pixel client with a
  // 20-pixel header and 18-pixel rows gives 185 / 18 = 10. At least 1 is returned so that paging
  // keeps moving.
  return std::max(1, (int)((c.bottom - HeaderHeight(h, st)) / ItemHeight(h, st)));
}

// The parts of an item: state image, icon and label (the label of column 0 in report view).
struct Parts {
  // All four are in client coordinates. In report view bounds spans every column, while the other
  // three lie in column 0.
  RECT bounds, state, icon, label;
};

Parts ItemParts(HWND h, ListViewState* st, int i) {
  Parts p{};
  p.bounds = Bounds(h, st, i);
  RECT cell = p.bounds;
  // Column 0 may have been dragged away from the left edge, so its place comes from the header and
  // not from the start of the row.
  if (Report(h) && !st->columns.empty()) {
    RECT col = ColumnRect(st, 0);
    cell.left = col.left - st->scrollX;
    cell.right = col.right - st->scrollX;
  }
  if (View(h) == LVS_ICON) {
    SIZE ic = IconSize(st->images[LVSIL_NORMAL]);
    if (ic.cx == 0) ic = SIZE{32, 32};
    int cx = (cell.left + cell.right) / 2;
    // Icon view gives the state image an empty rectangle, so HitTest cannot report a hit on it
    // there.
    p.state = RECT{cx - ic.cx / 2, cell.top, cx - ic.cx / 2, cell.top};
    p.icon = RECT{cx - ic.cx / 2, cell.top + 2, cx + ic.cx / 2, cell.top + 2 + ic.cy};
    p.label = RECT{cell.left, p.icon.bottom + 2, cell.right, cell.bottom};
    return p;
  }
  // One indent step is as wide as a small icon but at least 16 pixels, so an indent of 2 without
  // an image list moves the parts right by 32.
  int x = cell.left + st->items[i].indent * (int)std::max<LONG>(SmallIcon(st).cx, 16);
  SIZE si = StateIcon(h, st), ic = SmallIcon(st);
  p.state = RECT{x, cell.top, x + si.cx, cell.bottom};
  x += si.cx;
  p.icon = RECT{x, cell.top, x + ic.cx, cell.bottom};
  x += ic.cx;
  // When the column is narrower than its icons, the label becomes empty instead of getting a right
  // edge left of its left edge.
  p.label = RECT{x, cell.top, std::max(x, (int)cell.right), cell.bottom};
  return p;
}

// The label's highlight: the text's width plus margins, within the label space.
RECT LabelHighlight(HWND h, ListViewState* st, int i, const Parts& p) {
  RECT r = p.label;
  // With full row select in report view the highlight keeps the whole label space. Otherwise it
  // ends with the text: 50 pixels of text take 50 + 4 + 2 = 56, unless the column ends sooner.
  if (!Report(h) || !(st->exStyle & LVS_EX_FULLROWSELECT)) {
    int w = TextWidth(h, st, SubText(h, st, i, 0)) + 2 * kLabelMargin + 2;
    r.right = std::min((int)r.right, (int)r.left + w);
  }
  return r;
}

RECT SubItemRect(HWND h, ListViewState* st, int i, int c) {
  RECT r = Bounds(h, st, i);
  // c is a column index and not a sub-item number; the two differ when a column was given another
  // iSubItem. The vertical extent comes from the item, the horizontal one from the header.
  RECT col = ColumnRect(st, c);
  r.left = col.left - st->scrollX;
  r.right = col.right - st->scrollX;
  return r;
}

int HitTest(HWND h, ListViewState* st, POINT pt, UINT* flags, int* sub) {
  RECT c = ClientRect(h);
  *flags = LVHT_NOWHERE;
  if (sub) *sub = -1;
  int hh = HeaderHeight(h, st);
  // Without a header hh is 0, so just points above the client area end here.
  if (pt.y < hh) {
    *flags = LVHT_ABOVE;
    return -1;
  }
  if (pt.y >= c.bottom) *flags = LVHT_BELOW;
  if (pt.x < 0) *flags = LVHT_TOLEFT;
  if (pt.x >= c.right) *flags = LVHT_TORIGHT;
  if (*flags != LVHT_NOWHERE) return -1;
  // In report view an item's bounds end at the last column, so a point to the right of all columns
  // finds no item and leaves LVHT_NOWHERE.
  for (int i = 0; i < Count(st); ++i) {
    RECT b = Bounds(h, st, i);
    if (!PtInRect(&b, pt)) continue;
    Parts p = ItemParts(h, st, i);
    if (PtInRect(&p.state, pt)) *flags = LVHT_ONITEMSTATEICON;
    else if (PtInRect(&p.icon, pt)) *flags = LVHT_ONITEMICON;
    else *flags = LVHT_ONITEMLABEL;
    if (sub) {
      *sub = 0;
      // The row already matches, so x alone decides the column. The search goes through all
      // columns because their display order may differ from their indexes; sub stays 0 when there
      // are none.
      for (int k = 0; k < (int)st->columns.size(); ++k) {
        RECT s = SubItemRect(h, st, i, k);
        if (pt.x >= s.left && pt.x < s.right) *sub = k;
      }
    }
    return i;
  }
  return -1;
}

// ---- scrolling

void PlaceHeader(HWND h, ListViewState* st) {
  if (st->header == nullptr) return;
  bool show = Report(h) && !(Style(h) & LVS_NOCOLUMNHEADER);
  if (!show) {
    ShowWindow(st->header, SW_HIDE);
    return;
  }
  RECT c = ClientRect(h);
  // Starting the layout rectangle at -scrollX makes the header move sideways together with the
  // rows.
  RECT r{-st->scrollX, 0, std::max((int)c.right, TotalWidth(st)), c.bottom};
  WINDOWPOS wp{};
  HDLAYOUT layout{&r, &wp};
  // HDM_LAYOUT only calculates: the header writes its position and height into wp, and the
  // SetWindowPos call below applies them.
  SendMessage(st->header, HDM_LAYOUT, 0, (LPARAM)&layout);
  // The header must still reach the right edge after being shifted left. Scrolled by 30 in a
  // 300-pixel client, it has to be at least 330 wide.
  SetWindowPos(st->header, nullptr, wp.x, wp.y, std::max(wp.cx, (int)c.right + st->scrollX), wp.cy,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

SIZE ContentSize(HWND h, ListViewState* st) {
  // An empty report still has the width of its columns, so that a header wider than the window can
  // be scrolled.
  if (Count(st) == 0) return SIZE{Report(h) ? TotalWidth(st) : 0, 0};
  RECT last = ContentRect(h, st, Count(st) - 1);
  if (Report(h)) return SIZE{TotalWidth(st), last.bottom};
  // The height is that of the rows that fit in one column, because list view grows sideways and
  // has no vertical scrolling.
  if (View(h) == LVS_LIST) return SIZE{last.right, ItemHeight(h, st) * FlowCount(h, st)};
  return SIZE{last.right, last.bottom};
}

void ClampScroll(HWND h, ListViewState* st) {
  RECT c = ClientRect(h);
  SIZE content = ContentSize(h, st);
  int viewH = c.bottom - HeaderHeight(h, st);
  int maxY = std::max(0, (int)content.cy - viewH);
  if (Report(h)) {
    int ih = ItemHeight(h, st);
    // The last scroll position puts the final full page at the top: 100 rows with 10 per page and
    // 18 pixels each allow (100 - 10) * 18 = 1620.
    maxY = std::max(0, Count(st) - PerPage(h, st)) * ih;
    // Rounds down to a whole row, so the top row is not cut: with 18-pixel rows, 50 becomes 36.
    st->scrollY = st->scrollY / ih * ih;
  }
  if (View(h) == LVS_LIST) maxY = 0;
  st->scrollY = std::max(0, std::min(st->scrollY, maxY));
  // The inner maximum covers content narrower than the window, where the limit would otherwise be
  // negative.
  st->scrollX = std::max(0, std::min(st->scrollX, std::max(0, (int)(content.cx - c.right))));
}

void UpdateScrollBars(HWND h, ListViewState* st) {
  // The offsets are put in range first, since the scroll bar positions and the header place below
  // are taken from them.
  ClampScroll(h, st);
  if (Style(h) & LVS_NOSCROLL) return;
  RECT c = ClientRect(h);
  SIZE content = ContentSize(h, st);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  if (Report(h)) {
    int ih = ItemHeight(h, st);
    // nMax is inclusive, so it is the count minus one. With 10 rows and a page of 10 the range is
    // 0 to 9, the page covers it, and Windows hides the bar.
    si.nMax = Count(st) - 1;
    si.nPage = (UINT)PerPage(h, st);
    si.nPos = st->scrollY / ih;
  } else if (View(h) != LVS_LIST) {
    si.nMax = content.cy - 1;
    si.nPage = (UINT)std::max(0, (int)c.bottom);
    si.nPos = st->scrollY;
  }
  // In list view nothing filled in the vertical values, so the range is 0 to 0 and the bar is
  // hidden.
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  si.nMax = content.cx - 1;
  si.nPage = (UINT)std::max(0, (int)c.right);
  si.nPos = st->scrollX;
  SetScrollInfo(h, SB_HORZ, &si, TRUE);
  PlaceHeader(h, st);
}

// Call this after a change that can move items or alter the size of the content; InvalidateItem is
// enough when just one item looks different.
void Relayout(HWND h, ListViewState* st) {
  UpdateScrollBars(h, st);
  InvalidateRect(h, nullptr, TRUE);
}

void ScrollTo(HWND h, ListViewState* st, int x, int y) {
  int ox = st->scrollX, oy = st->scrollY;
  st->scrollX = x;
  st->scrollY = y;
  ClampScroll(h, st);
  // The comparison comes after clamping, so a request past either end that changes nothing costs
  // no repaint.
  if (ox == st->scrollX && oy == st->scrollY) return;
  UpdateScrollBars(h, st);
  InvalidateRect(h, nullptr, TRUE);
}

void EnsureVisible(HWND h, ListViewState* st, int i, bool partialOk) {
  if (!Valid(st, i)) return;
  RECT c = ClientRect(h);
  RECT r = Bounds(h, st, i);
  int top = HeaderHeight(h, st);
  int x = st->scrollX, y = st->scrollY;
  bool fullyIn = r.top >= top && r.bottom <= c.bottom;
  bool partlyIn = r.bottom > top && r.top < c.bottom;
  if (!(fullyIn || (partialOk && partlyIn))) {
    // Moves by the smallest amount that brings the item in: up to meet the header, or down to meet
    // the bottom edge.
    if (r.top < top) y -= top - r.top;
    else if (r.bottom > c.bottom) y += r.bottom - c.bottom;
  }
  if (!Report(h)) {
    if (r.left < 0) x += r.left;
    else if (r.right > c.right) x += std::min(r.right - c.right, r.left);
  }
  if (Report(h)) {
    int ih = ItemHeight(h, st);
    // Rounded up because ClampScroll rounds down, which would cut the item off at the bottom
    // again. With 18-pixel rows, 40 becomes 54.
    y = (y + ih - 1) / ih * ih;
    // If rounding up would push the item under the header, it becomes the top row instead.
    if (Bounds(h, st, i).top - (y - st->scrollY) < top) y = i * ih;
  }
  ScrollTo(h, st, x, y);
}

void OnScroll(HWND h, ListViewState* st, int bar, int code) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  // The full structure is fetched because a scroll message has just 16 bits for the thumb
  // position, while nTrackPos has 32.
  GetScrollInfo(h, bar, &si);
  int unit = 1, page = (int)si.nPage;
  // The vertical bar of a report counts rows, so its unit stays 1; the other bars count pixels and
  // need a step in pixels.
  if (bar == SB_HORZ) unit = Report(h) ? 10 : CellWidth(h, st);
  if (bar == SB_VERT && !Report(h)) unit = ItemHeight(h, st);
  int pos = si.nPos;
  switch (code) {
    // The left and right codes of a horizontal bar have the same values as the up and down codes,
    // so one switch serves both bars.
    case SB_LINEUP: pos -= unit; break;
    case SB_LINEDOWN: pos += unit; break;
    case SB_PAGEUP: pos -= std::max(1, page); break;
    case SB_PAGEDOWN: pos += std::max(1, page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = si.nMin; break;
    // nMax lies beyond the last reachable position; ScrollTo clamps it.
    case SB_BOTTOM: pos = si.nMax; break;
    default: return;
  }
  // A report's vertical position is turned from rows into pixels: position 5 with 18-pixel rows
  // becomes 90.
  if (bar == SB_HORZ) ScrollTo(h, st, pos, st->scrollY);
  else ScrollTo(h, st, st->scrollX, Report(h) ? pos * ItemHeight(h, st) : pos);
}

// ---- states

void InvalidateItem(HWND h, ListViewState* st, int i) {
  if (!Valid(st, i)) return;
  RECT r = Bounds(h, st, i);
  RECT c = ClientRect(h);
  // The strip is widened to the whole client width, since a highlight or an owner-drawn row may
  // depend on more than the label. In the icon and list views this repaints the neighbours in the
  // same row too.
  r.left = 0;
  r.right = c.right;
  InvalidateRect(h, &r, TRUE);
}

// Changes one item's state under `mask`, asking the parent; false when refused or nothing changed.
bool ChangeState(HWND h, ListViewState* st, int i, UINT state, UINT mask) {
  if (!Valid(st, i)) return false;
  UINT old = st->items[i].state;
  // Bits outside the mask keep their old value. With focused and selected set (3), state 0 and
  // mask LVIS_SELECTED (2) leave 1, focus alone.
  UINT now = (old & ~mask) | (state & mask);
  // An unchanged state sends no notification, so callers can pass items that already have the
  // wanted state.
  if (now == old) return false;
  // Copied before the parent is asked, because its handler may change the item list and leave a
  // reference dangling.
  LPARAM param = st->items[i].param;
  unsigned id = st->items[i].id;
  if (NotifyItem(h, LVN_ITEMCHANGING, i, 0, now, old, LVIF_STATE, param)) return false;
  // The handler may have destroyed the window, deleted the item or sorted the list. The id shows
  // whether this index still holds the same item, which the index alone cannot tell.
  if (!IsWindow(h) || !Valid(st, i) || st->items[i].id != id) return false;
  // Stored before LVN_ITEMCHANGED goes out, so a parent that reads the state back in its handler
  // gets the new one.
  st->items[i].state = now;
  InvalidateItem(h, st, i);
  NotifyItem(h, LVN_ITEMCHANGED, i, 0, now, old, LVIF_STATE, param);
  return true;
}

// The focus is recorded in the item states alone, so it moves with an item through sorting and
// goes away with a deleted one. Finding it means walking the list.
int FocusedItem(ListViewState* st) {
  for (int i = 0; i < Count(st); ++i)
    if (st->items[i].state & LVIS_FOCUSED) return i;
  return -1;
}

// LVM_SETITEMSTATE: one focused item at most; one selected item in a single-selection list.
void SetState(HWND h, ListViewState* st, int i, UINT state, UINT mask) {
  if (i == -1) {
    for (int k = 0; k < Count(st) && IsWindow(h); ++k) {
      // With -1 the change goes to all items, but the focus is left out because it belongs to one
      // item.
      UINT m = mask & ~(UINT)LVIS_FOCUSED;
      // Selecting everything makes no sense in a single-selection list, so that bit is dropped
      // while the remaining bits of the mask still apply.
      if ((Style(h) & LVS_SINGLESEL) && (state & mask & LVIS_SELECTED)) m &= ~(UINT)LVIS_SELECTED;
      ChangeState(h, st, k, state, m);
    }
    return;
  }
  if (!Valid(st, i)) return;
  if ((mask & state & LVIS_FOCUSED)) {
    // The old focus is taken away before the new one is given, so the parent hears the loss first.
    // The single-selection loop below keeps the same order.
    int old = FocusedItem(st);
    if (old >= 0 && old != i) ChangeState(h, st, old, 0, LVIS_FOCUSED);
  }
  if ((mask & state & LVIS_SELECTED) && (Style(h) & LVS_SINGLESEL)) {
    for (int k = 0; k < Count(st); ++k)
      if (k != i && (st->items[k].state & LVIS_SELECTED)) ChangeState(h, st, k, 0, LVIS_SELECTED);
  }
  ChangeState(h, st, i, state, mask);
}

// A plain click or arrow key: only `i` stays selected, and it takes the focus and the mark.
void SelectOnly(HWND h, ListViewState* st, int i) {
  // The other items are cleared first, so the parent hears the deselections before the new
  // selection. An i of -1 selects nothing, clears everything and leaves no mark.
  for (int k = 0; k < Count(st) && IsWindow(h); ++k)
    if (k != i && (st->items[k].state & (LVIS_SELECTED | LVIS_FOCUSED))) ChangeState(h, st, k, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (Valid(st, i)) ChangeState(h, st, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  st->mark = i;
}

void SelectRange(HWND h, ListViewState* st, int from, int to, bool keepOthers) {
  // The range may run either way: from 7 to 3 selects 3 through 7. The mark is left alone, so the
  // next shift-click stretches from the same anchor.
  int lo = std::min(from, to), hi = std::max(from, to);
  for (int k = 0; k < Count(st) && IsWindow(h); ++k) {
    bool in = k >= lo && k <= hi;
    if (in) ChangeState(h, st, k, LVIS_SELECTED, LVIS_SELECTED);
    else if (!keepOthers) ChangeState(h, st, k, 0, LVIS_SELECTED);
  }
  // Goes through SetState rather than ChangeState because the item that had the focus must lose
  // it.
  SetState(h, st, to, LVIS_FOCUSED, LVIS_FOCUSED);
}

void ToggleCheck(HWND h, ListViewState* st, int i) {
  if (!Valid(st, i)) return;
  // The state image index sits in bits 12 to 15. Index 2 (checked) becomes 1 and any other index
  // becomes 2, so an item without a state image becomes checked. The change goes through SetState,
  // and the parent can refuse it.
  UINT img = (st->items[i].state & LVIS_STATEIMAGEMASK) >> 12;
  SetState(h, st, i, INDEXTOSTATEIMAGEMASK(img == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}

// ---- items

int InsertItem(HWND h, ListViewState* st, const LVITEM* in) {
  // Only whole items are inserted here; sub-items are filled in later with SetItem or
  // LVM_SETITEMTEXT.
  if (in == nullptr || in->iSubItem != 0) return -1;
  ListViewItem it;
  it.id = st->nextId++;
  if (in->mask & LVIF_TEXT) SetSubText(it, 0, in->pszText);
  if (in->mask & LVIF_IMAGE) it.subs[0].image = in->iImage;
  if (in->mask & LVIF_PARAM) it.param = in->lParam;
  if (in->mask & LVIF_INDENT) it.indent = std::max(0, in->iIndent);
  // A focus bit in the request is dropped, since another item may already hold the focus and this
  // path does not take it away.
  if (in->mask & LVIF_STATE) it.state = in->state & in->stateMask & ~(UINT)LVIS_FOCUSED;
  if ((st->exStyle & LVS_EX_CHECKBOXES) && !(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
  // An index outside the list is pulled to the nearest end: 99 in a list of three appends at 3.
  int at = std::max(0, std::min(in->iItem, Count(st)));
  DWORD style = Style(h);
  // A sorted list ignores the requested position. The new item goes before the first one that
  // sorts after it, so it follows its equals: "b" into "a", "c" lands at 1. An item with callback
  // text has nothing stored to compare and keeps the requested place.
  if ((style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && !it.subs[0].callback) {
    bool down = (style & LVS_SORTDESCENDING) != 0;
    at = 0;
    while (at < Count(st)) {
      int cmp = _mbsicmp((const unsigned char*)st->items[at].subs[0].text.c_str(), (const unsigned char*)it.subs[0].text.c_str());
      if (down ? cmp < 0 : cmp > 0) break;
      ++at;
    }
  }
  st->items.insert(st->items.begin() + at, it);
  // Stored indexes at or after the new item move up with their items. A value of -1 stays as it
  // is, because at is not negative.
  if (st->mark >= at) ++st->mark;
  if (st->hot >= at) ++st->hot;
  if (st->editItem >= at) ++st->editItem;
  Relayout(h, st);
  NotifyItem(h, LVN_INSERTITEM, at, 0, 0, 0, 0, it.param);
  return at;
}

bool DeleteItem(HWND h, ListViewState* st, int i) {
  if (!Valid(st, i)) return false;
  if (st->edit && st->editItem == i) DestroyWindow(st->edit);
  // Sent before the item is erased, so the parent can still read it and release what its lParam
  // refers to.
  NotifyItem(h, LVN_DELETEITEM, i, 0, 0, 0, 0, st->items[i].param);
  if (!IsWindow(h) || !Valid(st, i)) return false;
  st->items.erase(st->items.begin() + i);
  // A mark on the deleted item is lost and one behind it moves down: deleting item 2 turns a mark
  // of 5 into 4. The hot item is not moved but dropped when it was at or behind the deleted one.
  if (st->mark == i) st->mark = -1;
  else if (st->mark > i) --st->mark;
  if (st->hot >= i) st->hot = -1;
  if (st->editItem > i) --st->editItem;
  Relayout(h, st);
  return true;
}

bool DeleteAll(HWND h, ListViewState* st) {
  if (st->edit) DestroyWindow(st->edit);
  // A nonzero answer means that the parent wants no separate LVN_DELETEITEM for the items;
  // otherwise one follows for each, while the items are still in the list.
  bool quiet = NotifyItem(h, LVN_DELETEALLITEMS, -1) != 0;
  if (!IsWindow(h)) return false;
  if (!quiet)
    for (int i = 0; i < Count(st); ++i) NotifyItem(h, LVN_DELETEITEM, i, 0, 0, 0, 0, st->items[i].param);
  st->items.clear();
  st->mark = st->hot = -1;
  st->scrollX = st->scrollY = 0;
  Relayout(h, st);
  return true;
}

bool GetItem(HWND h, ListViewState* st, LVITEM* out) {
  // The sub-item may be higher than those stored: its text then comes back as SubText gives it.
  // The mask chooses the fields to fill, and the others are left untouched.
  if (out == nullptr || !Valid(st, out->iItem) || out->iSubItem < 0) return false;
  const ListViewItem& it = st->items[out->iItem];
  if (out->mask & LVIF_TEXT) CopyTextOut(SubText(h, st, out->iItem, out->iSubItem), out->pszText, out->cchTextMax);
  if (out->mask & LVIF_IMAGE) out->iImage = ItemImage(h, st, out->iItem, out->iSubItem);
  if (out->mask & LVIF_PARAM) out->lParam = it.param;
  if (out->mask & LVIF_STATE) out->state = it.state & out->stateMask;
  if (out->mask & LVIF_INDENT) out->iIndent = it.indent;
  return true;
}

bool SetItem(HWND h, ListViewState* st, const LVITEM* in) {
  if (in == nullptr || !Valid(st, in->iItem) || in->iSubItem < 0) return false;
  ListViewItem& it = st->items[in->iItem];
  if (in->mask & LVIF_TEXT) SetSubText(it, in->iSubItem, in->pszText);
  if (in->mask & LVIF_IMAGE) Sub(it, in->iSubItem).image = in->iImage;
  // Param and indent belong to the whole item, so a request for a higher sub-item does not change
  // them.
  if (in->iSubItem == 0) {
    if (in->mask & LVIF_PARAM) it.param = in->lParam;
    if (in->mask & LVIF_INDENT) it.indent = std::max(0, in->iIndent);
  }
  InvalidateItem(h, st, in->iItem);
  // The state comes last because SetState notifies the parent, which may alter the list and leave
  // the reference it dangling. The result is TRUE even if the parent refuses the change.
  if ((in->mask & LVIF_STATE) && in->iSubItem == 0) SetState(h, st, in->iItem, in->state, in->stateMask);
  return true;
}

int NextItem(HWND h, ListViewState* st, int start, UINT flags) {
  // An item must have all the requested states. Without a state flag want is 0 and every item
  // matches, so the neighbour itself is returned.
  UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
  auto matches = [&](int i) { return (st->items[i].state & want) == want; };
  int step = 1;
  if (flags & (LVNI_ABOVE | LVNI_TOLEFT)) step = -1;
  // In the icon views the neighbour above or below is a full row away: with 5 items per row,
  // LVNI_BELOW from item 7 tries 12, then 17. In list view the same happens sideways, a column at
  // a time.
  if (!Report(h) && (flags & (LVNI_ABOVE | LVNI_BELOW)) && View(h) != LVS_LIST) step *= FlowCount(h, st);
  if (View(h) == LVS_LIST && (flags & (LVNI_TOLEFT | LVNI_TORIGHT))) step *= FlowCount(h, st);
  bool geometric = (flags & (LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT)) != 0;
  if (Report(h) && (flags & (LVNI_TOLEFT | LVNI_TORIGHT))) return -1;
  // The search begins after start, so -1 includes item 0; lower values are treated as -1.
  if (!geometric && start < -1) start = -1;
  for (int i = start + step; i >= 0 && i < Count(st); i += step)
    if (matches(i)) return i;
  return -1;
}

int FindItem(HWND h, ListViewState* st, int start, const LVFINDINFO* fi) {
  if (fi == nullptr || Count(st) == 0) return -1;
  int n = Count(st);
  // The start item itself is skipped at first. With 5 items, start 3 and LVFI_WRAP the order is 4,
  // 0, 1, 2, 3, so it is tried last.
  int first = std::max(0, start + 1);
  for (int k = 0; k < n; ++k) {
    int i = first + k;
    if (i >= n) {
      if (!(fi->flags & LVFI_WRAP)) return -1;
      i -= n;
    }
    // LVFI_PARAM takes precedence: the strings are not looked at when it is set.
    if (fi->flags & LVFI_PARAM) {
      if (st->items[i].param == fi->lParam) return i;
      continue;
    }
    if (fi->flags & (LVFI_STRING | LVFI_PARTIAL)) {
      if (fi->psz == nullptr) return -1;
      std::string t = SubText(h, st, i, 0);
      const auto* a = (const unsigned char*)t.c_str();
      const auto* b = (const unsigned char*)fi->psz;
      // The multibyte functions treat a double-byte character as one unit, so its second byte is
      // not folded like a letter. The partial compare counts bytes, which is what strlen returns.
      bool hit = (fi->flags & LVFI_PARTIAL) ? _mbsnbicmp(a, b, std::strlen(fi->psz)) == 0 : _mbsicmp(a, b) == 0;
      if (hit) return i;
    }
  }
  return -1;
}

// Sorting keeps the mark, the hot item and the label edit on the items they were on.
template <class Less>
void SortBy(HWND h, ListViewState* st, Less less) {
  // The mark is an index and would point at another item afterwards, so it is remembered by id.
  // Selection and focus need no such care because they are stored in the items that move.
  unsigned mark = Valid(st, st->mark) ? st->items[st->mark].id : 0;
  // Stable, so items that compare as equal stay in their present order and a sort by a second
  // column keeps the first as a tie-break.
  std::stable_sort(st->items.begin(), st->items.end(), less);
  st->mark = -1;
  for (int i = 0; i < Count(st); ++i)
    if (st->items[i].id == mark && mark) st->mark = i;
  Relayout(h, st);
}

bool SortItems(HWND h, ListViewState* st, LPARAM sortParam, PFNLVCOMPARE compare, bool byIndex) {
  if (compare == nullptr) return false;
  if (byIndex) {
    // LVM_SORTITEMSEX hands item indexes to the comparison, but items move while sorting. The ids
    // are noted in their old order first, and indexOf turns an id back into its position before
    // the sort. Each lookup is a linear search.
    std::vector<unsigned> ids;
    for (const ListViewItem& it : st->items) ids.push_back(it.id);
    auto indexOf = [&](unsigned id) { return (LPARAM)(std::find(ids.begin(), ids.end(), id) - ids.begin()); };
    SortBy(h, st, [&](const ListViewItem& a, const ListViewItem& b) { return compare(indexOf(a.id), indexOf(b.id), sortParam) < 0; });
  } else {
    SortBy(h, st, [&](const ListViewItem& a, const ListViewItem& b) { return compare(a.param, b.param, sortParam) < 0; });
  }
  return true;
}

// ---- columns

bool ColumnValid(ListViewState* st, int c) { return c >= 0 && c < (int)st->columns.size(); }

int InsertColumn(HWND h, ListViewState* st, int at, const LVCOLUMN* in) {
  if (in == nullptr || st->header == nullptr) return -1;
  at = std::max(0, std::min(at, (int)st->columns.size()));
  Column col;
  col.fmt = (in->mask & LVCF_FMT) ? in->fmt : LVCFMT_LEFT;
  // Without LVCF_SUBITEM a column shows the sub-item with the number of its insertion place.
  col.subItem = (in->mask & LVCF_SUBITEM) ? in->iSubItem : at;
  col.image = (in->mask & LVCF_IMAGE) ? in->iImage : -1;
  if (at == 0) col.fmt &= ~LVCFMT_JUSTIFYMASK;  // the first column is always left-aligned
  st->columns.insert(st->columns.begin() + at, col);
  HDITEM hdi{};
  hdi.mask = HDI_FORMAT | HDI_WIDTH | HDI_TEXT;
  hdi.fmt = HDF_STRING | (col.fmt & LVCFMT_JUSTIFYMASK);
  // A column inserted without a width starts at 0 and stays invisible until it gets one.
  hdi.cxy = (in->mask & LVCF_WIDTH) ? in->cx : 0;
  hdi.pszText = (in->mask & LVCF_TEXT) ? in->pszText : (LPSTR) "";
  if (in->mask & LVCF_ORDER) {
    hdi.mask |= HDI_ORDER;
    hdi.iOrder = in->iOrder;
  }
  // The header receives the column at the same index as the vector above; ColumnRect and
  // DrawSubItem use one index for both.
  SendMessage(st->header, HDM_INSERTITEM, (WPARAM)at, (LPARAM)&hdi);
  Relayout(h, st);
  return at;
}

bool GetColumn(ListViewState* st, int c, LVCOLUMN* out) {
  if (out == nullptr || !ColumnValid(st, c)) return false;
  HDITEM hdi{};
  // Width, order and title are read from the header, the rest from the stored column. The title is
  // requested only if the caller supplied a buffer through LVCF_TEXT.
  hdi.mask = HDI_WIDTH | HDI_ORDER | ((out->mask & LVCF_TEXT) ? HDI_TEXT : 0);
  hdi.pszText = out->pszText;
  hdi.cchTextMax = out->cchTextMax;
  SendMessage(st->header, HDM_GETITEM, (WPARAM)c, (LPARAM)&hdi);
  if (out->mask & LVCF_FMT) out->fmt = st->columns[c].fmt;
  if (out->mask & LVCF_WIDTH) out->cx = hdi.cxy;
  if (out->mask & LVCF_SUBITEM) out->iSubItem = st->columns[c].subItem;
  if (out->mask & LVCF_IMAGE) out->iImage = st->columns[c].image;
  if (out->mask & LVCF_ORDER) out->iOrder = hdi.iOrder;
  return true;
}

bool SetColumn(HWND h, ListViewState* st, int c, const LVCOLUMN* in) {
  if (in == nullptr || !ColumnValid(st, c)) return false;
  HDITEM hdi{};
  if (in->mask & LVCF_FMT) {
    // Column 0 loses its alignment here as on insertion, so it stays left-aligned.
    st->columns[c].fmt = c == 0 ? (in->fmt & ~LVCFMT_JUSTIFYMASK) : in->fmt;
    hdi.mask |= HDI_FORMAT;
    hdi.fmt = HDF_STRING | (st->columns[c].fmt & LVCFMT_JUSTIFYMASK);
  }
  if (in->mask & LVCF_WIDTH) {
    hdi.mask |= HDI_WIDTH;
    hdi.cxy = in->cx;
  }
  if (in->mask & LVCF_TEXT) {
    hdi.mask |= HDI_TEXT;
    hdi.pszText = in->pszText;
  }
  if (in->mask & LVCF_SUBITEM) st->columns[c].subItem = in->iSubItem;
  if (in->mask & LVCF_IMAGE) st->columns[c].image = in->iImage;
  // The header is told only about format, width and title; a change of sub-item or image alone
  // leaves the mask at 0 and needs just the repaint.
  if (hdi.mask) SendMessage(st->header, HDM_SETITEM, (WPARAM)c, (LPARAM)&hdi);
  Relayout(h, st);
  return true;
}

int ColumnWidth(HWND h, ListViewState* st, int c) {
  if (!Report(h)) return View(h) == LVS_LIST ? CellWidth(h, st) : 0;
  if (!ColumnValid(st, c)) return 0;
  RECT r = ColumnRect(st, c);
  return r.right - r.left;
}

bool SetColumnWidth(HWND h, ListViewState* st, int c, int cx) {
  if (View(h) == LVS_LIST) {
    // All columns of list view share one width, so c is ignored here.
    st->listColumnWidth = std::max(1, cx);
    Relayout(h, st);
    return true;
  }
  if (!Report(h) || !ColumnValid(st, c)) return false;
  if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
    int sub = st->columns[c].subItem;
    int w = 0;
    for (int i = 0; i < Count(st); ++i) {
      // The margins match those used in drawing, so the widest text just fits without an ellipsis.
      int tw = TextWidth(h, st, SubText(h, st, i, sub)) + (c == 0 ? 2 * kLabelMargin + 2 : 2 * kSubItemMargin);
      if (c == 0) {
        Parts p = ItemParts(h, st, i);
        // Column 0 also needs the space before its label, taken up by indent, state image and
        // icon. A 50-pixel text behind a 16-pixel icon needs 50 + 6 + 16 = 72. Both positions
        // include the scroll offset, so it cancels out.
        tw += p.label.left - (ColumnRect(st, 0).left - st->scrollX);
      }
      w = std::max(w, tw);
    }
    if (cx == LVSCW_AUTOSIZE_USEHEADER) {
      char buf[260] = {0};
      HDITEM hdi{};
      hdi.mask = HDI_TEXT;
      hdi.pszText = buf;
      hdi.cchTextMax = (int)sizeof buf;
      SendMessage(st->header, HDM_GETITEM, (WPARAM)c, (LPARAM)&hdi);
      w = std::max(w, TextWidth(h, st, buf) + 12);
      if (c == (int)st->columns.size() - 1) {
        RECT client = ClientRect(h);
        // The last column also takes the space left in the window: starting at 250 in a 400-pixel
        // client, it becomes at least 150 wide.
        w = std::max(w, (int)client.right - (int)ColumnRect(st, c).left);
      }
    }
    cx = w;
  }
  HDITEM hdi{};
  hdi.mask = HDI_WIDTH;
  hdi.cxy = std::max(0, cx);
  SendMessage(st->header, HDM_SETITEM, (WPARAM)c, (LPARAM)&hdi);
  Relayout(h, st);
  return true;
}

bool DeleteColumn(HWND h, ListViewState* st, int c) {
  if (!ColumnValid(st, c)) return false;
  // The vector and the header lose the same index together, which keeps the later columns matched.
  st->columns.erase(st->columns.begin() + c);
  SendMessage(st->header, HDM_DELETEITEM, (WPARAM)c, 0);
  Relayout(h, st);
  return true;
}

// ---- painting

LRESULT CustomDraw(HWND h, NMLVCUSTOMDRAW* cd, DWORD stage) {
  // The parent may change the colours in cd while it handles this, and the caller goes on with the
  // changed values.
  cd->nmcd.dwDrawStage = stage;
  return NotifyListView(h, NM_CUSTOMDRAW, &cd->nmcd.hdr);
}

void DrawStateImage(HDC dc, ListViewState* st, const ListViewItem& it, RECT r) {
  // The index counts from 1 and 0 means no image, so index 1 draws the first image of the list.
  UINT idx = (it.state & LVIS_STATEIMAGEMASK) >> 12;
  if (idx == 0) return;
  if (st->images[LVSIL_STATE]) {
    SIZE s = IconSize(st->images[LVSIL_STATE]);
    ImageList_Draw(st->images[LVSIL_STATE], (int)idx - 1, dc, r.left, (r.top + r.bottom - s.cy) / 2, ILD_TRANSPARENT);
    return;
  }
  // The check boxes of LVS_EX_CHECKBOXES: 1 clear, 2 checked.
  RECT box{r.left + 2, (r.top + r.bottom) / 2 - 6, r.left + 15, (r.top + r.bottom) / 2 + 7};
  // Without an image list the system draws a 13-pixel box, centred in the row: in a row from 0 to
  // 18 it runs from 3 to 16.
  DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (idx == 2 ? DFCS_CHECKED : 0));
}

void DrawText1(HDC dc, const std::string& s, RECT r, int fmt) {
  if (s.empty() || r.right <= r.left) return;
  UINT align = (fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT ? DT_RIGHT : (fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
  // DT_NOPREFIX shows an ampersand as it is instead of underlining the character after it.
  DrawText(dc, s.c_str(), (int)s.size(), &r, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

struct RowColours {
  COLORREF text, back;
  bool highlight;
};

RowColours Colours(HWND h, ListViewState* st, const ListViewItem& it, const NMLVCUSTOMDRAW& cd) {
  RowColours c{cd.clrText, cd.clrTextBk, false};
  bool focused = GetFocus() == h;
  // A selection in a list without focus shows only with LVS_SHOWSELALWAYS, and then in the grey
  // face colour. A drop target is shown in the full highlight colour with or without focus.
  if ((it.state & (LVIS_SELECTED | LVIS_DROPHILITED)) && (focused || (Style(h) & LVS_SHOWSELALWAYS) || (it.state & LVIS_DROPHILITED))) {
    c.highlight = true;
    c.back = GetSysColor(focused || (it.state & LVIS_DROPHILITED) ? COLOR_HIGHLIGHT : COLOR_3DFACE);
    c.text = GetSysColor(focused || (it.state & LVIS_DROPHILITED) ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
  }
  return c;
}

void FillColour(HDC dc, RECT r, COLORREF c) {
  // CLR_NONE means a transparent background, so what lies underneath is left alone.
  if (c == CLR_NONE || r.right <= r.left) return;
  HBRUSH br = CreateSolidBrush(c);
  FillRect(dc, &r, br);
  DeleteObject(br);
}

void DrawSubItem(HWND h, ListViewState* st, HDC dc, int i, int c, const NMLVCUSTOMDRAW& cd) {
  const ListViewItem& it = st->items[i];
  // The column decides which sub-item it shows; outside report view there is one cell, with the
  // label of sub-item 0.
  int sub = Report(h) ? st->columns[c].subItem : 0;
  RECT cell = Report(h) ? SubItemRect(h, st, i, c) : Bounds(h, st, i);
  RowColours col = Colours(h, st, it, cd);
  bool full = Report(h) && (st->exStyle & LVS_EX_FULLROWSELECT);
  std::string text = SubText(h, st, i, sub);
  if (c == 0) {
    Parts p = ItemParts(h, st, i);
    RECT hl = LabelHighlight(h, st, i, p);
    // The cell is filled in three pieces that do not overlap: before the highlight, after it and
    // the highlight itself. For a cell from 0 to 200 and a highlight from 16 to 72 these are 0-16,
    // 72-200 and 16-72. With full row select all three take the highlight colour.
    RECT lead = cell;
    lead.right = hl.left;
    FillColour(dc, lead, full && col.highlight ? col.back : cd.clrTextBk);
    RECT rest = cell;
    rest.left = hl.right;
    FillColour(dc, rest, full && col.highlight ? col.back : cd.clrTextBk);
    FillColour(dc, hl, col.highlight ? col.back : cd.clrTextBk);
    DrawStateImage(dc, st, it, p.state);
    HIMAGELIST il = st->images[View(h) == LVS_ICON ? LVSIL_NORMAL : LVSIL_SMALL];
    int image = ItemImage(h, st, i, 0);
    if (il && image >= 0) {
      SIZE s = IconSize(il);
      // The overlay index sits in the same bits of the item state and of the image list's draw
      // style, so it can be passed on without shifting.
      UINT style = ILD_TRANSPARENT | (col.highlight && GetFocus() == h ? ILD_BLEND50 : 0) | (it.state & LVIS_OVERLAYMASK);
      ImageList_Draw(il, image, dc, p.icon.left, (p.icon.top + p.icon.bottom - s.cy) / 2, style);
    }
    SetTextColor(dc, col.highlight ? col.text : cd.clrText);
    RECT tr = p.label;
    InflateRect(&tr, -kLabelMargin, 0);
    if (View(h) == LVS_ICON) {
      if (!text.empty())
        DrawText(dc, text.c_str(), (int)text.size(), &tr, DT_CENTER | DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX);
    } else {
      DrawText1(dc, text, tr, Report(h) ? st->columns[0].fmt : LVCFMT_LEFT);
    }
    if (GetFocus() == h && (it.state & LVIS_FOCUSED)) {
      // With full row select the focus frame runs from the label to the end of the last column;
      // otherwise it surrounds the highlight alone.
      RECT fr = full ? RECT{hl.left, cell.top, (LONG)(TotalWidth(st) - st->scrollX), cell.bottom} : hl;
      DrawFocusRect(dc, &fr);
    }
    return;
  }
  // Columns after the first show the selection only with full row select.
  FillColour(dc, cell, full && col.highlight ? col.back : cd.clrTextBk);
  SetTextColor(dc, full && col.highlight ? col.text : cd.clrText);
  RECT tr = cell;
  InflateRect(&tr, -kSubItemMargin, 0);
  int image = (st->exStyle & LVS_EX_SUBITEMIMAGES) ? ItemImage(h, st, i, sub) : -1;
  if (image >= 0 && st->images[LVSIL_SMALL]) {
    SIZE s = SmallIcon(st);
    ImageList_Draw(st->images[LVSIL_SMALL], image, dc, cell.left + 2, (cell.top + cell.bottom - s.cy) / 2, ILD_TRANSPARENT);
    // Behind an image the text starts right after it: 2 + 16 + 2 = 20 pixels into the cell for a
    // 16-pixel image, in place of the usual margin.
    tr.left = cell.left + 2 + s.cx + 2;
  }
  DrawText1(dc, text, tr, st->columns[c].fmt);
}

void DrawOwnerItem(HWND h, ListViewState* st, HDC dc, int i) {
  const ListViewItem& it = st->items[i];
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_LISTVIEW;
  dis.CtlID = (UINT)GetDlgCtrlID(h);
  dis.itemID = (UINT)i;
  dis.itemAction = ODA_DRAWENTIRE;
  if (it.state & LVIS_SELECTED) dis.itemState |= ODS_SELECTED;
  // The focus is reported only while the control has the keyboard focus, just as in the rows the
  // control draws itself.
  if ((it.state & LVIS_FOCUSED) && GetFocus() == h) dis.itemState |= ODS_FOCUS;
  dis.hwndItem = h;
  dis.hDC = dc;
  // The parent gets the whole row across all columns and has to find the column edges itself.
  dis.rcItem = Bounds(h, st, i);
  dis.itemData = (ULONG_PTR)it.param;
  HWND parent = GetParent(h);
  if (parent) SendMessage(parent, WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
}

void DrawItem(HWND h, ListViewState* st, HDC dc, int i, LRESULT paintResult) {
  const ListViewItem& it = st->items[i];
  NMLVCUSTOMDRAW cd{};
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = Bounds(h, st, i);
  cd.nmcd.dwItemSpec = (DWORD_PTR)i;
  cd.nmcd.lItemlParam = it.param;
  if (it.state & LVIS_SELECTED) cd.nmcd.uItemState |= CDIS_SELECTED;
  if ((it.state & LVIS_FOCUSED) && GetFocus() == h) cd.nmcd.uItemState |= CDIS_FOCUS;
  if (i == st->hot) cd.nmcd.uItemState |= CDIS_HOT;
  cd.clrText = st->text;
  // CLR_DEFAULT for the text background means the list's own background. CLR_NONE is passed on,
  // and FillColour then paints nothing.
  cd.clrTextBk = st->textBk == CLR_DEFAULT ? st->bk : st->textBk;
  LRESULT itemResult = CDRF_DODEFAULT;
  // Items are announced only if the parent asked for it in its answer to CDDS_PREPAINT.
  // CDRF_SKIPDEFAULT leaves the whole item to the parent, and no post-paint notice follows.
  if (paintResult & CDRF_NOTIFYITEMDRAW) {
    itemResult = CustomDraw(h, &cd, CDDS_ITEMPREPAINT);
    if (!IsWindow(h) || !Valid(st, i)) return;
    if (itemResult & CDRF_SKIPDEFAULT) return;
  }
  // The parent may have put CLR_DEFAULT into the structure, so both colours are turned into real
  // ones again before drawing.
  if (cd.clrTextBk == CLR_DEFAULT) cd.clrTextBk = st->bk;
  if (cd.clrText == CLR_DEFAULT) cd.clrText = GetSysColor(COLOR_WINDOWTEXT);
  int columns = Report(h) ? (int)st->columns.size() : 1;
  if (Report(h) && columns == 0) return;
  NMLVCUSTOMDRAW itemColours = cd;
  for (int c = 0; c < columns; ++c) {
    // Each cell starts from the colours left by the item stage. Working on a copy keeps a colour
    // set for one sub-item from carrying over to the next.
    NMLVCUSTOMDRAW sc = itemColours;
    if (Report(h) && (itemResult & CDRF_NOTIFYSUBITEMDRAW)) {
      sc.iSubItem = st->columns[c].subItem;
      sc.nmcd.rc = SubItemRect(h, st, i, c);
      LRESULT r = CustomDraw(h, &sc, CDDS_ITEMPREPAINT | CDDS_SUBITEM);
      if (!IsWindow(h) || !Valid(st, i)) return;
      // Skips this cell alone; the remaining columns are still drawn.
      if (r & CDRF_SKIPDEFAULT) continue;
      if (sc.clrTextBk == CLR_DEFAULT) sc.clrTextBk = st->bk;
    }
    DrawSubItem(h, st, dc, i, c, sc);
  }
  if (itemResult & CDRF_NOTIFYPOSTPAINT) CustomDraw(h, &cd, CDDS_ITEMPOSTPAINT);
}

void DrawGridLines(HWND h, ListViewState* st, HDC dc) {
  RECT c = ClientRect(h);
  int top = HeaderHeight(h, st), ih = ItemHeight(h, st);
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DFACE));
  HGDIOBJ old = SelectObject(dc, pen);
  int right = TotalWidth(st) - st->scrollX;
  // The first line falls on the last pixel of the first visible row: with a 20-pixel header and
  // 18-pixel rows at y = 37. The lines go on below the last item down to the window's edge.
  for (int y = top + ih - 1 - (st->scrollY % ih); y < c.bottom; y += ih) {
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, std::min(right, (int)c.right), y);
  }
  for (int k = 0; k < (int)st->columns.size(); ++k) {
    int x = ColumnRect(st, k).right - st->scrollX - 1;
    MoveToEx(dc, x, top, nullptr);
    LineTo(dc, x, c.bottom);
  }
  // A pen cannot be deleted while it is selected in a DC, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(pen);
}

void OnPaint(HWND h, ListViewState* st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c = ClientRect(h);
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(st->font));
  SetBkMode(dc, TRANSPARENT);
  NMLVCUSTOMDRAW cd{};
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = c;
  LRESULT paintResult = CustomDraw(h, &cd, CDDS_PREPAINT);
  if (!IsWindow(h)) return;
  if (!(paintResult & CDRF_SKIPDEFAULT)) {
    int top = HeaderHeight(h, st);
    // Keeps the rows from being painted over the header.
    IntersectClipRect(dc, 0, top, c.right, c.bottom);
    bool owner = Report(h) && (Style(h) & LVS_OWNERDRAWFIXED);
    for (int i = 0; i < Count(st) && IsWindow(h); ++i) {
      RECT b = Bounds(h, st, i);
      RECT inter;
      // Rows outside the window or the area to be repainted are skipped before anything is asked
      // of the parent for them.
      if (b.bottom <= top || b.top >= c.bottom || !IntersectRect(&inter, &b, &ps.rcPaint)) continue;
      if (owner) DrawOwnerItem(h, st, dc, i);
      else DrawItem(h, st, dc, i, paintResult);
    }
    // Drawn after the rows, whose background fills would otherwise cover the lines.
    if (IsWindow(h) && Report(h) && (st->exStyle & LVS_EX_GRIDLINES)) DrawGridLines(h, st, dc);
    if (IsWindow(h) && (paintResult & CDRF_NOTIFYPOSTPAINT)) CustomDraw(h, &cd, CDDS_POSTPAINT);
  }
  SelectObject(dc, oldFont);
  EndPaint(h, &ps);
}

// ---- label edit

void EndLabelEdit(HWND h, ListViewState* st, bool save);

void EndLabelEditOf(HWND h, HWND edit, bool save) {
  // The edit control calls back with window handles, so the state is looked up afresh. A call from
  // an edit that is no longer the current one is ignored.
  auto* st = ControlState<ListViewState>(h);
  if (st && st->edit == edit) EndLabelEdit(h, st, save);
}

HWND EditLabel(HWND h, ListViewState* st, int i) {
  // Just one label is edited at a time; an edit in progress is saved first. That notifies the
  // parent, so the item is checked after it and not before.
  if (st->edit) EndLabelEdit(h, st, true);
  if (!Valid(st, i) || !IsWindow(h)) return nullptr;
  NMLVDISPINFO di{};
  di.item.mask = LVIF_PARAM | LVIF_STATE | LVIF_TEXT;
  di.item.iItem = i;
  di.item.lParam = st->items[i].param;
  di.item.state = st->items[i].state;
  std::string text = SubText(h, st, i, 0);
  // The parent gets a writable, terminated copy, since pszText is not a const pointer.
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back(0);
  di.item.pszText = buf.data();
  SetFocus(h);
  // A nonzero answer forbids the edit.
  if (NotifyListView(h, LVN_BEGINLABELEDIT, &di.hdr)) return nullptr;
  if (!IsWindow(h) || !Valid(st, i)) return nullptr;
  // Scrolling has to come before the label is measured, because ItemParts works with the current
  // scroll position.
  EnsureVisible(h, st, i, false);
  Parts p = ItemParts(h, st, i);
  RECT r = p.label;
  RECT c = ClientRect(h);
  // The edit is as wide as the label or as the text plus 16, whichever is more, but ends at the
  // window's edge. A label from 20 to 80 with a 90-pixel text gives max(80, 126) = 126.
  r.right = std::min(std::max((int)r.right, (int)r.left + TextWidth(h, st, text) + 16), (int)c.right);
  HWND e = CreateLabelEdit(h, r, text, st->font, EndLabelEditOf);
  st->edit = e;
  st->editItem = e ? i : -1;
  return e;
}

// Ends an edit: the parent hears the new text (or none when cancelled) and keeps it by answering TRUE.
void EndLabelEdit(HWND h, ListViewState* st, bool save) {
  if (st->edit == nullptr || st->ending) return;
  st->ending = true;
  HWND e = st->edit;
  int i = st->editItem;
  // Read while the edit window still exists.
  std::string buf = WindowTextOf(e);
  NMLVDISPINFO di{};
  di.item.mask = LVIF_TEXT;
  di.item.iItem = i;
  di.item.pszText = save ? buf.data() : nullptr;
  di.item.cchTextMax = (int)buf.size() + 1;
  if (Valid(st, i)) di.item.lParam = st->items[i].param;
  bool hadFocus = GetFocus() == e;
  // Cleared before the focus moves and the window is destroyed, since either may make the edit
  // report its end again. EndLabelEditOf then finds no matching edit.
  st->edit = nullptr;
  st->editItem = -1;
  // The focus returns to the list only if the edit had it; after a click into another window it
  // stays there.
  if (hadFocus) SetFocus(h);
  DestroyWindow(e);
  LRESULT keep = NotifyListView(h, LVN_ENDLABELEDIT, &di.hdr);
  if (!IsWindow(h)) return;
  // Callback text is not stored, because the parent provides it and is expected to remember the
  // new one.
  if (keep && save && Valid(st, i) && !st->items[i].subs[0].callback) {
    st->items[i].subs[0].text = buf;
    InvalidateItem(h, st, i);
  }
  st->ending = false;
}

// ---- mouse and keys

int GetSelectedCountOf(ListViewState* st) {
  int n = 0;
  for (const ListViewItem& it : st->items)
    if (it.state & LVIS_SELECTED) ++n;
  return n;
}

void OnLButtonDown(HWND h, ListViewState* st, POINT pt, WPARAM keys) {
  // Read before the edit is ended and the focus is taken, as both change the answer. A click that
  // merely brings the focus to the list must not start a label edit.
  bool hadFocus = GetFocus() == h;
  if (st->edit) EndLabelEdit(h, st, true);
  if (!hadFocus) SetFocus(h);
  KillTimer(h, kListEditTimer);
  UINT flags;
  int i = HitTest(h, st, pt, &flags, nullptr);
  bool multi = !(Style(h) & LVS_SINGLESEL);
  st->editArmed = false;
  // A click on a check box toggles it and leaves selection, focus and mark as they were.
  if (i >= 0 && (flags & LVHT_ONITEMSTATEICON) && (st->exStyle & LVS_EX_CHECKBOXES)) {
    ToggleCheck(h, st, i);
  } else if (i >= 0) {
    bool wasSelected = (st->items[i].state & (LVIS_SELECTED | LVIS_FOCUSED)) == (LVIS_SELECTED | LVIS_FOCUSED);
    if (multi && (keys & MK_CONTROL)) {
      // Ctrl-click flips the selection and sets the focus in one change: state 0 becomes 3
      // (selected and focused), and 3 becomes 1 (focused only).
      SetState(h, st, i, (st->items[i].state ^ LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      st->mark = i;
    } else if (multi && (keys & MK_SHIFT) && Valid(st, st->mark)) {
      // Shift-click selects from the mark to the clicked item and drops the rest. The mark stays
      // for the next shift-click.
      SelectRange(h, st, st->mark, i, false);
    } else if (!(wasSelected && hadFocus && GetSelectedCountOf(st) == 1)) {
      SelectOnly(h, st, i);
    }
    // An edit is armed only by a click on the label of an item that was selected and focused while
    // the list had the focus. The first click on an item therefore just selects it.
    st->editArmed = wasSelected && hadFocus && (Style(h) & LVS_EDITLABELS) && (flags & LVHT_ONITEMLABEL);
  } else if (!(keys & (MK_CONTROL | MK_SHIFT))) {
    // A plain click on empty space clears the selection but leaves the focused item and the mark.
    for (int k = 0; k < Count(st) && IsWindow(h); ++k) ChangeState(h, st, k, 0, LVIS_SELECTED);
  }
  if (!IsWindow(h)) return;
  st->pressed = true;
  st->pressItem = i;
  st->pressPt = pt;
  st->dragArmed = i >= 0;
  // With the capture the list receives the button release even outside its window.
  SetCapture(h);
}

void OnMouseMove(HWND h, ListViewState* st, POINT pt, WPARAM keys) {
  if (!st->pressed || !st->dragArmed || !(keys & MK_LBUTTON)) return;
  // Small movements in both directions still count as a click; the system's drag distance has to
  // be reached on one axis.
  if (std::abs(pt.x - st->pressPt.x) < GetSystemMetrics(SM_CXDRAG) && std::abs(pt.y - st->pressPt.y) < GetSystemMetrics(SM_CYDRAG))
    return;
  st->dragArmed = false;
  st->editArmed = false;
  // With pressed cleared, the release that ends the drag is not reported as a click.
  st->pressed = false;
  ReleaseCapture();
  if (Valid(st, st->pressItem)) NotifyItem(h, LVN_BEGINDRAG, st->pressItem, 0, 0, 0, 0, st->items[st->pressItem].param, st->pressPt);
}

void OnLButtonUp(HWND h, ListViewState* st, POINT pt) {
  // After a drag or a double click pressed is already false, so that release is ignored here.
  if (!st->pressed) return;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED while it runs.
  st->pressed = false;
  st->dragArmed = false;
  ReleaseCapture();
  UINT flags;
  int sub;
  // Tests the place where the button went down, so the click goes to the pressed item even if the
  // pointer has slipped a little. NM_CLICK is sent for empty space too, with item -1.
  int i = HitTest(h, st, st->pressPt, &flags, &sub);
  NotifyActivate(h, NM_CLICK, i, sub, pt);
  if (IsWindow(h) && st->editArmed && i == st->pressItem) SetTimer(h, kListEditTimer, GetDoubleClickTime(), nullptr);
  st->editArmed = false;
}

void OnDoubleClick(HWND h, ListViewState* st, POINT pt) {
  // The first click of the pair may have started the timer, so it is stopped before the parent
  // hears of the double click.
  KillTimer(h, kListEditTimer);
  st->editArmed = false;
  UINT flags;
  int sub;
  int i = HitTest(h, st, pt, &flags, &sub);
  NotifyActivate(h, NM_DBLCLK, i, sub, pt);
  if (IsWindow(h) && i >= 0) NotifyActivate(h, LVN_ITEMACTIVATE, i, sub, pt);
}

void OnRButtonDown(HWND h, ListViewState* st, POINT pt) {
  if (st->edit) EndLabelEdit(h, st, true);
  if (GetFocus() != h) SetFocus(h);
  UINT flags;
  int sub;
  int i = HitTest(h, st, pt, &flags, &sub);
  // A right click on a selected item keeps a multiple selection, so that a menu can apply to all
  // of it, and moves just the focus.
  if (i >= 0 && !(st->items[i].state & LVIS_SELECTED)) SelectOnly(h, st, i);
  else if (i >= 0) SetState(h, st, i, LVIS_FOCUSED, LVIS_FOCUSED);
  if (!IsWindow(h)) return;
  // A nonzero answer to NM_RCLICK means that the parent dealt with the click, and no
  // WM_CONTEXTMENU follows. That message takes screen coordinates, hence the conversion.
  if (!NotifyActivate(h, NM_RCLICK, i, sub, pt) && IsWindow(h)) {
    POINT scr = pt;
    ClientToScreen(h, &scr);
    SendMessage(h, WM_CONTEXTMENU, (WPARAM)h, MAKELPARAM(scr.x, scr.y));
  }
}

int MoveTarget(HWND h, ListViewState* st, int from, WPARAM key) {
  int n = Count(st);
  if (n == 0) return -1;
  if (from < 0) return 0;
  // The step depends on the view: up and down cross a whole row in the icon views, left and right
  // a whole column in list view. In an icon view with 5 items per row and 12 items, down from 8
  // gives min(11, 13) = 11.
  int page = Report(h) ? PerPage(h, st) : FlowCount(h, st);
  int across = View(h) == LVS_LIST ? FlowCount(h, st) : 1;
  int down = (View(h) == LVS_ICON || View(h) == LVS_SMALLICON) ? FlowCount(h, st) : 1;
  switch (key) {
    case VK_UP: return std::max(0, from - down);
    case VK_DOWN: return std::min(n - 1, from + down);
    case VK_LEFT: return Report(h) ? -1 : std::max(0, from - across);
    case VK_RIGHT: return Report(h) ? -1 : std::min(n - 1, from + across);
    case VK_HOME: return 0;
    case VK_END: return n - 1;
    // A page move is one row short of a full page, so one row stays in sight for orientation: with
    // 10 rows per page, page down from 4 goes to 13.
    case VK_PRIOR: return std::max(0, from - std::max(1, page - 1));
    case VK_NEXT: return std::min(n - 1, from + std::max(1, page - 1));
  }
  return -1;
}

void OnKeyDown(HWND h, ListViewState* st, WPARAM key, LPARAM lp) {
  NMLVKEYDOWN kd{};
  kd.wVKey = (WORD)key;
  kd.flags = (UINT)HIWORD(lp);
  // The parent hears of the key first and may change the list, so the focused item is looked up
  // afterwards.
  NotifyListView(h, LVN_KEYDOWN, &kd.hdr);
  if (!IsWindow(h)) return;
  int focus = FocusedItem(st);
  bool multi = !(Style(h) & LVS_SINGLESEL);
  bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  if (key == VK_SPACE) {
    // With check boxes the space bar toggles the box. Otherwise Ctrl+Space flips the selection in
    // a multiple-selection list, and plain Space selects an item that has just the focus.
    if ((st->exStyle & LVS_EX_CHECKBOXES) && Valid(st, focus)) ToggleCheck(h, st, focus);
    else if (ctrl && multi && Valid(st, focus)) SetState(h, st, focus, st->items[focus].state ^ LVIS_SELECTED, LVIS_SELECTED);
    else if (Valid(st, focus) && !(st->items[focus].state & LVIS_SELECTED)) SelectOnly(h, st, focus);
    return;
  }
  if (key == VK_F2 && (Style(h) & LVS_EDITLABELS) && Valid(st, focus)) {
    EditLabel(h, st, focus);
    return;
  }
  if (key == VK_RETURN) {
    NMHDR nm{};
    NotifyListView(h, NM_RETURN, &nm);
    return;
  }
  if (key == VK_LEFT && Report(h)) {
    OnScroll(h, st, SB_HORZ, SB_LINEUP);
    return;
  }
  if (key == VK_RIGHT && Report(h)) {
    OnScroll(h, st, SB_HORZ, SB_LINEDOWN);
    return;
  }
  int to = MoveTarget(h, st, focus, key);
  if (to < 0) return;
  // Shift stretches the selection from the mark, and Ctrl with it keeps the items outside the
  // range. Ctrl alone moves the focus without selecting, and a plain key selects the target.
  if (multi && shift && Valid(st, st->mark)) SelectRange(h, st, st->mark, to, ctrl);
  else if (multi && ctrl) SetState(h, st, to, LVIS_FOCUSED, LVIS_FOCUSED);
  else SelectOnly(h, st, to);
  if (IsWindow(h)) EnsureVisible(h, st, to, false);
}

// A typed character picks the next item whose label starts with it.
void OnChar(HWND h, ListViewState* st, WPARAM ch) {
  // Control characters and bytes from 0x80 up are ignored; the search string holds one ASCII
  // character.
  if (ch < 0x20 || ch >= 0x80 || Count(st) == 0) return;
  char want[2] = {(char)ch, 0};
  LVFINDINFO fi{};
  fi.flags = LVFI_PARTIAL | LVFI_WRAP;
  fi.psz = want;
  // The search starts after the focused item and wraps, so typing the same letter again steps
  // through all labels that begin with it.
  int i = FindItem(h, st, FocusedItem(st), &fi);
  if (i < 0) return;
  SelectOnly(h, st, i);
  if (IsWindow(h)) EnsureVisible(h, st, i, false);
}

// What the header tells its parent goes on to the list's parent; the list follows the widths.
LRESULT OnHeaderNotify(HWND h, ListViewState* st, NMHDR* hdr) {
  HWND parent = GetParent(h);
  // The parent hears the header's notification first, and its answer both goes back to the header
  // and decides below about the automatic width.
  LRESULT r = parent ? SendMessage(parent, WM_NOTIFY, hdr->idFrom, (LPARAM)hdr) : 0;
  if (!IsWindow(h)) return r;
  auto* nm = (NMHEADER*)hdr;
  switch (hdr->code) {
    case HDN_ITEMCHANGED:
      // A changed column moves or resizes the label under the edit, so the edit is saved and
      // closed before the new layout.
      if (st->edit) EndLabelEdit(h, st, true);
      Relayout(h, st);
      break;
    case HDN_ITEMCLICK:
      // The clicked column goes into iSubItem, and the item is -1 because no row is involved.
      if (!(Style(h) & LVS_NOSORTHEADER)) NotifyItem(h, LVN_COLUMNCLICK, -1, nm->iItem);
      break;
    case HDN_DIVIDERDBLCLICK:
      if (!r) SetColumnWidth(h, st, nm->iItem, LVSCW_AUTOSIZE);
      break;
  }
  return r;
}

void Create(HWND h, ListViewState* st) {
  st->bk = GetSysColor(COLOR_WINDOW);
  st->text = GetSysColor(COLOR_WINDOWTEXT);
  st->textBk = CLR_DEFAULT;
  DWORD hs = WS_CHILD | HDS_HORZ | ((Style(h) & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS);
  // Created without WS_VISIBLE and with no size; PlaceHeader shows and places it in report view.
  st->header = CreateWindowEx(0, WC_HEADER, nullptr, hs, 0, 0, 0, 0, h, (HMENU)0, nullptr, nullptr);
  UpdateScrollBars(h, st);
}

LRESULT ItemMessage(HWND h, ListViewState* st, UINT msg, WPARAM wp, LPARAM lp);
LRESULT ListMessage(HWND h, ListViewState* st, UINT msg, WPARAM wp, LPARAM lp);

LRESULT CALLBACK ListViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* st = ControlState<ListViewState>(h);
  // WM_NCCREATE comes before WM_CREATE, so the state exists by the time Create fills it. Messages
  // that arrive without a state go to the default handler.
  if (msg == WM_NCCREATE) {
    AttachControlState<ListViewState>(h);
    return DefWindowProc(h, msg, wp, lp);
  }
  if (st == nullptr) return DefWindowProc(h, msg, wp, lp);
  // Worked out for every message but meaningful for the mouse ones. The signed macros are needed
  // because captured mouse positions can be negative.
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  switch (msg) {
    case WM_CREATE: Create(h, st); return 0;
    case WM_NCDESTROY:
      FreeControlState<ListViewState>(h);
      return DefWindowProc(h, msg, wp, lp);
    case WM_DESTROY:
      KillTimer(h, kListEditTimer);
      // Done here rather than in WM_NCDESTROY, while the window still exists, so the parent can
      // hear of the deletions and free its item data.
      if (!st->items.empty()) DeleteAll(h, st);
      return 0;
    case WM_PAINT: OnPaint(h, st); return 0;
    case WM_ERASEBKGND: {
      RECT c = ClientRect(h);
      FillColour((HDC)wp, c, st->bk);
      return 1;
    }
    case WM_SIZE:
    case WM_STYLECHANGED:
      // Size and style both affect the row height, and an owner-drawing parent is asked for it
      // again.
      st->itemHeight = 0;
      Relayout(h, st);
      return 0;
    case WM_SETFONT:
      st->font = (HFONT)wp;
      st->itemHeight = 0;
      if (st->header) SendMessage(st->header, WM_SETFONT, wp, lp);
      Relayout(h, st);
      return 0;
    case WM_GETFONT: return (LRESULT)st->font;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      InvalidateRect(h, nullptr, TRUE);
      NMHDR nm{};
      NotifyListView(h, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS, &nm);
      return 0;
    }
    case WM_LBUTTONDOWN: OnLButtonDown(h, st, pt, wp); return 0;
    case WM_MOUSEMOVE: OnMouseMove(h, st, pt, wp); return 0;
    case WM_LBUTTONUP: OnLButtonUp(h, st, pt); return 0;
    case WM_LBUTTONDBLCLK: OnDoubleClick(h, st, pt); return 0;
    case WM_RBUTTONDOWN: OnRButtonDown(h, st, pt); return 0;
    case WM_RBUTTONDBLCLK: NotifyActivate(h, NM_RDBLCLK, -1, 0, pt); return 0;
    // If another window takes the capture, the press is forgotten and the later release gives no
    // click.
    case WM_CAPTURECHANGED: st->pressed = false; return 0;
    case WM_TIMER:
      if (wp != kListEditTimer) break;
      KillTimer(h, kListEditTimer);
      // The focus may have gone elsewhere during the wait; then no edit is opened.
      if (GetFocus() == h && Valid(st, FocusedItem(st))) EditLabel(h, st, FocusedItem(st));
      return 0;
    case WM_KEYDOWN: OnKeyDown(h, st, wp, lp); return 0;
    case WM_CHAR: OnChar(h, st, wp); return 0;
    case WM_VSCROLL: OnScroll(h, st, SB_VERT, LOWORD(wp)); return 0;
    case WM_HSCROLL: OnScroll(h, st, SB_HORZ, LOWORD(wp)); return 0;
    case WM_MOUSEWHEEL: {
      // Turning the wheel away from the user gives a positive delta, which scrolls up: 120 becomes
      // -1 and so three line steps up. A delta smaller than WHEEL_DELTA rounds to 0.
      int notches = -(short)HIWORD(wp) / WHEEL_DELTA;
      for (int k = 0; k < std::abs(notches) * 3; ++k) OnScroll(h, st, SB_VERT, notches > 0 ? SB_LINEDOWN : SB_LINEUP);
      return 0;
    }
    case WM_NOTIFY:
      if (st->header && ((NMHDR*)lp)->hwndFrom == st->header) return OnHeaderNotify(h, st, (NMHDR*)lp);
      break;
  }
  if (msg >= LVM_FIRST && msg < LVM_FIRST + 0x100) {
    LRESULT r = ItemMessage(h, st, msg, wp, lp);
    // -2 is the agreed sign that ItemMessage does not know the message, so none of its answers may
    // have this value; -1 is already in use for "no item".
    if (r != -2) return r;
    return ListMessage(h, st, msg, wp, lp);
  }
  return DefWindowProc(h, msg, wp, lp);
}

// Messages about items; -2 when the message is not one of them.
LRESULT ItemMessage(HWND h, ListViewState* st, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case LVM_GETITEMCOUNT: return Count(st);
    case LVM_INSERTITEM: return InsertItem(h, st, (const LVITEM*)lp);
    case LVM_DELETEITEM: return DeleteItem(h, st, (int)wp);
    case LVM_DELETEALLITEMS: return DeleteAll(h, st);
    case LVM_GETITEM: return GetItem(h, st, (LVITEM*)lp);
    case LVM_SETITEM: return SetItem(h, st, (const LVITEM*)lp);
    case LVM_GETITEMTEXT: {
      auto* item = (LVITEM*)lp;
      if (item == nullptr || !Valid(st, (int)wp)) return 0;
      return CopyTextOut(SubText(h, st, (int)wp, item->iSubItem), item->pszText, item->cchTextMax);
    }
    case LVM_SETITEMTEXT: {
      auto* item = (LVITEM*)lp;
      if (item == nullptr || !Valid(st, (int)wp) || item->iSubItem < 0) return FALSE;
      SetSubText(st->items[wp], item->iSubItem, item->pszText);
      InvalidateItem(h, st, (int)wp);
      return TRUE;
    }
    case LVM_SETITEMSTATE: {
      auto* item = (LVITEM*)lp;
      // -1 is let through, as SetState takes it to mean all items.
      if (item == nullptr || ((int)wp != -1 && !Valid(st, (int)wp))) return FALSE;
      SetState(h, st, (int)wp, item->state, item->stateMask);
      return TRUE;
    }
    case LVM_GETITEMSTATE: return Valid(st, (int)wp) ? (LRESULT)(st->items[wp].state & (UINT)lp) : 0;
    case LVM_GETNEXTITEM: return NextItem(h, st, (int)wp, (UINT)LOWORD(lp));
    case LVM_FINDITEM: return FindItem(h, st, (int)wp, (const LVFINDINFO*)lp);
    case LVM_GETSELECTEDCOUNT: return GetSelectedCountOf(st);
    case LVM_GETSELECTIONMARK: return st->mark;
    case LVM_SETSELECTIONMARK: {
      int old = st->mark;
      st->mark = Valid(st, (int)lp) ? (int)lp : -1;
      return old;
    }
    case LVM_GETHOTITEM: return st->hot;
    case LVM_SETHOTITEM: {
      int old = st->hot;
      st->hot = Valid(st, (int)wp) ? (int)wp : -1;
      InvalidateItem(h, st, old);
      InvalidateItem(h, st, st->hot);
      return old;
    }
    case LVM_SETITEMCOUNT:
      if (Style(h) & LVS_OWNERDATA) {
        size_t n = std::min<size_t>((size_t)wp, 100000000);
        ListViewItem it;
        // Items of an owner-data list are real entries that hold the state, while their text and
        // image are asked of the parent.
        it.subs[0].callback = true;
        it.subs[0].image = I_IMAGECALLBACK;
        // Items that remain keep their states and ids. New ones are copies of the template with id
        // 0 and get their own number in the loop below, so that ChangeState can tell them apart.
        st->items.resize(n, it);
        for (ListViewItem& x : st->items)
          if (x.id == 0) x.id = st->nextId++;
        Relayout(h, st);
      }
      return TRUE;
    case LVM_SORTITEMS: return SortItems(h, st, (LPARAM)wp, (PFNLVCOMPARE)lp, false);
    case LVM_SORTITEMSEX: return SortItems(h, st, (LPARAM)wp, (PFNLVCOMPARE)lp, true);
    case LVM_EDITLABEL: return (LRESULT)EditLabel(h, st, (int)wp);
    case LVM_GETEDITCONTROL: return (LRESULT)st->edit;
    case LVM_GETCALLBACKMASK: return st->callbackMask;
    case LVM_SETCALLBACKMASK: st->callbackMask = (UINT)wp; return TRUE;
  }
  return -2;
}

LRESULT GetItemRectMsg(HWND h, ListViewState* st, int i, RECT* r) {
  if (r == nullptr || !Valid(st, i)) return FALSE;
  Parts p = ItemParts(h, st, i);
  // The caller puts the code of the wanted part into r->left, which is overwritten by the result,
  // so it is read first.
  switch (r->left) {
    case LVIR_ICON: *r = p.icon; break;
    case LVIR_LABEL: *r = p.label; break;
    case LVIR_SELECTBOUNDS:
      *r = p.bounds;
      // Without full row select the selection bounds run from the icon to the end of the
      // highlighted text and leave out the state image.
      if (!(Report(h) && (st->exStyle & LVS_EX_FULLROWSELECT))) {
        r->left = p.icon.left;
        r->right = LabelHighlight(h, st, i, p).right;
      }
      break;
    default: *r = p.bounds; break;
  }
  return TRUE;
}

LRESULT ListMessage(HWND h, ListViewState* st, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case LVM_GETBKCOLOR: return st->bk;
    case LVM_SETBKCOLOR: st->bk = (COLORREF)lp; InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_GETTEXTCOLOR: return st->text;
    case LVM_SETTEXTCOLOR: st->text = (COLORREF)lp; InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_GETTEXTBKCOLOR: return st->textBk;
    case LVM_SETTEXTBKCOLOR: st->textBk = (COLORREF)lp; InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_GETIMAGELIST: return wp <= LVSIL_STATE ? (LRESULT)st->images[wp] : 0;
    case LVM_SETIMAGELIST: {
      if (wp > LVSIL_STATE) return 0;
      HIMAGELIST old = st->images[wp];
      st->images[wp] = (HIMAGELIST)lp;
      st->itemHeight = 0;
      Relayout(h, st);
      // The previous list goes back to the caller, who can then destroy it.
      return (LRESULT)old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return st->exStyle;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD old = st->exStyle;
      // A mask of 0 means that all extended styles are replaced; otherwise the bits outside the
      // mask keep their values.
      DWORD mask = wp ? (DWORD)wp : 0xFFFFFFFF;
      st->exStyle = (old & ~mask) | ((DWORD)lp & mask);
      // When check boxes are switched on, items without a state image get the empty box; items
      // that already have one keep it.
      if ((st->exStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
        for (ListViewItem& it : st->items)
          if (!(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
      st->itemHeight = 0;
      Relayout(h, st);
      return old;
    }
    case LVM_INSERTCOLUMN: return InsertColumn(h, st, (int)wp, (const LVCOLUMN*)lp);
    case LVM_DELETECOLUMN: return DeleteColumn(h, st, (int)wp);
    case LVM_GETCOLUMN: return GetColumn(st, (int)wp, (LVCOLUMN*)lp);
    case LVM_SETCOLUMN: return SetColumn(h, st, (int)wp, (const LVCOLUMN*)lp);
    case LVM_GETCOLUMNWIDTH: return ColumnWidth(h, st, (int)wp);
    // The cast to short keeps the sign, so LVSCW_AUTOSIZE (-1) and LVSCW_AUTOSIZE_USEHEADER (-2)
    // arrive as negative numbers.
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth(h, st, (int)wp, (int)(short)LOWORD(lp));
    case LVM_GETHEADER: return (LRESULT)st->header;
    case LVM_GETCOLUMNORDERARRAY: return st->header ? SendMessage(st->header, HDM_GETORDERARRAY, wp, lp) : FALSE;
    case LVM_SETCOLUMNORDERARRAY: {
      LRESULT r = st->header ? SendMessage(st->header, HDM_SETORDERARRAY, wp, lp) : FALSE;
      Relayout(h, st);
      return r;
    }
    case LVM_GETITEMRECT: return GetItemRectMsg(h, st, (int)wp, (RECT*)lp);
    case LVM_GETSUBITEMRECT: {
      auto* r = (RECT*)lp;
      if (r == nullptr || !Valid(st, (int)wp)) return FALSE;
      // The sub-item number comes in r->top. For 0 the request is treated as one for the item,
      // with the part code in r->left.
      int sub = r->top;
      if (sub == 0 || !Report(h)) return GetItemRectMsg(h, st, (int)wp, r);
      int c = -1;
      for (int k = 0; k < (int)st->columns.size(); ++k)
        if (st->columns[k].subItem == sub) c = k;
      if (c < 0) return FALSE;
      *r = SubItemRect(h, st, (int)wp, c);
      return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* info = (LVHITTESTINFO*)lp;
      if (info == nullptr) return -1;
      int sub = 0;
      // A plain hit test passes no place for the column, which leaves the caller's iSubItem
      // untouched.
      info->iItem = HitTest(h, st, info->pt, &info->flags, msg == LVM_SUBITEMHITTEST ? &sub : nullptr);
      if (msg == LVM_SUBITEMHITTEST) info->iSubItem = info->iItem >= 0 ? sub : -1;
      return info->iItem;
    }
    case LVM_GETSTRINGWIDTH: return lp ? TextWidth(h, st, (LPCSTR)lp) : 0;
    case LVM_ENSUREVISIBLE: EnsureVisible(h, st, (int)wp, lp != 0); return Valid(st, (int)wp);
    case LVM_SCROLL:
      // In report view the vertical distance is cut to whole rows: 40 pixels with 18-pixel rows
      // scroll by 36.
      ScrollTo(h, st, st->scrollX + (int)wp, st->scrollY + (Report(h) ? (int)lp / std::max(1, ItemHeight(h, st)) * ItemHeight(h, st) : (int)lp));
      return TRUE;
    case LVM_GETTOPINDEX:
      if (Report(h)) return st->scrollY / ItemHeight(h, st);
      // The number of columns scrolled off, times the items in one: 168 pixels with 84-pixel
      // columns and 10 rows gives item 20.
      if (View(h) == LVS_LIST) return st->scrollX / CellWidth(h, st) * FlowCount(h, st);
      return 0;
    case LVM_GETCOUNTPERPAGE:
      if (Report(h)) return PerPage(h, st);
      return FlowCount(h, st) * std::max(1, (int)(ClientRect(h).right / CellWidth(h, st)));
    case LVM_GETORIGIN: {
      if (lp == 0 || Report(h) || View(h) == LVS_LIST) return FALSE;
      *(POINT*)lp = POINT{st->scrollX, st->scrollY};
      return TRUE;
    }
    case LVM_GETVIEWRECT: {
      if (lp == 0) return FALSE;
      SIZE s = ContentSize(h, st);
      *(RECT*)lp = RECT{-st->scrollX, -st->scrollY, s.cx - st->scrollX, s.cy - st->scrollY};
      return TRUE;
    }
    case LVM_REDRAWITEMS:
      for (int i = std::max(0, (int)wp); i <= (int)lp && i < Count(st); ++i) InvalidateItem(h, st, i);
      return TRUE;
    case LVM_UPDATE:
    case LVM_ARRANGE: Relayout(h, st); return TRUE;
  }
  return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

// CS_DBLCLKS is needed for the window to receive WM_LBUTTONDBLCLK and WM_RBUTTONDBLCLK at all.
void RegisterListViewClass() { RegisterControlClass(WC_LISTVIEW, ListViewProc, CS_DBLCLKS, IDC_ARROW); }

}  // namespace platform
