// The tab control: tabs laid out in one scrolling row or in wrapped rows, the classic raised look,
// selection by mouse and arrow keys with TCN_SELCHANGING (which the parent may refuse) and
// TCN_SELCHANGE, owner-drawn tabs through WM_DRAWITEM.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "win32/controls/ControlSupport.h"

namespace platform {
namespace {

// Measures, places, paints and hit-tests a strip of tabs for a window class whose messages arrive
// at TabProc. Layout is the base of the rest: it stores tab rectangles in unscrolled client
// coordinates along with the row count, row height and scroll limit, and painting, hit testing and
// AdjustRect read those results. Messages that change text, images, sizes or styles therefore run
// it again. Scrolling changes the first index alone, and ShownRect turns stored rectangles into
// visible ones. Mouse and arrow-key selection goes through UserSelect, which asks the parent
// first, while TCM_SETCURSEL sets the tab without a notification.
struct Tab {
  std::string text;
  int image = -1;
  LPARAM param = 0;
  DWORD state = 0;
  RECT rc{};  // laid out, before scrolling
  int row = 0;
};

// Per-window state, attached at WM_NCCREATE and freed at WM_NCDESTROY. sel and focusItem are
// indices into tabs, or -1 for none, so insertions and deletions must shift them. rows, rowHeight
// and maxFirst are results of Layout and go stale if tabs or metrics change without it.
struct TabState {
  std::vector<Tab> tabs;
  int sel = -1;
  int focusItem = -1;
  bool focused = false;
  // Font and image list are borrowed handles: nothing here deletes them, so their owner must keep
  // them alive while the control uses them.
  HFONT font = nullptr;
  HIMAGELIST images = nullptr;
  // Zero in a field means that size is measured from text, image and padding. The width counts
  // only together with TCS_FIXEDWIDTH.
  SIZE fixed{0, 0};
  SIZE padding{6, 3};
  int minWidth = -1;
  int rows = 1;
  int first = 0;  // first tab shown in a scrolled single row
  // Zero means the strip does not scroll; painting and EnsureVisible use it as that test.
  int maxFirst = 0;
  int rowHeight = 0;
  HWND arrows = nullptr;
  HWND tips = nullptr;
  DWORD exStyle = 0;
};

const int kArrowsWidth = 32;  // the scroll arrows of a single row that does not fit

bool AtBottom(HWND h) { return (Style(h) & TCS_BOTTOM) != 0; }

// The extent is measured with whatever font dc holds, so the caller must select the control's font
// first.
int TextWidth(HDC dc, const std::string& s) {
  SIZE sz{0, 0};
  if (!s.empty()) GetTextExtentPoint32(dc, s.c_str(), (int)s.size(), &sz);
  return sz.cx;
}

SIZE ImageSize(TabState* st) {
  SIZE s{0, 0};
  if (st->images) ImageList_GetIconSize(st->images, (int*)&s.cx, (int*)&s.cy);
  return s;
}

// A tab may hold an index past the end of the list, for instance after a shorter list is set. Such
// a tab is measured and drawn as text alone.
bool HasImage(TabState* st, const Tab& t) {
  return st->images && t.image >= 0 && t.image < ImageList_GetImageCount(st->images);
}

// The 2 is the gap at the outer edge, into which the selected tab grows. Two rows of 20 give 42.
int StripHeight(TabState* st) { return 2 + st->rows * st->rowHeight; }

// Measures the widths, breaks them into rows, places the rows and last works out the scroll range.
// It does not invalidate the control; a caller that needs a redraw asks for it itself or uses
// Relayout.
void Layout(HWND h, TabState* st) {
  RECT client;
  GetClientRect(h, &client);
  DWORD style = Style(h);
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, ControlFont(st->font));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SIZE img = ImageSize(st);
  // Text of height 13 beside a 16 pixel image with vertical padding 3 gives 16 + 6 + 1 = 23;
  // without an image list it gives 20.
  st->rowHeight = st->fixed.cy > 0 ? st->fixed.cy : std::max((int)tm.tmHeight, (int)img.cy) + 2 * st->padding.cy + 1;
  int minW = st->minWidth >= 0 ? st->minWidth : 0;
  std::vector<int> widths;
  for (Tab& t : st->tabs) {
    int w;
    if ((style & TCS_FIXEDWIDTH) && st->fixed.cx > 0) w = st->fixed.cx;
    else w = TextWidth(dc, t.text) + 2 * st->padding.cx + (HasImage(st, t) ? img.cx + 3 : 0);
    widths.push_back(std::max(w, minW));
  }
  SelectObject(dc, old);
  ReleaseDC(h, dc);

