// The "ListBox" class: strings or owner data, sorted or in order, single, multiple or extended
// selection, owner-drawn rows of fixed or variable height. The user's selection changes tell the
// owner LBN_SELCHANGE (with LBS_NOTIFY); the program's do not. A combo box's list reports to the
// combo box instead of its parent.
#include <algorithm>
#include <string>
#include <vector>

#include "win32/controls/ControlSupport.h"

namespace platform {

// Set on a list that belongs to a combo box and holds the combo's window. Its presence alone
// changes where notices go and whether LBS_NOTIFY is needed.
const char kListOwnerProp[] = "QvListOwner";
const char kFocusGoingToProp[] = "QvFocusGoingTo";

namespace {

// In a list with strings, text is the content and data is an extra value for the owner; in one
// without, data is the content and text stays empty. The selected flag counts only in lists with
// multiple or extended selection, which is why IsSelected must be asked and not the flag.
struct ListBoxItem {
  std::string text;
  DWORD_PTR data = 0;
  bool selected = false;
  // Used only with LBS_OWNERDRAWVARIABLE; zero falls back to the list's common row height.
  int height = 0;
};

// Rows have no stored positions: ItemRect and ItemAt work them out from top and the row heights
// each time. A change to top or to a height therefore needs only a repaint.
struct ListBoxState {
  std::vector<ListBoxItem> items;
  int cur = -1;     // single-selection choice
  // The row that shows the focus, and the place keyboard moves start from in a multiple-selection
  // list.
  int caret = 0;
  // The fixed end of a range extended with Shift; -1 when there is none yet.
  int anchor = -1;
  int top = 0;
  // Zero means not measured yet; HeightOf fills it in on first use.
  int itemHeight = 0;
  int horizontalExtent = 0;
  HFONT font = nullptr;
  // What the vertical bar was last set to: count, top item, rows shown.
  int barCount = -1, barTop = -1, barPage = -1;
  bool bar = false;  // made with WS_VSCROLL (the style goes while the bar is hidden)
};

bool OwnerDraw(HWND h) { return (Style(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// A list the control draws itself holds strings whether or not LBS_HASSTRINGS is set; the style
// matters only for owner-drawn ones.
bool HasStrings(HWND h) { return !OwnerDraw(h) || (Style(h) & LBS_HASSTRINGS); }
bool Multi(HWND h) { return (Style(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

HWND OwnerOf(HWND h) {
  HWND combo = (HWND)GetProp(h, kListOwnerProp);
  return combo ? combo : GetParent(h);
}

// A combo box's list counts as a drop-down only when it is a popup window. One that is a child of
// another window keeps the ordinary mouse, focus and notice handling.
bool IsDropList(HWND h) { return GetProp(h, kListOwnerProp) && (GetWindowLong(h, GWL_STYLE) & WS_POPUP); }

// An open drop-down list holds the mouse: a press outside it closes it, one on its scroll bar
// scrolls it (the bar's own tracking takes the mouse for a while). True when the press was not
// on the list's items.
const char kListScrollingProp[] = "QvDropListScrolling";
bool DropListPressOutside(HWND h, LPARAM lParam) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  RECT client;
  GetClientRect(h, &client);
  // A press on the client area is left for the caller to treat as an ordinary click on a row.
  if (PtInRect(&client, pt)) return false;
  POINT screen = pt;
  ClientToScreen(h, &screen);
  RECT frame;
  GetWindowRect(h, &frame);
  if (!PtInRect(&frame, screen)) {
    SendMessage(OwnerOf(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), kListDismissed), (LPARAM)h);
    return true;
  }
  // Tracking the scroll bar takes the capture from the list. This mark tells the WM_CAPTURECHANGED
  // handler that the list itself caused that; without it the list would be dismissed at the first
  // touch of its bar.
  SetProp(h, kListScrollingProp, (HANDLE)1);
  const LPARAM at = MAKELPARAM(screen.x, screen.y);
  // With the mouse captured, presses arrive as client messages even over the bar. The press is
  // therefore hit-tested and sent on as the non-client one it would have been, with screen
  // coordinates.
  SendMessage(h, WM_NCLBUTTONDOWN, (WPARAM)SendMessage(h, WM_NCHITTEST, 0, at), at);
  RemoveProp(h, kListScrollingProp);
  // The capture is taken again after scrolling, or the next press outside would not reach the
  // list. A list hidden meanwhile must not hold the mouse.
  if (IsWindowVisible(h)) SetCapture(h);
  return true;
}

void NotifyListBox(HWND h, UINT code) {
  // A combo box needs its list's notices in any case, so LBS_NOTIFY is asked for only when the
  // list stands alone.
  if (!(Style(h) & LBS_NOTIFY) && !GetProp(h, kListOwnerProp)) return;
  if (code == LBN_SELCHANGE && IsDropList(h)) return;  // an open drop-down list only highlights
  HWND owner = OwnerOf(h);
  if (owner) SendMessage(owner, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), (LPARAM)h);
}

int DefaultHeight(HWND h, ListBoxState* st) {
  TEXTMETRIC tm = ControlTextMetrics(h, st->font);
  return tm.tmHeight > 0 ? tm.tmHeight : 16;
}

int HeightOf(HWND h, ListBoxState* st, int i) {
  // An empty variable-height list measures its rows by the default height.
  if ((Style(h) & LBS_OWNERDRAWVARIABLE) && i >= 0 && i < (int)st->items.size() && st->items[(size_t)i].height > 0)
    return st->items[(size_t)i].height;
  // Measured once and kept. WM_SETFONT sets it back to zero in lists that are not owner-drawn, so
  // that the new font is measured here.
  if (st->itemHeight == 0) st->itemHeight = DefaultHeight(h, st);
  return st->itemHeight;
}

// Gives a rectangle for rows out of view too. With top 2 and rows 16 high, row 4 spans 32 to 48
// and row 1 spans -16 to 0.
RECT ItemRect(HWND h, ListBoxState* st, int i) {
  RECT rc;
  GetClientRect(h, &rc);
  int y = 0;
  if (i >= st->top) {
    for (int k = st->top; k < i; ++k) y += HeightOf(h, st, k);
  } else {
    for (int k = i; k < st->top; ++k) y -= HeightOf(h, st, k);
  }
  return RECT{0, y, rc.right, y + HeightOf(h, st, i)};
}

// Walks down from the top row, so the cost grows with the rows passed, not with those scrolled
// off. A y above the client or below the last row gives -1.
int ItemAt(HWND h, ListBoxState* st, int y) {
  int pos = 0;
  for (int i = st->top; i < (int)st->items.size(); ++i) {
    int ih = HeightOf(h, st, i);
    if (y >= pos && y < pos + ih) return i;
    pos += ih;
  }
  return -1;
}

// Negative when a sorts before b. Without strings only the owner knows the order, so it is asked
// with WM_COMPAREITEM; an index of -1 stands for an item not in the list yet.
int Compare(HWND h, const ListBoxItem& a, const ListBoxItem& b, int ia, int ib) {
  if (HasStrings(h)) return lstrcmpi(a.text.c_str(), b.text.c_str());
  COMPAREITEMSTRUCT cis{};
  cis.CtlType = ODT_LISTBOX;
  cis.CtlID = (UINT)GetDlgCtrlID(h);
  cis.hwndItem = h;
  cis.itemID1 = (UINT)ia;
  cis.itemData1 = a.data;
  cis.itemID2 = (UINT)ib;
  cis.itemData2 = b.data;
  return (int)SendMessage(OwnerOf(h), WM_COMPAREITEM, cis.CtlID, (LPARAM)&cis);
}

int Insert(HWND h, ListBoxState* st, int index, LPARAM lParam, bool sorted) {
  ListBoxItem item;
  if (HasStrings(h)) item.text = lParam ? (const char*)lParam : "";
  else item.data = (DWORD_PTR)lParam;
  int n = (int)st->items.size();
  // The new item goes before the first one that sorts after it, so equal items keep the order they
  // were added in: a second "pear" lands behind the first. This relies on the items present being
  // in order already.
  if (sorted) {
    index = n;
    for (int i = 0; i < n; ++i)
      if (Compare(h, item, st->items[(size_t)i], -1, i) < 0) {
        index = i;
        break;
      }
  } else if (index < 0 || index > n) {
    // Only -1 means the end of the list; other indexes out of range are refused and nothing
    // changes.
    if (index != -1) return LB_ERR;
    index = n;
  }
  if (Style(h) & LBS_OWNERDRAWVARIABLE) {
    // Each row of a variable-height list is measured as it is added. The owner is asked before the
    // item is in the list, and the default height stands if it leaves the field alone.
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_LISTBOX;
    mis.CtlID = (UINT)GetDlgCtrlID(h);
    mis.itemID = (UINT)index;
    mis.itemHeight = (UINT)DefaultHeight(h, st);
    mis.itemData = item.data;
    SendMessage(OwnerOf(h), WM_MEASUREITEM, mis.CtlID, (LPARAM)&mis);
    item.height = (int)mis.itemHeight;
  }
  st->items.insert(st->items.begin() + index, item);
  // Keeps the choice on the same item when one goes in at or before it: choice 2 becomes 3 after
  // an insert at 2. With no choice, -1 is below any index and stays.
  if (st->cur >= index) st->cur++;
  InvalidateRect(h, nullptr, TRUE);
  return index;
}

void DeleteNotice(HWND h, ListBoxState* st, int i) {
  // The owner hears of a removal when the list is owner-drawn or the item carries data it may need
  // to release. The notice reads the item, so callers send it before erasing.
  if (!OwnerDraw(h) && st->items[(size_t)i].data == 0) return;
  DELETEITEMSTRUCT dis{};
  dis.CtlType = ODT_LISTBOX;
  dis.CtlID = (UINT)GetDlgCtrlID(h);
  dis.itemID = (UINT)i;
  dis.hwndItem = h;
  dis.itemData = st->items[(size_t)i].data;
  SendMessage(OwnerOf(h), WM_DELETEITEM, dis.CtlID, (LPARAM)&dis);
}

void EnsureVisible(HWND h, ListBoxState* st, int i) {
  if (i < 0) return;
  RECT rc;
  GetClientRect(h, &rc);
  // A row above the view becomes the top row. For one below, top moves down just until the row's
  // bottom fits: with rows of 16 in a client of 48 and top 0, row 4 brings top to 2. The loop
  // stops at the row itself, so one taller than the client is shown from its start.
  if (i < st->top) st->top = i;
  while (st->top < i && ItemRect(h, st, i).bottom > rc.bottom) st->top++;
}

// Whole rows the client shows (at least one).
int PageRows(HWND h, ListBoxState* st) {
  RECT rc;
  GetClientRect(h, &rc);
  int rows = 0, used = 0;
  for (int k = st->top; k < (int)st->items.size() && used + HeightOf(h, st, k) <= rc.bottom; ++k) {
    used += HeightOf(h, st, k);
    ++rows;
  }
  // An empty list has no rows to add up, so the client height is divided by the default row
  // height.
  if (rows == 0 && st->items.empty()) rows = rc.bottom / std::max(1, HeightOf(h, st, 0));
  // At least one row, so that paging moves even when no whole row fits.
  return std::max(1, rows);
}

// The vertical bar follows the list: shown while the items pass the client (greyed instead with
// LBS_DISABLENOSCROLL), its thumb on the top item. Set only when something it shows changed.
void SyncScroll(HWND h, ListBoxState* st) {
  // Tests the remembered flag because the window's style loses WS_VSCROLL while the bar is hidden,
  // and the bar could then never come back.
  if (!st->bar) return;
  const int n = (int)st->items.size(), page = PageRows(h, st);
  if (n == st->barCount && st->top == st->barTop && page == st->barPage) return;
  // Stored before SetScrollInfo is called. Showing or hiding the bar can resize the client and
  // bring a nested WM_SIZE, which ends in this function again; the new values are then found in
  // place and it stops.
  st->barCount = n, st->barTop = st->top, st->barPage = page;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((Style(h) & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
  // With 10 items and a page of 4, the range 0 to 9 lets the thumb reach 9 - 4 + 1 = 6, the same
  // last top row that ScrollTo allows.
  si.nMax = n - 1;
  si.nPage = (UINT)page;
  si.nPos = st->top;
  SetScrollInfo(h, SB_VERT, &si, TRUE);
}

void ScrollTo(HWND h, ListBoxState* st, int top) {
  // The lower limit is applied last, so a list shorter than its page stays at 0: 3 items and a
  // page of 5 give -2, then 0.
  top = std::max(0, std::min(top, (int)st->items.size() - PageRows(h, st)));
  if (top == st->top) return;
  st->top = top;
  InvalidateRect(h, nullptr, TRUE);
}

// A list without LBS_NOINTEGRALHEIGHT shows whole rows only: its height is cut to a multiple of
// the row height, as the system sizes it.
void KeepIntegralHeight(HWND h, ListBoxState* st, int clientHeight) {
  // Rows of varying height have no common multiple to cut to.
  if ((Style(h) & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE)) || IsDropList(h)) return;
  const int row = HeightOf(h, st, 0);
  // A client no higher than one row is left alone, so the list is not cut to nothing.
  if (row <= 0 || clientHeight <= row || clientHeight % row == 0) return;
  RECT wr;
  GetWindowRect(h, &wr);
  // Takes off only the part row: a client of 100 with rows of 16 loses 4 and becomes 96. The
  // resize sends WM_SIZE again, which then finds no remainder and ends the matter.
  SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top - clientHeight % row,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A choice made by the user: selection, caret and the owner's notice.
void UserSelect(HWND h, ListBoxState* st, int i, bool toggle, bool extend) {
  // ItemAt's -1 for a click below the rows ends here, so mouse callers need not test it.
  if (i < 0 || i >= (int)st->items.size() || (Style(h) & LBS_NOSEL)) return;
  bool changed = false;
  if (!Multi(h)) {
    changed = st->cur != i;
    st->cur = i;
  } else if ((Style(h) & LBS_MULTIPLESEL) || toggle) {
    // Each pick flips one row and leaves the others as they are. The row also becomes the anchor
    // for a later range.
    st->items[(size_t)i].selected = !st->items[(size_t)i].selected;
    st->anchor = i;
    changed = true;
  } else {
    // The selection becomes exactly the rows from the anchor to i. The anchor stays put while
    // extending: from anchor 2, Shift with row 5 selects 2 to 5, and Shift with row 0 then selects
    // 0 to 2. With no anchor, the row alone is selected.
    int a = extend && st->anchor >= 0 ? st->anchor : i;
    for (int k = 0; k < (int)st->items.size(); ++k) {
      bool want = k >= std::min(a, i) && k <= std::max(a, i);
      // Gathers over all rows whether any flag differs, so picking the same selection again sends
      // no notice.
      changed |= st->items[(size_t)k].selected != want;
      st->items[(size_t)k].selected = want;
    }
    if (!extend) st->anchor = i;
  }
  st->caret = i;
  EnsureVisible(h, st, i);
  InvalidateRect(h, nullptr, TRUE);
  // Sent last, so an owner that asks for the selection while handling the notice gets the new one.
  if (changed) NotifyListBox(h, LBN_SELCHANGE);
}

bool IsSelected(HWND h, ListBoxState* st, int i) { return Multi(h) ? st->items[(size_t)i].selected : st->cur == i; }

void PaintListBox(HWND h, HDC dc) {
  ListBoxState* st = ControlState<ListBoxState>(h);
  RECT rc;
  GetClientRect(h, &rc);
  // The brush is asked for first, since handling WM_CTLCOLORLISTBOX may also set the text colours
  // in the dc that the rows are drawn with.
  HBRUSH br = ControlBrush(h, dc, WM_CTLCOLORLISTBOX);
  FillRect(dc, &rc, br);
  HGDIOBJ old = SelectObject(dc, ControlFont(st->font));
  bool focus = GetFocus() == h;
  for (int i = st->top; i < (int)st->items.size(); ++i) {
    RECT r = ItemRect(h, st, i);
    // Rows below the client are not drawn, so a long list costs no more to paint than the part in
    // view.
    if (r.top >= rc.bottom) break;
    bool sel = IsSelected(h, st, i);
    if (OwnerDraw(h)) {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_LISTBOX;
      dis.CtlID = (UINT)GetDlgCtrlID(h);
      dis.itemID = (UINT)i;
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = (sel ? ODS_SELECTED : 0) | (focus && i == st->caret ? ODS_FOCUS : 0);
      dis.hwndItem = h;
      dis.hDC = dc;
      dis.rcItem = r;
      dis.itemData = st->items[(size_t)i].data;
      // The owner draws the whole row, selection and focus included, going by itemState; the
      // drawing below is skipped.
      SendMessage(OwnerOf(h), WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
      continue;
    }
    COLORREF oldText = 0, oldBk = 0;
    if (sel) {
      FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
      oldText = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      oldBk = SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    }
    SetBkMode(dc, TRANSPARENT);
    RECT tr = r;
    tr.left += 2;
    const std::string& t = st->items[(size_t)i].text;
    DrawText(dc, t.c_str(), (int)t.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS);
    if (sel) {
      // Puts the list's own colours back, or the rows after a selected one would be drawn in the
      // highlight colours.
      SetTextColor(dc, oldText);
      SetBkColor(dc, oldBk);
    }
    if (focus && i == st->caret) DrawFocusRect(dc, &r);
  }
  SelectObject(dc, old);
}

int Find(HWND h, ListBoxState* st, int after, const char* s, bool exact) {
  int n = (int)st->items.size();
  if (n == 0 || s == nullptr) return LB_ERR;
  size_t len = strlen(s);
  // An after of -1, or one out of range, starts at the first item. With 5 items and after 3, the
  // order is 4, 0, 1, 2, 3, so the starting item itself is tried last.
  int start = (after < -1 || after >= n) ? 0 : after + 1;
  // The search runs to the end and wraps round to the item it started after.
  for (int k = 0; k < n; ++k) {
    int i = (start + k) % n;
    const ListBoxItem& it = st->items[(size_t)i];
    if (!HasStrings(h)) {
      if (it.data == (DWORD_PTR)s) return i;
      continue;
    }
    // Neither way minds upper or lower case; the prefix search compares only the first len
    // characters.
    if (exact ? lstrcmpi(it.text.c_str(), s) == 0 : _strnicmp(it.text.c_str(), s, len) == 0) return i;
  }
  return LB_ERR;
}

LRESULT ListMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);

LRESULT CALLBACK ListBoxProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The bar is brought in line after each message, so handlers change items, top or heights
  // without touching it.
  const LRESULT result = ListMessage(h, msg, wParam, lParam);
  // The state is looked up again here, not carried over, because handling the message may have
  // ended with the window destroyed.
  if (msg != WM_NCDESTROY && msg != WM_PAINT)
    if (ListBoxState* st = ControlState<ListBoxState>(h)) SyncScroll(h, st);
  return result;
}

LRESULT ListMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    AttachControlState<ListBoxState>(h);
    // The style is read at creation, before the bar is first hidden.
    if (ListBoxState* made = ControlState<ListBoxState>(h)) made->bar = (Style(h) & WS_VSCROLL) != 0;
  }
  ListBoxState* st = ControlState<ListBoxState>(h);
  if (st == nullptr) return DefWindowProc(h, msg, wParam, lParam);
  // Counted before the message is handled. A case that adds or removes items must ask items.size()
  // again, as LB_DELETESTRING does for its result.
  int n = (int)st->items.size();
  // The cast to int turns an index passed as -1 back into a negative number, which is then
  // refused.
  auto valid = [&](WPARAM i) { return (int)i >= 0 && (int)i < n; };
  switch (msg) {
    case WM_CREATE:
      // Fixed-height rows are measured once for the whole list, starting from the font's height in
      // case the owner does not answer.
      if (Style(h) & LBS_OWNERDRAWFIXED) {
        MEASUREITEMSTRUCT mis{};
        mis.CtlType = ODT_LISTBOX;
        mis.CtlID = (UINT)GetDlgCtrlID(h);
        mis.itemHeight = (UINT)DefaultHeight(h, st);
        SendMessage(OwnerOf(h), WM_MEASUREITEM, mis.CtlID, (LPARAM)&mis);
        st->itemHeight = (int)mis.itemHeight;
      }
      return 0;
    case WM_NCDESTROY:
      // The notices need both the items and the owner property, so they go out before either is
      // dropped.
      for (int i = 0; i < n; ++i) DeleteNotice(h, st, i);
      FreeControlState<ListBoxState>(h);
      RemoveProp(h, kListOwnerProp);
      return DefWindowProc(h, msg, wParam, lParam);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      PaintListBox(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      KeepIntegralHeight(h, st, HIWORD(lParam));
      break;
    case WM_VSCROLL: {
      const int page = PageRows(h, st);
      switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollTo(h, st, st->top - 1); break;
        case SB_LINEDOWN: ScrollTo(h, st, st->top + 1); break;
        case SB_PAGEUP: ScrollTo(h, st, st->top - page); break;
        case SB_PAGEDOWN: ScrollTo(h, st, st->top + page); break;
        case SB_TOP: ScrollTo(h, st, 0); break;
        // One past the last item is fine here: ScrollTo brings it back to the last full page.
        case SB_BOTTOM: ScrollTo(h, st, n); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollTo(h, st, HIWORD(wParam)); break;
        default: break;
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      // Three rows for each full notch: a delta of 120 moves three rows up, -240 six rows down.
      ScrollTo(h, st, st->top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
      return 0;
    case WM_SETFONT:
      st->font = (HFONT)wParam;
      // An owner-drawn list keeps the height its owner gave; others are measured anew with the new
      // font.
      if (!OwnerDraw(h)) st->itemHeight = 0;
      if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return (LRESULT)st->font;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(h, nullptr, TRUE);
      NotifyListBox(h, msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
      return 0;
    case WM_MOUSEACTIVATE:
      // A combo box's open list is picked from without taking the activation or the focus.
      if (IsDropList(h)) return MA_NOACTIVATE;
      break;
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDOWN: {
      // Either button pressed outside closes an open drop-down, which is why the right button
      // shares this case.
      if (IsDropList(h) && GetCapture() == h && DropListPressOutside(h, lParam)) return 0;
      if (msg == WM_RBUTTONDOWN) break;
      // A drop-down leaves the focus where it is.
      if (GetFocus() != h && !IsDropList(h)) SetFocus(h);
      int i = ItemAt(h, st, GET_Y_LPARAM(lParam));
      UserSelect(h, st, i, (wParam & MK_CONTROL) != 0, (wParam & MK_SHIFT) != 0);
      return 0;
    }
    case WM_LBUTTONUP: {
      // Held by the mouse, the list also hears the button let go over its field: no choice.
      RECT rc;
      GetClientRect(h, &rc);
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (IsDropList(h) && PtInRect(&rc, pt))
        SendMessage(OwnerOf(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), kListPicked), (LPARAM)h);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window took the mouse: the open list goes, as a click elsewhere closes it.
      if (IsDropList(h) && IsWindowVisible(h) && (HWND)lParam != h && !GetProp(h, kListScrollingProp))
        SendMessage(OwnerOf(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), kListDismissed), (LPARAM)h);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (ItemAt(h, st, GET_Y_LPARAM(lParam)) >= 0) NotifyListBox(h, LBN_DBLCLK);
      return 0;
    case WM_KEYDOWN: {
      // A single-selection list moves from its choice. With none, -1, Down goes to row 0, and Up
      // goes to -2, which is brought back to 0 below.
      int from = Multi(h) ? st->caret : st->cur;
      RECT rc;
      GetClientRect(h, &rc);
      int page = std::max(1, (int)(rc.bottom / std::max(1, HeightOf(h, st, 0))));
      int to = from;
      switch (wParam) {
        case VK_UP: to = from - 1; break;
        case VK_DOWN: to = from + 1; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = n - 1; break;
        case VK_PRIOR: to = from - page; break;
        case VK_NEXT: to = from + page; break;
        default: return 0;
      }
      if (n == 0) return 0;
      // Keeps moves inside the list: from row 8 of 10, a page of 5 gives 13, which becomes 9.
      to = std::max(0, std::min(to, n - 1));
      UserSelect(h, st, to, false, GetKeyState(VK_SHIFT) < 0);
      return 0;
    }
    case WM_CHAR: {
      // A typed letter picks the next item that starts with it.
      if (wParam < 0x20 || !HasStrings(h)) return 0;
      char prefix[2] = {(char)wParam, 0};
      // The search starts after the current item, so typing the same letter again steps through
      // its matches and comes round to the first.
      int i = Find(h, st, Multi(h) ? st->caret : st->cur, prefix, false);
      if (i >= 0) UserSelect(h, st, i, false, false);
      return 0;
    }
    case LB_ADDSTRING:
      return Insert(h, st, -1, lParam, (Style(h) & LBS_SORT) != 0);
    case LB_INSERTSTRING:
      // Puts the item where the caller says, even in a list with LBS_SORT.
      return Insert(h, st, (int)wParam, lParam, false);
    case LB_DELETESTRING:
      if (!valid(wParam)) return LB_ERR;
      DeleteNotice(h, st, (int)wParam);
      st->items.erase(st->items.begin() + (int)wParam);
      // Deleting the chosen item leaves no choice; deleting one before it moves the index down
      // with the item, so choice 5 becomes 4 when row 2 goes.
      if (st->cur == (int)wParam) st->cur = -1;
      else if (st->cur > (int)wParam) st->cur--;
      InvalidateRect(h, nullptr, TRUE);
      return (LRESULT)st->items.size();
    case LB_RESETCONTENT:
      // Every item's notice goes out while the items still exist; only then are they cleared and
      // the indexes set back.
      for (int i = 0; i < n; ++i) DeleteNotice(h, st, i);
      st->items.clear();
      st->cur = -1;
      st->caret = st->top = 0;
      st->anchor = -1;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case LB_GETCOUNT:
      return n;
    case LB_GETTEXT:
      if (!valid(wParam)) return LB_ERR;
      if (!HasStrings(h)) {
        *(DWORD_PTR*)lParam = st->items[wParam].data;
        return sizeof(DWORD_PTR);
      }
      // Copies the terminating null as well, though the length returned leaves it out. The
      // caller's buffer must hold the LB_GETTEXTLEN result plus one.
      memcpy((char*)lParam, st->items[wParam].text.c_str(), st->items[wParam].text.size() + 1);
      return (LRESULT)st->items[wParam].text.size();
    case LB_GETTEXTLEN:
      if (!valid(wParam)) return LB_ERR;
      return HasStrings(h) ? (LRESULT)st->items[wParam].text.size() : (LRESULT)sizeof(DWORD_PTR);
    case LB_GETCURSEL:
      return Multi(h) ? (n ? st->caret : LB_ERR) : st->cur;
    case LB_SETCURSEL:
      if (Multi(h)) return LB_ERR;
      // An index out of range, -1 included, clears the choice and returns LB_ERR. No notice is
      // sent, since the program made the change.
      st->cur = valid(wParam) ? (int)wParam : -1;
      if (st->cur >= 0) {
        st->caret = st->cur;
        EnsureVisible(h, st, st->cur);
      }
      InvalidateRect(h, nullptr, TRUE);
      return st->cur >= 0 ? st->cur : LB_ERR;
    case LB_SETSEL:
      if (!Multi(h)) return LB_ERR;
      // An index of -1 sets or clears all rows at once.
      if ((int)lParam == -1) {
        for (ListBoxItem& it : st->items) it.selected = wParam != 0;
      } else if (valid(lParam)) {
        st->items[(size_t)lParam].selected = wParam != 0;
      } else {
        return LB_ERR;
      }
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case LB_GETSEL:
      if (!valid(wParam)) return LB_ERR;
      return IsSelected(h, st, (int)wParam) ? 1 : 0;
    case LB_GETSELCOUNT: {
      if (!Multi(h)) return LB_ERR;
      return std::count_if(st->items.begin(), st->items.end(), [](const ListBoxItem& it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
      if (!Multi(h)) return LB_ERR;
      int k = 0;
      // Stops when the caller's array of wParam entries is full, even if more rows are selected.
      for (int i = 0; i < n && k < (int)wParam; ++i)
        if (st->items[(size_t)i].selected) ((int*)lParam)[k++] = i;
      return k;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (!Multi(h)) return LB_ERR;
      // LB_SELITEMRANGE packs both ends in lParam and the state in wParam. The EX form has one end
      // in each, and their order gives the state: 2 and 5 select rows 2 to 5, while 5 and 2 clear
      // the same rows.
      int a = msg == LB_SELITEMRANGE ? LOWORD(lParam) : (int)wParam;
      int b = msg == LB_SELITEMRANGE ? HIWORD(lParam) : (int)lParam;
      bool on = msg == LB_SELITEMRANGE ? wParam != 0 : a <= b;
      // The ends are cut to the list, so a range reaching past it touches only rows that exist,
      // and an empty list touches none.
      for (int i = std::max(0, std::min(a, b)); i <= std::min(n - 1, std::max(a, b)); ++i)
        st->items[(size_t)i].selected = on;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case LB_GETITEMDATA:
      return valid(wParam) ? (LRESULT)st->items[wParam].data : LB_ERR;
    case LB_SETITEMDATA:
      if (!valid(wParam)) return LB_ERR;
      st->items[wParam].data = (DWORD_PTR)lParam;
      return 0;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return Find(h, st, (int)wParam, (const char*)lParam, msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
      int i = Find(h, st, (int)wParam, (const char*)lParam, false);
      if (i < 0) return LB_ERR;
      if (Multi(h)) {
        st->items[(size_t)i].selected = true;
        st->caret = i;
      } else {
        st->cur = i;
      }
      EnsureVisible(h, st, i);
      InvalidateRect(h, nullptr, TRUE);
      return i;
    }
    case LB_GETTOPINDEX:
      return st->top;
    case LB_SETTOPINDEX:
      // An empty list accepts 0, its only possible top row.
      if (!valid(wParam) && !(n == 0 && wParam == 0)) return LB_ERR;
      st->top = (int)wParam;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case LB_GETITEMHEIGHT:
      return n == 0 && (Style(h) & LBS_OWNERDRAWVARIABLE) ? st->itemHeight : HeightOf(h, st, valid(wParam) ? (int)wParam : 0);
    case LB_SETITEMHEIGHT:
      // With variable heights only the given row changes; otherwise the height is set for the
      // whole list and wParam is not looked at.
      if (Style(h) & LBS_OWNERDRAWVARIABLE) {
        if (!valid(wParam)) return LB_ERR;
        st->items[wParam].height = LOWORD(lParam);
      } else {
        st->itemHeight = LOWORD(lParam);
      }
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case LB_GETITEMRECT:
      if (!valid(wParam)) return LB_ERR;
      *(RECT*)lParam = ItemRect(h, st, (int)wParam);
      return 0;
    case LB_ITEMFROMPOINT: {
      int i = ItemAt(h, st, GET_Y_LPARAM(lParam));
      RECT rc;
      GetClientRect(h, &rc);
      POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      bool outside = i < 0 || !PtInRect(&rc, pt);
      // A point on no row answers with the last item, and the high word of 1 tells that it was
      // outside: below 5 rows the result is 4 with 1.
      if (i < 0) i = std::max(0, n - 1);
      return MAKELONG(i, outside ? 1 : 0);
    }
    case LB_SETCARETINDEX:
      if (!valid(wParam)) return LB_ERR;
      st->caret = (int)wParam;
      // A zero low word asks for the caret row to be scrolled into view.
      if (!LOWORD(lParam)) EnsureVisible(h, st, st->caret);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case LB_GETCARETINDEX:
      return Multi(h) ? st->caret : st->cur;
    case LB_SETANCHORINDEX:
      st->anchor = (int)wParam;
      return 0;
    case LB_GETANCHORINDEX:
      return st->anchor;
    case LB_SETHORIZONTALEXTENT:
      st->horizontalExtent = (int)wParam;
      return 0;
    case LB_GETHORIZONTALEXTENT:
      return st->horizontalExtent;
    case LB_SETTABSTOPS:
    case LB_SETCOLUMNWIDTH:
    case LB_INITSTORAGE:
      return TRUE;
    default:
      break;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

}  // namespace

void RegisterListBoxClass() {
  // WM_LBUTTONDBLCLK, and so LBN_DBLCLK, comes only to a class with CS_DBLCLKS.
  RegisterControlClass(WC_LISTBOX, ListBoxProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW);
}

}  // namespace platform
