// The header control: a row of column headings in the classic raised look. A press on a heading
// reports HDN_ITEMCLICK when it lets go over the same heading; a press on a divider drags the width
// of the column to its left (HDN_BEGINTRACK, which the parent may refuse, HDN_TRACK and live
// HDN_ITEMCHANGING/HDN_ITEMCHANGED while moving, HDN_ENDTRACK when it lets go).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "win32/controls/ControlSupport.h"

namespace platform {
namespace {

// One column as the parent describes it. A fresh item is left-aligned text with no image, since
// image -1 fails the image >= 0 test when drawing.
struct HeaderItem {
  std::string text;
  int cxy = 0;
  int fmt = HDF_LEFT | HDF_STRING;
  LPARAM param = 0;
  int image = -1;
  HBITMAP bitmap = nullptr;
};

// Per-window state. order always holds each index of items exactly once, so inserting, deleting
// and reordering must update both together. Indices name columns in messages and notifications,
// while order only decides where they appear. tracking and pressed are -1 when idle.
struct HeaderState {
  std::vector<HeaderItem> items;
  std::vector<int> order;  // display position -> index
  HFONT font = nullptr;
  HIMAGELIST images = nullptr;
  int pressed = -1;    // heading held down by the mouse
  // True while the pointer is still over the pressed heading; it decides both the sunken look and
  // whether the release counts as a click.
  bool pressedIn = false;
  int tracking = -1;   // column whose divider is dragged
  // Keeps the divider from jumping to the pointer when a press lands a few pixels beside it.
  int trackOffset = 0; // pointer x minus the divider at the press
};

// Reach of a divider in pixels to each side of a column's right edge: with the edge at 100, x from
// 96 to 103 hits it.
const int kDividerSlop = 4;


// Left edge of every index, laid out by display order.
std::vector<int> Lefts(HeaderState* st) {
  std::vector<int> left(st->items.size(), 0);
  int x = 0;
  // The result is indexed by item, not by position. With order {1, 0} and widths 50 and 80, item 1
  // starts at 0 and item 0 at 80.
  for (int idx : st->order) {
    left[idx] = x;
    x += std::max(0, st->items[idx].cxy);
  }
  return left;
}

// Client rectangle of heading i, spanning the full height of the control. The caller must pass a
// valid index.
RECT ItemRect(HWND h, HeaderState* st, int i) {
  RECT client{};
  GetClientRect(h, &client);
  int left = Lefts(st)[i];
  return RECT{left, 0, left + std::max(0, st->items[i].cxy), client.bottom};
}

// Sends WM_NOTIFY to the parent synchronously and returns its answer, or 0 without a parent, which
// callers read as consent. The parent's handler can change items or destroy the window, so callers
// check IsWindow before touching the state again.
LRESULT Notify(HWND h, UINT code, int item, HDITEM* pitem, int button = 0) {
  NMHEADER nm{};
  nm.hdr = NMHDR{h, (UINT_PTR)GetDlgCtrlID(h), code};
  nm.iItem = item;
  nm.iButton = button;
  nm.pitem = pitem;
  HWND parent = GetParent(h);
  return parent ? SendMessage(parent, WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm) : 0;
}

// Returns the item index under pt, or -1 with HHT_NOWHERE above, below or beside the headings. A
// divider hit returns the column to its left, the one a drag resizes.
int HitTest(HWND h, HeaderState* st, POINT pt, UINT* flags) {
  RECT client;
  GetClientRect(h, &client);
  *flags = HHT_NOWHERE;
  if (pt.y < 0 || pt.y >= client.bottom) return -1;
  std::vector<int> left = Lefts(st);
  // Dividers win over headings, the rightmost first so that a zero-width column can be pulled open.
  for (auto it = st->order.rbegin(); it != st->order.rend(); ++it) {
    int right = left[*it] + std::max(0, st->items[*it].cxy);
    if (pt.x >= right - kDividerSlop && pt.x < right + kDividerSlop) {
      *flags = HHT_ONDIVIDER;
      return *it;
    }
  }
  for (int idx : st->order) {
    RECT r = ItemRect(h, st, idx);
    if (pt.x >= r.left && pt.x < r.right) {
      *flags = HHT_ONHEADER;
      return idx;
    }
  }
  return -1;
}

// Copies out only the fields the caller's mask asks for. HDI_ORDER is answered in HDM_GETITEM,
// because the position lives in the state and not in the item.
void FillItem(const HeaderItem& it, HDITEM* out) {
  if (out->mask & HDI_WIDTH) out->cxy = it.cxy;
  if (out->mask & HDI_FORMAT) out->fmt = it.fmt;
  if (out->mask & HDI_LPARAM) out->lParam = it.param;
  if (out->mask & HDI_IMAGE) out->iImage = it.image;
  if (out->mask & HDI_BITMAP) out->hbm = it.bitmap;
  if (out->mask & HDI_TEXT) CopyTextOut(it.text, out->pszText, out->cchTextMax);
}

// Takes over only the masked fields, so the others keep their values. Negative widths become 0,
// and text is copied into the item's own string.
void ApplyItem(HeaderItem& it, const HDITEM* in) {
  if (in->mask & HDI_WIDTH) it.cxy = std::max(0, in->cxy);
  if (in->mask & HDI_FORMAT) it.fmt = in->fmt;
  if (in->mask & HDI_LPARAM) it.param = in->lParam;
  if (in->mask & HDI_IMAGE) it.image = in->iImage;
  if (in->mask & HDI_BITMAP) it.bitmap = in->hbm;
  // A null pointer or the callback marker becomes empty text, as neither can be read as a string.
  if (in->mask & HDI_TEXT) it.text = (in->pszText && in->pszText != LPSTR_TEXTCALLBACK) ? in->pszText : "";
}

// Sets an item's fields after asking the parent; false when the parent refuses.
bool ChangeItem(HWND h, HeaderState* st, int i, HDITEM* change) {
  // The parent gets the same structure that is applied below, so edits it makes to it while
  // answering take effect.
  if (Notify(h, HDN_ITEMCHANGING, i, change)) return false;
  // The notification may have destroyed the window, which frees st, or deleted columns. IsWindow
  // must come first, before st is read.
  if (!IsWindow(h) || i >= (int)st->items.size()) return false;
  ApplyItem(st->items[i], change);
  InvalidateRect(h, nullptr, TRUE);
  Notify(h, HDN_ITEMCHANGED, i, change);
  return true;
}

// Inserts a column and returns its index, or -1 for a null item. An index past the end appends and
// a negative one goes to the front.
int InsertItem(HWND h, HeaderState* st, int at, const HDITEM* in) {
  if (in == nullptr) return -1;
  at = std::max(0, std::min(at, (int)st->items.size()));
  HeaderItem it;
  ApplyItem(it, in);
  st->items.insert(st->items.begin() + at, it);
  // Items from the insertion point on have moved up by one, so their entries in order must follow.
  // Inserting at 1 into order {2, 0, 1} first gives {3, 0, 2}.
  for (int& o : st->order)
    if (o >= at) ++o;
  // Without HDI_ORDER the display position equals the index; in the example above the new column
  // lands at position 1, giving {3, 1, 0, 2}.
  int pos = (in->mask & HDI_ORDER) ? std::max(0, std::min(in->iOrder, (int)st->order.size())) : at;
  pos = std::min(pos, (int)st->order.size());
  st->order.insert(st->order.begin() + pos, at);
  InvalidateRect(h, nullptr, TRUE);
  return at;
}

bool DeleteItem(HWND h, HeaderState* st, int i) {
  if (i < 0 || i >= (int)st->items.size()) return false;
  st->items.erase(st->items.begin() + i);
  // The entry is found because order contains every valid index. Removing it before renumbering
  // matters: deleting 0 from {2, 0, 1} leaves {2, 1}, which then becomes {1, 0}.
  st->order.erase(std::find(st->order.begin(), st->order.end(), i));
  for (int& o : st->order)
    if (o > i) --o;
  InvalidateRect(h, nullptr, TRUE);
  return true;
}

// Draws one heading into r, or hands it entirely to the parent when the item is owner-drawn.
// OnPaint has already set the font, text colour and clipping.
void DrawHeading(HWND h, HeaderState* st, HDC dc, int i, RECT r) {
  const HeaderItem& it = st->items[i];
  bool down = st->pressed == i && st->pressedIn;
  if (it.fmt & HDF_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_HEADER;
    dis.CtlID = (UINT)GetDlgCtrlID(h);
    dis.itemID = (UINT)i;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = down ? ODS_SELECTED : 0;
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = r;
    dis.itemData = (ULONG_PTR)it.param;
    SendMessage(GetParent(h), WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
    return;
  }
  FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
  RECT edge = r;
  DrawEdge(dc, &edge, down ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT | (down ? BF_FLAT : BF_SOFT));
  RECT text = r;
  InflateRect(&text, -6, -2);
  // Moves the content with the sunken edge so the heading seems pushed in.
  if (down) OffsetRect(&text, 1, 1);
  if ((it.fmt & HDF_IMAGE) && st->images && it.image >= 0) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(st->images, &cx, &cy);
    // The image is left out when the column is too narrow for it; otherwise the text starts 3
    // pixels after it.
    if (text.right - text.left > cx) {
      ImageList_Draw(st->images, it.image, dc, text.left, (r.top + r.bottom - cy) / 2, ILD_TRANSPARENT);
      text.left += cx + 3;
    }
  }
  UINT align = (it.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT ? DT_RIGHT : (it.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER : DT_LEFT;
  if (!it.text.empty() && text.right > text.left)
    DrawText(dc, it.text.c_str(), (int)it.text.size(), &text, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void OnPaint(HWND h, HeaderState* st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT client;
  GetClientRect(h, &client);
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(st->font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  std::vector<int> left = Lefts(st);
  int x = 0;
  for (int idx : st->order) {
    RECT r{left[idx], 0, left[idx] + std::max(0, st->items[idx].cxy), client.bottom};
    // Updated before the skip below, so that x ends up at the right edge of the last column even
    // if that one is empty or out of view.
    x = r.right;
    if (r.right <= r.left || r.left >= client.right) continue;
    // Clips each heading to its own rectangle, so neither owner drawing nor a wide image can spill
    // into a neighbour; RestoreDC also undoes whatever the parent selected into the DC.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    DrawHeading(h, st, dc, idx, r);
    RestoreDC(dc, saved);
  }
  // Fills the space right of the last column with a blank raised heading. WM_ERASEBKGND paints
  // nothing, so this area would otherwise keep old pixels.
  if (x < client.right) {
    RECT rest{x, 0, client.right, client.bottom};
    FillRect(dc, &rest, GetSysColorBrush(COLOR_3DFACE));
    DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT | BF_SOFT);
  }
  SelectObject(dc, oldFont);
  EndPaint(h, &ps);
}

// Starts either a divider drag or a heading press. Both take the mouse capture, so that moves and
// the release arrive even outside the control.
void OnLButtonDown(HWND h, HeaderState* st, POINT pt) {
  UINT flags;
  int i = HitTest(h, st, pt, &flags);
  if (i < 0) return;
  if (flags & HHT_ONDIVIDER) {
    HDITEM hdi{};
    hdi.mask = HDI_WIDTH;
    hdi.cxy = st->items[i].cxy;
    // A nonzero answer refuses the drag, and nothing has been stored by then.
    if (Notify(h, HDN_BEGINTRACK, i, &hdi) || !IsWindow(h)) return;
    st->tracking = i;
    st->trackOffset = pt.x - ItemRect(h, st, i).right;
    SetCapture(h);
    return;
  }
  // Headings react to a press only with HDS_BUTTONS; dividers can be dragged either way.
  if (Style(h) & HDS_BUTTONS) {
    st->pressed = i;
    st->pressedIn = true;
    SetCapture(h);
    InvalidateRect(h, nullptr, FALSE);
  }
}

// Width that puts the divider under the pointer, less the offset from the press. For a column from
// 50 to 150 pressed at 153 the offset is 3, and moving to 183 gives 183 - 3 - 50 = 130. Left of
// the column's start it stays at 0. Call it only while tracking is set.
int TrackWidth(HWND h, HeaderState* st, POINT pt) {
  return std::max(0, (int)pt.x - st->trackOffset - (int)ItemRect(h, st, st->tracking).left);
}

void OnMouseMove(HWND h, HeaderState* st, POINT pt) {
  if (st->tracking >= 0) {
    HDITEM hdi{};
    hdi.mask = HDI_WIDTH;
    hdi.cxy = TrackWidth(h, st, pt);
    // Moves that leave the width unchanged, such as vertical ones, send no notifications.
    if (hdi.cxy == st->items[st->tracking].cxy) return;
    int i = st->tracking;
    if (Notify(h, HDN_TRACK, i, &hdi)) return;
    // The parent may have ended the drag while handling HDN_TRACK, for instance by taking the
    // capture, so the tracked column is compared again.
    if (IsWindow(h) && st->tracking == i) ChangeItem(h, st, i, &hdi);
    return;
  }
  if (st->pressed >= 0) {
    UINT flags;
    bool in = HitTest(h, st, pt, &flags) == st->pressed;
    // Repaints only when the pointer crosses in or out, letting the heading pop up and sink again
    // while the button is held.
    if (in != st->pressedIn) {
      st->pressedIn = in;
      InvalidateRect(h, nullptr, FALSE);
    }
  }
}

void OnLButtonUp(HWND h, HeaderState* st, POINT pt) {
  if (st->tracking >= 0) {
    int i = st->tracking;
    HDITEM hdi{};
    hdi.mask = HDI_WIDTH;
    hdi.cxy = TrackWidth(h, st, pt);
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler then
    // finds nothing to cancel. The width was computed earlier because TrackWidth needs tracking.
    st->tracking = -1;
    ReleaseCapture();
    Notify(h, HDN_ENDTRACK, i, &hdi);
    // Applies a last width that no move has set yet, after making sure the window and column
    // outlived the notification.
    if (IsWindow(h) && i < (int)st->items.size() && hdi.cxy != st->items[i].cxy) ChangeItem(h, st, i, &hdi);
    return;
  }
  if (st->pressed >= 0) {
    int i = st->pressed;
    bool in = st->pressedIn;
    st->pressed = -1;
    ReleaseCapture();
    InvalidateRect(h, nullptr, FALSE);
    // Sent last, with copies of the state taken above, so the parent may freely destroy the
    // control from its click handler.
    if (in) Notify(h, HDN_ITEMCLICK, i, nullptr);
  }
}

// The second press of a double click arrives here instead of as WM_LBUTTONDOWN, so it starts no
// drag or press and the release after it does nothing.
void OnDoubleClick(HWND h, HeaderState* st, POINT pt) {
  UINT flags;
  int i = HitTest(h, st, pt, &flags);
  if (i < 0) return;
  Notify(h, (flags & HHT_ONDIVIDER) ? HDN_DIVIDERDBLCLICK : HDN_ITEMDBLCLICK, i, nullptr);
}

// Fills in where the header belongs at the top of the given rectangle and shrinks that rectangle
// to what remains; moving the window is left to the caller. With a text height of 13 the header is
// 19 high and the top moves down by 19. A hidden header takes no height.
LRESULT OnLayout(HWND h, HeaderState* st, HDLAYOUT* layout) {
  if (layout == nullptr || layout->prc == nullptr || layout->pwpos == nullptr) return FALSE;
  RECT* rc = layout->prc;
  int height = 0;
  if (!(Style(h) & HDS_HIDDEN)) height = ControlTextMetrics(h, st->font).tmHeight + 6;
  WINDOWPOS* wp = layout->pwpos;
  wp->hwnd = h;
  wp->hwndInsertAfter = nullptr;
  wp->x = rc->left;
  wp->y = rc->top;
  wp->cx = rc->right - rc->left;
  wp->cy = height;
  wp->flags = SWP_NOZORDER | SWP_NOACTIVATE;
  rc->top += height;
  return TRUE;
}

// Answers the HDM_ messages and passes everything else to DefWindowProc. Indices and pointers from
// outside are checked here, since helpers such as ItemRect and FillItem index without checking.
LRESULT HeaderMessage(HWND h, HeaderState* st, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case HDM_GETITEMCOUNT: return (LRESULT)st->items.size();
    case HDM_INSERTITEM: return InsertItem(h, st, (int)wp, (const HDITEM*)lp);
    case HDM_DELETEITEM: return DeleteItem(h, st, (int)wp);
    case HDM_GETITEM:
      if ((int)wp < 0 || (int)wp >= (int)st->items.size() || lp == 0) return FALSE;
      FillItem(st->items[wp], (HDITEM*)lp);
      if (((HDITEM*)lp)->mask & HDI_ORDER)
        ((HDITEM*)lp)->iOrder = (int)(std::find(st->order.begin(), st->order.end(), (int)wp) - st->order.begin());
      return TRUE;
    case HDM_SETITEM:
      if ((int)wp < 0 || (int)wp >= (int)st->items.size() || lp == 0) return FALSE;
      // Goes through ChangeItem, so the parent is asked here too and a refusal returns FALSE.
      return ChangeItem(h, st, (int)wp, (HDITEM*)lp);
    case HDM_LAYOUT: return OnLayout(h, st, (HDLAYOUT*)lp);
    case HDM_HITTEST: {
      auto* info = (HDHITTESTINFO*)lp;
      if (info == nullptr) return -1;
      info->iItem = HitTest(h, st, info->pt, &info->flags);
      return info->iItem;
    }
    case HDM_GETITEMRECT:
      if ((int)wp < 0 || (int)wp >= (int)st->items.size() || lp == 0) return FALSE;
      *(RECT*)lp = ItemRect(h, st, (int)wp);
      return TRUE;
    case HDM_SETIMAGELIST: {
      // The previous list is handed back to the caller; the control only keeps the handle and
      // destroys neither list.
      HIMAGELIST old = st->images;
      st->images = (HIMAGELIST)lp;
      InvalidateRect(h, nullptr, TRUE);
      return (LRESULT)old;
    }
    case HDM_GETIMAGELIST: return (LRESULT)st->images;
    // A position out of range is returned unchanged.
    case HDM_ORDERTOINDEX: return (int)wp >= 0 && (int)wp < (int)st->order.size() ? st->order[wp] : (LRESULT)wp;
    case HDM_GETORDERARRAY:
      if ((size_t)wp != st->order.size() || lp == 0) return FALSE;
      std::copy(st->order.begin(), st->order.end(), (int*)lp);
      return TRUE;
    case HDM_SETORDERARRAY: {
      if ((size_t)wp != st->order.size() || lp == 0) return FALSE;
      std::vector<int> order((int*)lp, (int*)lp + wp), sorted = order;
      // Accepts only a true permutation: sorted, it must read 0, 1, 2 and so on. {2, 0, 1} passes,
      // while {0, 0, 2} fails at the second entry and leaves the old order in place.
      std::sort(sorted.begin(), sorted.end());
      for (size_t k = 0; k < sorted.size(); ++k)
        if (sorted[k] != (int)k) return FALSE;
      st->order = order;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
  }
  return DefWindowProc(h, msg, wp, lp);
}

// The state exists from WM_NCCREATE to WM_NCDESTROY; messages outside that span get default
// handling.
LRESULT CALLBACK HeaderProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* st = ControlState<HeaderState>(h);
  if (msg == WM_NCCREATE) {
    AttachControlState<HeaderState>(h);
    return DefWindowProc(h, msg, wp, lp);
  }
  if (st == nullptr) return DefWindowProc(h, msg, wp, lp);
  // Meaningful for the mouse messages only. The macros keep the sign, which matters as captured
  // coordinates can be negative.
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  switch (msg) {
    case WM_NCDESTROY:
      FreeControlState<HeaderState>(h);
      return DefWindowProc(h, msg, wp, lp);
    case WM_PAINT: OnPaint(h, st); return 0;
    // Reports the background as erased, because OnPaint covers the whole client area; this avoids
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      st->font = (HFONT)wp;
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return (LRESULT)st->font;
    case WM_LBUTTONDOWN: OnLButtonDown(h, st, pt); return 0;
    case WM_MOUSEMOVE: OnMouseMove(h, st, pt); return 0;
    case WM_LBUTTONUP: OnLButtonUp(h, st, pt); return 0;
    case WM_LBUTTONDBLCLK: OnDoubleClick(h, st, pt); return 0;
    // Losing the capture midway cancels a drag or press without a click; widths already applied
    // stay.
    case WM_CAPTURECHANGED:
      if (st->tracking >= 0 || st->pressed >= 0) {
        st->tracking = st->pressed = -1;
        InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    case WM_SETCURSOR: {
      POINT cur;
      GetCursorPos(&cur);
      // WM_SETCURSOR carries no coordinates, so the pointer position is fetched and converted.
      ScreenToClient(h, &cur);
      UINT flags;
      // During a drag the sizing cursor stays even when the pointer strays from the divider.
      if (st->tracking >= 0 || (HitTest(h, st, cur, &flags) >= 0 && (flags & HHT_ONDIVIDER))) {
        SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        return TRUE;
      }
      return DefWindowProc(h, msg, wp, lp);
    }
  }
  return HeaderMessage(h, st, msg, wp, lp);
}

}  // namespace

// CS_DBLCLKS is required for WM_LBUTTONDBLCLK to arrive at all.
void RegisterHeaderClass() { RegisterControlClass(WC_HEADER, HeaderProc, CS_DBLCLKS, IDC_ARROW); }

}  // namespace platform