  // Two pixels stay free at each end. The floor of 1 keeps the width positive in a window that is
  // tiny or has no size yet.
  int avail = std::max(1, (int)client.right - 4);
  int n = (int)st->tabs.size();
  st->rows = 1;
  std::vector<int> rowStart{0};
  if (style & TCS_MULTILINE) {
    int x = 0;
    for (int i = 0; i < n; ++i) {
      // With avail 100 and three tabs of 40, the third would end at 120, so it opens a new row and
      // rowStart becomes {0, 2}. The x > 0 test stops a tab wider than avail from leaving an empty
      // row before it.
      if (x > 0 && x + widths[i] > avail) {
        rowStart.push_back(i);
        x = 0;
      }
      x += widths[i];
    }
    st->rows = (int)rowStart.size();
  }
  // The end mark lets the last row be read like the others, as rowStart[r] up to but not including
  // rowStart[r + 1].
  rowStart.push_back(n);
  // The row of the selected tab sits next to the display area, as classic sheets show it.
  int selRow = 0;
  for (int r = 0; r < st->rows; ++r)
    if (st->sel >= rowStart[r] && st->sel < rowStart[r + 1]) selRow = r;
  for (int r = 0; r < st->rows; ++r) {
    // Rotates the rows but keeps their cyclic order: with 3 rows and row 0 selected, rows 0, 1 and
    // 2 get places 2, 0 and 1. Adding 2 * rows keeps the left side of % from going negative.
    int place = (r - selRow - 1 + 2 * st->rows) % st->rows;  // the selected row gets the last place
    if (st->rows == 1) place = 0;
    // The last place must touch the display area. With tabs at the bottom that is the top row of
    // the strip, so places count upwards there; otherwise it is the lowest row.
    int top = AtBottom(h) ? (int)client.bottom - StripHeight(st) + (st->rows - 1 - place) * st->rowHeight
                          : 2 + place * st->rowHeight;
    int rowWidth = 0;
    for (int i = rowStart[r]; i < rowStart[r + 1]; ++i) rowWidth += widths[i];
    // Wrapped rows are stretched to equal length unless TCS_RAGGEDRIGHT is set; a single row keeps
    // its measured widths.
    int extra = st->rows > 1 && !(style & TCS_RAGGEDRIGHT) ? std::max(0, avail - rowWidth) : 0;
    int count = rowStart[r + 1] - rowStart[r];
    int x = 2;
    for (int i = rowStart[r], k = 0; i < rowStart[r + 1]; ++i, ++k) {
      // The remainder goes to the leading tabs one pixel each, so the row ends exactly at avail: 7
      // spare pixels over 3 tabs add 3, 2 and 2.
      int w = widths[i] + (count ? extra / count + (k < extra % count ? 1 : 0) : 0);
      st->tabs[i].rc = RECT{x, top, x + w, top + st->rowHeight};
      st->tabs[i].row = place;
      x += w;
    }
  }

  // A single row wider than the control scrolls; the arrows pick the first tab shown.
  st->maxFirst = 0;
  if (!(style & TCS_MULTILINE) && n > 0 && st->tabs[n - 1].rc.right > client.right - 2) {
    int room = (int)client.right - 2 - kArrowsWidth;
    st->maxFirst = n - 1;
    // Looks for the smallest first index from which the remaining tabs fit beside the arrows. With
    // a client width of 200, room is 166; five tabs of 60 end at 302, so tabs 3 and 4 need 122 and
    // fit, tab 2 would make it 182, and maxFirst stays 3.
    while (st->maxFirst > 0 && st->tabs[n - 1].rc.right - st->tabs[st->maxFirst - 1].rc.left + 2 <= room)
      --st->maxFirst;
  }
  // A deletion or a wider window can lower maxFirst below the old scroll position. When no
  // scrolling is left, this brings first back to 0.
  st->first = std::max(0, std::min(st->first, st->maxFirst));
  if (st->maxFirst > 0) {
    // Created at the first overflow and from then on only hidden or shown again. As a child window
    // it is destroyed together with the control.
    if (st->arrows == nullptr)
      st->arrows = CreateWindowEx(0, UPDOWN_CLASS, nullptr, WS_CHILD | UDS_HORZ, 0, 0, 0, 0, h, nullptr, nullptr, nullptr);
    int ah = std::min(st->rowHeight - 2, 16);
    int top = AtBottom(h) ? (int)client.bottom - StripHeight(st) + 2 : StripHeight(st) - ah - 2;
    // The range runs from 0 to maxFirst, so an arrow position is directly the index of the first
    // tab shown.
    SendMessage(st->arrows, UDM_SETRANGE32, 0, st->maxFirst);
    SendMessage(st->arrows, UDM_SETPOS32, 0, st->first);
    SetWindowPos(st->arrows, HWND_TOP, client.right - kArrowsWidth, top, kArrowsWidth, ah, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  } else if (st->arrows != nullptr) {
    ShowWindow(st->arrows, SW_HIDE);
  }
}

// The index must be valid. Shifts the row so that the first shown tab starts at x = 2: if its
// stored left is 122, everything moves by -120 and earlier tabs fall off to the left.
RECT ShownRect(TabState* st, int i) {
  RECT r = st->tabs[i].rc;
  if (st->first > 0) OffsetRect(&r, -(st->tabs[st->first].rc.left - 2), 0);
  return r;
}

// Repaints the whole control, because a change to one tab's width moves the tabs after it.
void Relayout(HWND h, TabState* st) {
  Layout(h, st);
  InvalidateRect(h, nullptr, TRUE);
}

// Returns the tab index, or -1 outside the tabs; flags may be null. The arrows are tested first
// because tabs can run on underneath them, and a click there must not select a hidden tab.
int HitTest(HWND h, TabState* st, POINT pt, UINT* flags) {
  if (flags) *flags = TCHT_NOWHERE;
  if (st->arrows && IsWindowVisible(st->arrows)) {
    RECT ar;
    GetWindowRect(st->arrows, &ar);
    // The window rectangle is in screen coordinates while pt is in client coordinates.
    MapWindowPoints(nullptr, h, (POINT*)&ar, 2);
    if (PtInRect(&ar, pt)) return -1;
  }
  for (int i = st->first; i < (int)st->tabs.size(); ++i) {
    RECT r = ShownRect(st, i);
    if (!PtInRect(&r, pt)) continue;
    if (flags) {
      SIZE img = ImageSize(st);
      bool onIcon = HasImage(st, st->tabs[i]) && pt.x < r.left + st->padding.cx + img.cx;
      *flags = onIcon ? TCHT_ONITEMICON : TCHT_ONITEMLABEL;
    }
    return i;
  }
  return -1;
}

// Returns the parent's answer, which decides the outcome of TCN_SELCHANGING. Without a parent the
// result is 0, which counts as consent.
LRESULT NotifyTabs(HWND h, UINT code) {
  NMHDR nm{h, (UINT_PTR)GetDlgCtrlID(h), code};
  HWND parent = GetParent(h);
  return parent ? SendMessage(parent, WM_NOTIFY, nm.idFrom, (LPARAM)&nm) : 0;
}

// Relies on an up-to-date layout. A tab left of the view becomes the first one shown; one too far
// right makes the row advance tab by tab until its right edge clears the arrows or maxFirst is
// reached.
void EnsureVisible(HWND h, TabState* st, int i) {
  if (st->maxFirst == 0 || i < 0) return;
  RECT client;
  GetClientRect(h, &client);
  if (i < st->first) st->first = i;
  while (st->first < st->maxFirst && ShownRect(st, i).right > client.right - kArrowsWidth) ++st->first;
  if (st->arrows) SendMessage(st->arrows, UDM_SETPOS32, 0, st->first);
}

// The user picks a tab: the parent may keep the old one.
void UserSelect(HWND h, TabState* st, int i) {
  // Picking the current tab again ends here, so the parent gets neither selection notification.
  if (i < 0 || i >= (int)st->tabs.size() || i == st->sel) return;
  if (NotifyTabs(h, TCN_SELCHANGING)) return;
  // The parent's handler may have destroyed the control, and st was freed with it.
  if (!IsWindow(h)) return;
  st->sel = st->focusItem = i;
  // In wrapped rows a new selection can bring another row next to the display area, so the
  // rectangles must be computed again. Positions in a single row do not depend on the selection.
  if (Style(h) & TCS_MULTILINE) Layout(h, st);
  EnsureVisible(h, st, i);
  InvalidateRect(h, nullptr, TRUE);
  // Sent last, so that a parent querying the control already sees the new selection, and st is not
  // used after the handler returns.
  NotifyTabs(h, TCN_SELCHANGE);
}

// LineTo leaves out the end point, so the end coordinates in DrawTabFrame are exclusive.
void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// A raised tab: light on the left and top with cut corners, shadows on the right.
void DrawTabFrame(HDC dc, RECT r, bool bottom) {
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DHILIGHT));
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DDKSHADOW));
  HGDIOBJ old = SelectObject(dc, light);
  // The side facing the display area gets no line in either branch, which lets the tab run into
  // the page.
  if (!bottom) {
    Line(dc, r.left, r.bottom, r.left, r.top + 2);
    Line(dc, r.left, r.top + 2, r.left + 2, r.top);
    Line(dc, r.left + 2, r.top, r.right - 2, r.top);
    SelectObject(dc, shadow);
    Line(dc, r.right - 2, r.top + 1, r.right - 2, r.bottom);
    SelectObject(dc, dark);
    Line(dc, r.right - 2, r.top + 1, r.right - 1, r.top + 2);
    Line(dc, r.right - 1, r.top + 2, r.right - 1, r.bottom);
  } else {
    Line(dc, r.left, r.top, r.left, r.bottom - 2);
    SelectObject(dc, shadow);
    Line(dc, r.left + 2, r.bottom - 2, r.right - 2, r.bottom - 2);
    Line(dc, r.right - 2, r.top, r.right - 2, r.bottom - 2);
    SelectObject(dc, dark);
    Line(dc, r.left + 1, r.bottom - 1, r.right - 2, r.bottom - 1);
    Line(dc, r.right - 1, r.top, r.right - 1, r.bottom - 2);
  }
  // The pens must be out of the device context before they are deleted.
  SelectObject(dc, old);
  DeleteObject(light);
  DeleteObject(shadow);
  DeleteObject(dark);
}

// The rectangle is passed in rather than read from the tab, because the selected tab is drawn
// larger than it was laid out. The control's font must already be selected into dc.
void PaintTab(HWND h, HDC dc, TabState* st, int i, RECT r, bool selected) {
  DWORD style = Style(h);
  Tab& t = st->tabs[i];
  if (style & TCS_BUTTONS) {
    bool down = selected || (t.state & TCIS_BUTTONPRESSED);
    // BF_ADJUST shrinks r to the inside of the edge, so the content below is placed within it.
    DrawEdge(dc, &r, down ? EDGE_SUNKEN : ((style & TCS_FLATBUTTONS) ? 0 : EDGE_RAISED), BF_RECT | BF_ADJUST);
  } else {
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    DrawTabFrame(dc, r, AtBottom(h));
  }
  RECT inner = r;
  InflateRect(&inner, -st->padding.cx / 2, -2);
  // The control has drawn background and edge; the parent paints the inside and receives the tab's
  // param as itemData. Text, image and focus rectangle are then left to it.
  if (style & TCS_OWNERDRAWFIXED) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_TAB;
    dis.CtlID = (UINT)GetDlgCtrlID(h);
    dis.itemID = (UINT)i;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = selected ? ODS_SELECTED : 0;
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = inner;
    dis.itemData = (ULONG_PTR)t.param;
    SendMessage(GetParent(h), WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
    return;
  }
  if (t.state & TCIS_HIGHLIGHTED) FillRect(dc, &inner, GetSysColorBrush(COLOR_HIGHLIGHT));
  int x = r.left + st->padding.cx;
  SIZE img = ImageSize(st);
  int textW = TextWidth(dc, t.text);
  bool image = HasImage(st, t);
  int content = textW + (image ? img.cx + 3 : 0);
  // Centres image and text as one block: in a tab from 10 to 90 with 50 pixels of content, x is 10
  // + (80 - 50) / 2 = 25.
  if (!(style & (TCS_FORCEICONLEFT | TCS_FORCELABELLEFT))) x = r.left + (r.right - r.left - content) / 2;
  if (image) {
    ImageList_Draw(st->images, t.image, dc, x, r.top + (r.bottom - r.top - img.cy) / 2, ILD_TRANSPARENT);
    x += img.cx + 3;
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor((t.state & TCIS_HIGHLIGHTED) ? COLOR_HIGHLIGHTTEXT
                                                            : (IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT)));
  RECT tr{x, r.top, r.right, r.bottom};
  if (style & TCS_FORCELABELLEFT) tr.left = r.left + st->padding.cx + (image ? img.cx + 3 : 0);
  DrawText(dc, t.text.c_str(), (int)t.text.size(), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (selected && st->focused && !(style & TCS_FOCUSNEVER)) {
    RECT fr = r;
    InflateRect(&fr, -3, -3);
    DrawFocusRect(dc, &fr);
  }
}

void PaintTabs(HWND h, HDC dc, TabState* st) {
  RECT client;
  GetClientRect(h, &client);
  DWORD style = Style(h);
  FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(st->font));
  bool bottom = AtBottom(h);
  if (!(style & TCS_BUTTONS)) {
    RECT frame = client;
    if (bottom) frame.bottom -= StripHeight(st) - 2;
    else frame.top = StripHeight(st);
    DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT | BF_SOFT);
  }
  // Clip the tabs out of the scroll arrows' place.
  RECT strip = client;
  if (st->maxFirst > 0) strip.right -= kArrowsWidth;
  HRGN clip = CreateRectRgnIndirect(&strip);
  SelectClipRgn(dc, clip);
  for (int i = st->first; i < (int)st->tabs.size(); ++i) {
    // The selected tab is widened over its neighbours and must come last, or they would paint over
    // its edges. Buttons do not overlap and are painted in order.
    if (i == st->sel && !(style & TCS_BUTTONS)) continue;
    PaintTab(h, dc, st, i, ShownRect(st, i), i == st->sel);
  }
  if (st->sel >= st->first && st->sel < (int)st->tabs.size() && !(style & TCS_BUTTONS)) {
    // The selected tab stands out by two pixels and opens into the display area.
    RECT r = ShownRect(st, st->sel);
    InflateRect(&r, 2, 0);
    if (bottom) r.bottom += 2, r.top -= 1;
    else r.top -= 2, r.bottom += 1;
    PaintTab(h, dc, st, st->sel, r, true);
  }
  // The device context may belong to the caller of WM_PAINT, so clip region and font are put back
  // before returning.
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
  SelectObject(dc, oldFont);
}

// Converts between the control's rectangle and its display area; the two directions are exact
// opposites. With one row of 20 on top, the strip is 22 high and (0, 0, 200, 100) shrinks to (4,
// 24, 196, 96).
void AdjustRect(HWND h, TabState* st, BOOL larger, RECT* rc) {
  int strip = StripHeight(st);
  bool bottom = AtBottom(h);
  int d = larger ? -1 : 1;
  rc->left += d * 4;
  rc->right -= d * 4;
  if (bottom) {
    rc->top += d * 4;
    rc->bottom -= d * (strip + 2);
  } else {
    rc->top += d * (strip + 2);
    rc->bottom -= d * 4;
  }
}

LRESULT GetItem(TabState* st, int i, TCITEM* item) {
  if (!item || i < 0 || i >= (int)st->tabs.size()) return FALSE;
  const Tab& t = st->tabs[i];
  if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
    // One place is reserved for the terminator: a cchTextMax of 10 copies at most 9 characters,
    // and longer text is cut.
    size_t n = std::min(t.text.size(), (size_t)item->cchTextMax - 1);
    std::memcpy(item->pszText, t.text.data(), n);
    item->pszText[n] = 0;
  }
  if (item->mask & TCIF_IMAGE) item->iImage = t.image;
  if (item->mask & TCIF_PARAM) item->lParam = t.param;
  if (item->mask & TCIF_STATE) item->dwState = t.state & item->dwStateMask;
  return TRUE;
}

// Changes only the fields named in the mask, so a freshly inserted tab keeps its defaults for the
// rest. The text is copied, and the caller's buffer is not needed afterwards.
void SetItem(Tab& t, const TCITEM* item) {
  // LPSTR_TEXTCALLBACK is a marker and not a readable string, so it is tested before the pointer
  // is used.
  if ((item->mask & TCIF_TEXT)) t.text = item->pszText && item->pszText != LPSTR_TEXTCALLBACK ? item->pszText : "";
  if (item->mask & TCIF_IMAGE) t.image = item->iImage;
  if (item->mask & TCIF_PARAM) t.param = item->lParam;
  if (item->mask & TCIF_STATE) t.state = (t.state & ~item->dwStateMask) | (item->dwState & item->dwStateMask);
}

// Messages that arrive before the state exists go to the default procedure. n is the tab count on
// entry, before an insertion or deletion takes effect.
LRESULT CALLBACK TabProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) AttachControlState<TabState>(h);
  TabState* st = ControlState<TabState>(h);
  if (st == nullptr) return DefWindowProc(h, msg, wParam, lParam);
  int n = (int)st->tabs.size();
  switch (msg) {
    case WM_CREATE:
      Layout(h, st);
      return 0;
    case WM_NCDESTROY:
      FreeControlState<TabState>(h);
      return DefWindowProc(h, msg, wParam, lParam);
    case WM_SIZE:
    case WM_STYLECHANGED:
      Relayout(h, st);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // A caller may pass its own device context in wParam; BeginPaint and EndPaint are then both
      // skipped.
      HDC dc = wParam ? (HDC)wParam : BeginPaint(h, &ps);
      PaintTabs(h, dc, st);
      if (!wParam) EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // PaintTabs fills the whole client area itself, so a separate erase would only add flicker.
      return 1;
    case WM_SETFONT:
      st->font = (HFONT)wParam;
      Layout(h, st);
      if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return (LRESULT)st->font;
    case WM_GETDLGCODE:
      // Without this answer a dialog would use the arrow keys to move between controls.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      st->focused = msg == WM_SETFOCUS;
      InvalidateRect(h, nullptr, TRUE);
      NotifyTabs(h, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      int i = HitTest(h, st, pt, nullptr);
      if (i < 0) return 0;
      if (!(Style(h) & TCS_FOCUSNEVER) && GetFocus() != h) SetFocus(h);
      // Taking the focus notifies the parent through WM_SETFOCUS, and its handler may destroy the
      // control.
      if (!IsWindow(h)) return 0;
      UserSelect(h, st, i);
      if (IsWindow(h)) NotifyTabs(h, NM_CLICK);
      return 0;
    }
    case WM_RBUTTONUP:
      NotifyTabs(h, NM_RCLICK);
      return 0;
    case WM_HSCROLL:
      if ((HWND)lParam == st->arrows && LOWORD(wParam) == SB_THUMBPOSITION) {
        st->first = std::max(0, std::min((int)(short)HIWORD(wParam), st->maxFirst));
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case WM_KEYDOWN: {
      NMTCKEYDOWN nm{};
      nm.hdr = NMHDR{h, (UINT_PTR)GetDlgCtrlID(h), TCN_KEYDOWN};
      nm.wVKey = (WORD)wParam;
      nm.flags = (UINT)HIWORD(lParam);
      // The parent sees the key before the control acts on it.
      if (HWND parent = GetParent(h)) SendMessage(parent, WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm);
      if (!IsWindow(h)) return 0;
      int step = wParam == VK_LEFT ? -1 : wParam == VK_RIGHT ? 1 : 0;
      if (step != 0 && n > 0) {
        int from = st->sel >= 0 ? st->sel : 0;
        // At either end the clamped index is the current tab, which UserSelect ignores.
        UserSelect(h, st, std::max(0, std::min(n - 1, from + step)));
      } else if (wParam == VK_HOME && n > 0) {
        UserSelect(h, st, 0);
      } else if (wParam == VK_END && n > 0) {
        UserSelect(h, st, n - 1);
      }
      return 0;
    }
    case TCM_GETITEMCOUNT:
      return n;
    case TCM_INSERTITEM: {
      const TCITEM* item = (const TCITEM*)lParam;
      int at = (int)wParam;
      if (!item || at < 0) return -1;
      at = std::min(at, n);
      Tab t;
      SetItem(t, item);
      st->tabs.insert(st->tabs.begin() + at, t);
      // The selection follows its tab: with tab 2 selected, an insertion at 1 makes it 3. The
      // automatic first selection sends no notification.
      if (st->sel < 0) st->sel = 0;  // the first tab comes selected
      else if (st->sel >= at && n > 0) ++st->sel;
      if (st->focusItem >= at) ++st->focusItem;
      Relayout(h, st);
      return at;
    }
    case TCM_DELETEITEM: {
      int i = (int)wParam;
      if (i < 0 || i >= n) return FALSE;
      st->tabs.erase(st->tabs.begin() + i);
      // Deleting the selected tab leaves no selection, and the parent is not told. With tab 3
      // selected, deleting tab 1 makes it 2.
      if (st->sel == i) st->sel = -1;
      else if (st->sel > i) --st->sel;
      if (st->focusItem == i) st->focusItem = -1;
      else if (st->focusItem > i) --st->focusItem;
      Relayout(h, st);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      st->tabs.clear();
      st->sel = st->focusItem = -1;
      st->first = 0;
      Relayout(h, st);
      return TRUE;
    case TCM_GETITEM:
      return GetItem(st, (int)wParam, (TCITEM*)lParam);
    case TCM_SETITEM: {
      int i = (int)wParam;
      if (!lParam || i < 0 || i >= n) return FALSE;
      SetItem(st->tabs[i], (const TCITEM*)lParam);
      Relayout(h, st);
      return TRUE;
    }
    case TCM_GETITEMRECT: {
      int i = (int)wParam;
      if (i < 0 || i >= n) return FALSE;
      if (lParam) *(RECT*)lParam = ShownRect(st, i);
      return TRUE;
    }
    case TCM_GETCURSEL:
      return st->sel;
    case TCM_SETCURSEL: {
      int i = (int)wParam;
      if (i < 0 || i >= n) return -1;
      int old = st->sel;
      st->sel = st->focusItem = i;
      if (Style(h) & TCS_MULTILINE) Layout(h, st);
      EnsureVisible(h, st, i);
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case TCM_GETCURFOCUS:
      return st->focusItem >= 0 ? st->focusItem : st->sel;
    case TCM_SETCURFOCUS: {
      int i = (int)wParam;
      if (i < 0 || i >= n) return 0;
      // Buttons can have the focus without being selected; in the other styles the two move
      // together and the parent may refuse.
      if (Style(h) & TCS_BUTTONS) {
        st->focusItem = i;
        InvalidateRect(h, nullptr, TRUE);
      } else {
        UserSelect(h, st, i);
      }
      return 0;
    }
    case TCM_HITTEST: {
      TCHITTESTINFO* info = (TCHITTESTINFO*)lParam;
      return info ? HitTest(h, st, info->pt, &info->flags) : -1;
    }
    case TCM_ADJUSTRECT:
      if (lParam) AdjustRect(h, st, (BOOL)wParam, (RECT*)lParam);
      return 0;
    case TCM_SETITEMSIZE: {
      // Must be read before fixed changes and the layout runs, since it reports the size in use
      // until now.
      LRESULT old = MAKELONG(st->tabs.empty() ? st->fixed.cx : st->tabs[0].rc.right - st->tabs[0].rc.left,
                             st->rowHeight);
      st->fixed = SIZE{(LONG)(short)LOWORD(lParam), (LONG)(short)HIWORD(lParam)};
      Relayout(h, st);
      return old;
    }
    case TCM_SETPADDING:
      st->padding = SIZE{(LONG)(short)LOWORD(lParam), (LONG)(short)HIWORD(lParam)};
      Relayout(h, st);
      return 0;
    case TCM_SETMINTABWIDTH: {
      int old = st->minWidth;
      st->minWidth = (int)lParam;
      Relayout(h, st);
      return old;
    }
    case TCM_GETROWCOUNT:
      return st->rows;
    case TCM_SETIMAGELIST: {
      HIMAGELIST old = st->images;
      st->images = (HIMAGELIST)lParam;
      Relayout(h, st);
      return (LRESULT)old;
    }
    case TCM_GETIMAGELIST:
      return (LRESULT)st->images;
    case TCM_REMOVEIMAGE: {
      int i = (int)wParam;
      if (st->images) ImageList_Remove(st->images, i);
      for (Tab& t : st->tabs) {
        // Images behind the removed one move down in the list: after removing image 3, a tab with
        // 3 has none and a tab with 5 uses 4.
        if (t.image == i) t.image = -1;
        else if (t.image > i) --t.image;
      }
      Relayout(h, st);
      return 0;
    }
    case TCM_DESELECTALL:
      for (int i = 0; i < n; ++i)
        if (!wParam || i != st->sel) st->tabs[i].state &= ~TCIS_BUTTONPRESSED;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TCM_HIGHLIGHTITEM: {
      int i = (int)wParam;
      if (i < 0 || i >= n) return FALSE;
      if (LOWORD(lParam)) st->tabs[i].state |= TCIS_HIGHLIGHTED;
      else st->tabs[i].state &= ~TCIS_HIGHLIGHTED;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TCM_SETEXTENDEDSTYLE: {
      DWORD old = st->exStyle;
      // A mask of zero replaces all bits; otherwise bits outside the mask keep their value.
      DWORD mask = wParam ? (DWORD)wParam : 0xFFFFFFFF;
      st->exStyle = (st->exStyle & ~mask) | ((DWORD)lParam & mask);
      return old;
    }
    case TCM_GETEXTENDEDSTYLE:
      return st->exStyle;
    case TCM_SETITEMEXTRA:
      // Item data larger than the lParam field is not kept; only an empty control accepts it.
      return n == 0 && wParam <= sizeof(LPARAM);
    case TCM_GETTOOLTIPS:
      return (LRESULT)st->tips;
    case TCM_SETTOOLTIPS:
      st->tips = (HWND)wParam;
      return 0;
    default:
      break;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

}  // namespace

// CS_DBLCLKS makes the second press of a quick pair arrive as WM_LBUTTONDBLCLK, which TabProc
// treats like a first press.
void RegisterTabControlClass() { RegisterControlClass(WC_TABCONTROL, TabProc, CS_DBLCLKS, IDC_ARROW); }

}  // namespace platform
