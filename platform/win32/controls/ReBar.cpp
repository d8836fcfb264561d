// The "ReBarWindow32" class: bands laid out left to right in rows. A band is a header (gripper,
// image, text) and a child window that moves with it; the last band of a row takes what is left,
// and a row too narrow for its bands shrinks them from the right down to their least widths.
// The bar's height is the sum of its rows; when it changes the notify window gets RBN_HEIGHTCHANGE.
// Commands and notifications of the children pass on to the notify window.
#include <algorithm>
#include <string>
#include <vector>

#include "win32/ReBarControl.h"
#include "win32/controls/ControlSupport.h"

namespace platform {
namespace {

const int kGripper = 8;   // gripper with its gap
const int kMargin = 2;    // before the header, and above and below a row's children
const int kTextGap = 4;   // after the text
const int kBorder = 2;    // between bands and rows with RBS_BANDBORDERS

struct Band {
  REBARBANDINFO info{};  // lpText unused; the text is kept below
  std::string text;
  RECT rc{0, 0, 0, 0};   // empty while hidden
  // Index into ReBarState::rows, or -1 while the band is hidden or not yet arranged.
  int row = -1;
};

struct ReBarState {
  // The order here is the order on the bar, and the index is what the band messages take.
  std::vector<Band> bands;
  std::vector<RECT> rows;  // top and bottom of each row across the bar
  HWND notify = nullptr;
  HIMAGELIST images = nullptr;
  COLORREF back = CLR_DEFAULT, fore = CLR_DEFAULT;
  HFONT font = nullptr;
  int height = 0;          // last height the notify window heard of
  // Set while Layout runs. Resizing the bar sends it WM_SIZE, which would otherwise start Layout
  // again inside itself.
  bool laying = false;
  struct Drag {
    // Indexes into bands, -1 when no drag is on. They go stale when bands are removed, so
    // RB_DELETEBAND ends the drag.
    int band = -1, before = -1;  // the band whose gripper moves and the one left of it
    // Mouse position and both widths at the start of the drag. Each move is worked out from these,
    // so rounding or clamping does not add up.
    int x = 0, bandWidth = 0, beforeWidth = 0;
    bool moved = false;
  } drag;
};

bool Visible(const Band& b) { return !(b.info.fStyle & RBBS_HIDDEN); }
int Borders(HWND hwnd) { return (Style(hwnd) & RBS_BANDBORDERS) ? kBorder : 0; }

int VisibleCount(const ReBarState* st) {
  int n = 0;
  for (const Band& b : st->bands) n += Visible(b) ? 1 : 0;
  return n;
}

// RBBS_NOGRIPPER wins over RBBS_GRIPPERALWAYS. Without either, a lone visible band gets no
// gripper, as there is nothing to move it against; hiding or showing one band can therefore change
// the header of another.
bool HasGripper(const ReBarState* st, const Band& b) {
  if (b.info.fStyle & RBBS_NOGRIPPER) return false;
  if (b.info.fStyle & RBBS_GRIPPERALWAYS) return true;
  return !(b.info.fStyle & RBBS_FIXEDSIZE) && VisibleCount(st) > 1;
}

// Measures with the font that Paint draws with, so the text fits the header reserved for it.
SIZE TextSize(HWND hwnd, const ReBarState* st, const std::string& text) {
  SIZE sz{0, 0};
  if (text.empty()) return sz;
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, ControlFont(st->font));
  GetTextExtentPoint32(dc, text.c_str(), (int)text.size(), &sz);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return sz;
}

// Adds up the same pieces, in the same steps, as Paint draws; change both together. A gripper, a
// 16 pixel image and a text 40 wide give 2 + 8 + 18 + 44 = 72. A width given through
// RBBIM_HEADERSIZE replaces the sum.
int HeaderWidth(HWND hwnd, const ReBarState* st, const Band& b) {
  if (b.info.fMask & RBBIM_HEADERSIZE) return (int)b.info.cxHeader;
  int w = kMargin;
  if (HasGripper(st, b)) w += kGripper;
  int cx = 0, cy = 0;
  // An image index of -1 means no image, and a list whose icon size can't be read adds nothing.
  if (st->images && b.info.iImage >= 0 && ImageList_GetIconSize(st->images, &cx, &cy)) w += cx + kMargin;
  if (!b.text.empty()) w += TextSize(hwnd, st, b.text).cx + kTextGap;
  return w;
}

int LeastWidth(HWND hwnd, const ReBarState* st, const Band& b) {
  return HeaderWidth(hwnd, st, b) + (int)b.info.cxMinChild;
}

int BandHeight(HWND hwnd, const ReBarState* st, const Band& b) {
  int h = (int)b.info.cyMinChild;
  // cyChild counts only for bands of variable height, and only when it is above the minimum.
  if ((b.info.fStyle & RBBS_VARIABLEHEIGHT) && b.info.cyChild > b.info.cyMinChild) h = (int)b.info.cyChild;
  int cx = 0, cy = 0;
  if (st->images && b.info.iImage >= 0 && ImageList_GetIconSize(st->images, &cx, &cy) && cy > h) h = cy;
  if (!b.text.empty()) h = std::max(h, (int)TextSize(hwnd, st, b.text).cy);
  return h + 2 * kMargin;
}

// Places every band for the bar's width (no width: one row unless a band breaks it) and gives
// the bar's height.
int Arrange(HWND hwnd, ReBarState* st, int width) {
  // Works in two passes: first the bands are split into rows by their least widths, then each
  // row's width is shared out. Only the stored rectangles change; Layout moves the windows.
  int gap = Borders(hwnd);
  std::vector<std::vector<size_t>> rows;
  int x = 0;
  for (size_t i = 0; i < st->bands.size(); ++i) {
    Band& b = st->bands[i];
    b.rc = RECT{0, 0, 0, 0};
    b.row = -1;
    if (!Visible(b)) continue;
    int least = LeastWidth(hwnd, st, b);
    // Requested widths do not break a row, only least widths do. In a bar of 400 without borders,
    // bands with least widths 100, 150 and 200 put the third on a new row. x > 0 lets a band wider
    // than the whole bar have a row to itself instead of opening empty ones.
    bool full = width > 0 && x > 0 && x + least > width;
    if (rows.empty() || ((b.info.fStyle & RBBS_BREAK) && x > 0) || full) {
      rows.emplace_back();
      x = 0;
    }
    rows.back().push_back(i);
    x += least + gap;
  }
  st->rows.clear();
  int rowHeight = 0;  // one height for all rows unless RBS_VARHEIGHT
  for (const Band& b : st->bands)
    if (Visible(b)) rowHeight = std::max(rowHeight, BandHeight(hwnd, st, b));
  int y = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::vector<size_t>& row = rows[r];
    int h = rowHeight;
    if (Style(hwnd) & RBS_VARHEIGHT) {
      h = 0;
      for (size_t i : row) h = std::max(h, BandHeight(hwnd, st, st->bands[i]));
    }
    std::vector<int> widths;
    int total = 0;
    for (size_t i : row) {
      const Band& b = st->bands[i];
      // A requested width of 0 simply means the least width; RB_MINIMIZEBAND relies on this.
      widths.push_back(std::max((int)b.info.cx, LeastWidth(hwnd, st, b)));
      total += widths.back();
    }
    total += gap * ((int)row.size() - 1);
    if (width > 0 && total < width) {
      // The last band takes the rest, so the row reaches the right edge.
      widths.back() += width - total;
    } else if (width > 0 && total > width) {
      // Each band gives up what it has above its least width, the rightmost first. With widths 200
      // and 150, least widths 80 and 100 and a bar of 260, the second gives 50 and the first 40.
      // Only a band alone in its row can still be too wide afterwards, because the split kept the
      // least widths within the bar.
      for (size_t k = row.size(); k-- > 0 && total > width;) {
        int spare = widths[k] - LeastWidth(hwnd, st, st->bands[row[k]]);
        int cut = std::min(spare, total - width);
        widths[k] -= cut;
        total -= cut;
      }
    }
    int left = 0;
    for (size_t k = 0; k < row.size(); ++k) {
      Band& b = st->bands[row[k]];
      b.rc = RECT{left, y, left + widths[k], y + h};
      b.row = (int)r;
      left += widths[k] + gap;
    }
    st->rows.push_back(RECT{0, y, width, y + h});
    // The gap lies between rows only, so the last row adds none to the height.
    y += h + (r + 1 < rows.size() ? gap : 0);
  }
  return y;
}

// The child starts after the header and runs to the band's right edge. In a row 30 high a child
// with a minimum height of 20 is centred 5 below the top; one of variable height, or with no
// minimum, gets 26, the row less its margins.
RECT ChildRect(HWND hwnd, const ReBarState* st, const Band& b) {
  RECT rc = b.rc;
  rc.left += HeaderWidth(hwnd, st, b);
  int h = (int)b.info.cyMinChild;
  if ((b.info.fStyle & RBBS_VARIABLEHEIGHT) || h <= 0) h = rc.bottom - rc.top - 2 * kMargin;
  rc.top += (rc.bottom - rc.top - h) / 2;
  rc.bottom = rc.top + h;
  return rc;
}

// The width is settled first because the rows depend on it, then the bands are arranged, the
// children moved and the bar itself resized. The notify window hears of a new height last.
void Layout(HWND hwnd, ReBarState* st) {
  if (st->laying) return;
  st->laying = true;
  RECT client;
  GetClientRect(hwnd, &client);
  DWORD style = Style(hwnd);
  HWND parent = GetParent(hwnd);
  int width = client.right;
  RECT pc{0, 0, 0, 0};
  // An aligned bar spans its parent, so its rows are worked out for the parent's width and not for
  // the bar's present one.
  bool align = !(style & CCS_NOPARENTALIGN) && !(style & CCS_NORESIZE) && parent != nullptr;
  if (align) {
    GetClientRect(parent, &pc);
    width = pc.right;
  }
  int height = Arrange(hwnd, st, width);
  for (const Band& b : st->bands) {
    // A child may have been destroyed while its band remains, so its handle is checked before use.
    if (b.info.hwndChild == nullptr || !IsWindow(b.info.hwndChild)) continue;
    if (!Visible(b)) {
      ShowWindow(b.info.hwndChild, SW_HIDE);
      continue;
    }
    RECT rc = ChildRect(hwnd, st, b);
    SetWindowPos(b.info.hwndChild, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  if (!(style & CCS_NORESIZE)) {
    RECT wr;
    GetWindowRect(hwnd, &wr);
    // Arrange gives the height of the client area, while SetWindowPos takes that of the whole
    // window, so the frame is added back.
    int frameH = (wr.bottom - wr.top) - client.bottom;  // borders the window style adds
    if (align) {
      int y = (style & 3) == CCS_BOTTOM ? pc.bottom - height - frameH : 0;
      SetWindowPos(hwnd, nullptr, 0, y, pc.right, height + frameH, SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (client.bottom != height) {
      SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, height + frameH,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  // Cleared before the notification, so that a notify window which resizes the bar in answer gets
  // a real layout.
  st->laying = false;
  if (height != st->height) {
    // Stored before sending: a layout started by the receiver then compares with the new height
    // and does not report it twice.
    st->height = height;
    NMHDR nm{hwnd, (UINT_PTR)GetDlgCtrlID(hwnd), RBN_HEIGHTCHANGE};
    if (st->notify) SendMessage(st->notify, WM_NOTIFY, nm.idFrom, (LPARAM)&nm);
  }
}

void Paint(HWND hwnd, ReBarState* st, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  if (st->back == CLR_DEFAULT) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
  } else {
    HBRUSH brush = CreateSolidBrush(st->back);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
  }
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(st->font));
  SetBkMode(dc, TRANSPARENT);
  bool borders = Borders(hwnd) > 0;
  for (const Band& b : st->bands) {
    if (!Visible(b)) continue;
    int x = b.rc.left + kMargin;
    if (HasGripper(st, b)) {
      // The gripper is drawn 3 wide; the rest of kGripper is the gap that follows it.
      RECT grip{x, b.rc.top + kMargin, x + 3, b.rc.bottom - kMargin};
      DrawEdge(dc, &grip, BDR_RAISEDINNER, BF_RECT);
      x += kGripper;
    }
    int cx = 0, cy = 0;
    if (st->images && b.info.iImage >= 0 && ImageList_GetIconSize(st->images, &cx, &cy)) {
      ImageList_Draw(st->images, b.info.iImage, dc, x, (b.rc.top + b.rc.bottom - cy) / 2, ILD_TRANSPARENT);
      x += cx + kMargin;
    }
    if (!b.text.empty()) {
      COLORREF fore = (b.info.fMask & RBBIM_COLORS) && b.info.clrFore != CLR_DEFAULT ? b.info.clrFore
                      : st->fore != CLR_DEFAULT ? st->fore : GetSysColor(COLOR_BTNTEXT);
      SetTextColor(dc, fore);
      RECT text{x, b.rc.top, b.rc.right, b.rc.bottom};
      DrawText(dc, b.text.c_str(), (int)b.text.size(), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (borders) {
      RECT edge{b.rc.right, b.rc.top, b.rc.right + kBorder, b.rc.bottom};
      // A band that ends at the bar's right edge has no neighbour to be divided from. The line
      // falls in the gap that Arrange left free.
      if (b.rc.right < client.right) DrawEdge(dc, &edge, EDGE_ETCHED, BF_LEFT);
    }
  }
  if (borders)
    for (size_t r = 0; r + 1 < st->rows.size(); ++r) {
      RECT edge{0, st->rows[r].bottom, client.right, st->rows[r].bottom + kBorder};
      DrawEdge(dc, &edge, EDGE_ETCHED, BF_TOP);
    }
  SelectObject(dc, oldFont);
}

// Copies only the fields named in the mask, so RB_SETBANDINFOA can change one property and leave
// the others. The text is copied into the band, so the caller's buffer need not outlive the call.
void Store(Band& b, const REBARBANDINFO* in) {
  UINT mask = in->fMask;
  if (mask & RBBIM_STYLE) b.info.fStyle = in->fStyle;
  if (mask & RBBIM_COLORS) {
    b.info.clrFore = in->clrFore;
    b.info.clrBack = in->clrBack;
  }
  if (mask & RBBIM_TEXT) b.text = in->lpText ? in->lpText : "";
  if (mask & RBBIM_IMAGE) b.info.iImage = in->iImage;
  if (mask & RBBIM_CHILD) b.info.hwndChild = in->hwndChild;
  if (mask & RBBIM_CHILDSIZE) {
    b.info.cxMinChild = in->cxMinChild;
    b.info.cyMinChild = in->cyMinChild;
    b.info.cyChild = in->cyChild;
    b.info.cyMaxChild = in->cyMaxChild;
    b.info.cyIntegral = in->cyIntegral;
  }
  if (mask & RBBIM_SIZE) b.info.cx = in->cx;
  if (mask & RBBIM_BACKGROUND) b.info.hbmBack = in->hbmBack;
  if (mask & RBBIM_ID) b.info.wID = in->wID;
  if (mask & RBBIM_IDEALSIZE) b.info.cxIdeal = in->cxIdeal;
  if (mask & RBBIM_LPARAM) b.info.lParam = in->lParam;
  if (mask & RBBIM_HEADERSIZE) b.info.cxHeader = in->cxHeader;
  // HeaderWidth tests this flag to tell a header width that was set, even to 0, from one that was
  // not. Or-ing keeps it through later calls that leave it out.
  b.info.fMask |= mask & RBBIM_HEADERSIZE;
}

// A child taken into a band becomes the bar's child, so that it moves and hides with the bar.
void Adopt(HWND hwnd, const Band& b) {
  // The test on the parent spares a SetParent call each time the band is changed with the same
  // child.
  if (b.info.hwndChild && IsWindow(b.info.hwndChild) && GetParent(b.info.hwndChild) != hwnd)
    SetParent(b.info.hwndChild, hwnd);
}

void Fetch(const Band& b, REBARBANDINFO* out) {
  UINT mask = out->fMask;
  if (mask & RBBIM_STYLE) out->fStyle = b.info.fStyle;
  if (mask & RBBIM_COLORS) {
    out->clrFore = b.info.clrFore;
    out->clrBack = b.info.clrBack;
  }
  // The caller supplies the buffer and its size in cch; a longer text is cut to fit with its
  // terminating null.
  if ((mask & RBBIM_TEXT) && out->lpText && out->cch > 0) lstrcpyn(out->lpText, b.text.c_str(), (int)out->cch);
  if (mask & RBBIM_IMAGE) out->iImage = b.info.iImage;
  if (mask & RBBIM_CHILD) out->hwndChild = b.info.hwndChild;
  if (mask & RBBIM_CHILDSIZE) {
    out->cxMinChild = b.info.cxMinChild;
    out->cyMinChild = b.info.cyMinChild;
    out->cyChild = b.info.cyChild;
    out->cyMaxChild = b.info.cyMaxChild;
    out->cyIntegral = b.info.cyIntegral;
  }
  // Gives the width the band now has on the bar; a band without one, such as a hidden band, gives
  // its requested width.
  if (mask & RBBIM_SIZE) out->cx = (UINT)(b.rc.right - b.rc.left > 0 ? b.rc.right - b.rc.left : (int)b.info.cx);
  if (mask & RBBIM_BACKGROUND) out->hbmBack = b.info.hbmBack;
  if (mask & RBBIM_ID) out->wID = b.info.wID;
  if (mask & RBBIM_IDEALSIZE) out->cxIdeal = b.info.cxIdeal;
  if (mask & RBBIM_LPARAM) out->lParam = b.info.lParam;
  if (mask & RBBIM_HEADERSIZE) out->cxHeader = b.info.cxHeader;
}

int HitTest(HWND hwnd, const ReBarState* st, RBHITTESTINFO* hit) {
  hit->flags = RBHT_NOWHERE;
  hit->iBand = -1;
  for (size_t i = 0; i < st->bands.size(); ++i) {
    const Band& b = st->bands[i];
    if (!Visible(b) || !PtInRect(&b.rc, hit->pt)) continue;
    hit->iBand = (int)i;
    int header = b.rc.left + HeaderWidth(hwnd, st, b);
    // The margin before the gripper counts as part of it, so the leftmost 10 pixels of the band
    // grab it.
    bool grip = HasGripper(st, b) && hit->pt.x < b.rc.left + kMargin + kGripper;
    hit->flags = grip ? RBHT_GRABBER : hit->pt.x < header ? RBHT_CAPTION : RBHT_CLIENT;
    return (int)i;
  }
  return -1;
}

// A gripper dragged sideways moves the border between its band and the one before it in the row,
// neither going below its least width.
void BeginDrag(HWND hwnd, ReBarState* st, POINT pt) {
  RBHITTESTINFO hit{pt, 0, -1};
  int i = HitTest(hwnd, st, &hit);
  // The image and text drag the band as well as the gripper does.
  if (i < 0 || (hit.flags != RBHT_GRABBER && hit.flags != RBHT_CAPTION)) return;
  int before = -1;
  // Hidden bands are skipped. If the nearest visible band on the left is in another row, this one
  // begins its row and there is no border to move.
  for (int k = i - 1; k >= 0; --k)
    if (Visible(st->bands[(size_t)k])) {
      before = st->bands[(size_t)k].row == st->bands[(size_t)i].row ? k : -1;
      break;
    }
  if (before < 0 || (st->bands[(size_t)i].info.fStyle & RBBS_FIXEDSIZE) ||
      (st->bands[(size_t)before].info.fStyle & RBBS_FIXEDSIZE))
    return;
  const RECT& a = st->bands[(size_t)before].rc;
  const RECT& b = st->bands[(size_t)i].rc;
  st->drag = ReBarState::Drag{i, before, pt.x, b.right - b.left, a.right - a.left, false};
  // With the capture, moves outside the bar still arrive here.
  SetCapture(hwnd);
}

// What one band gains the other loses, so their sum stays the same. With widths 200 and 150 and
// least widths 80 and 100, dx is kept between -120 and 50; a pull of 70 gives 250 and 100.
void DragTo(HWND hwnd, ReBarState* st, int x) {
  ReBarState::Drag& d = st->drag;
  Band& band = st->bands[(size_t)d.band];
  Band& before = st->bands[(size_t)d.before];
  int dx = x - d.x;
  dx = std::max(dx, LeastWidth(hwnd, st, before) - d.beforeWidth);
  dx = std::min(dx, d.bandWidth - LeastWidth(hwnd, st, band));
  before.info.cx = (UINT)(d.beforeWidth + dx);
  band.info.cx = (UINT)(d.bandWidth - dx);
  d.moved = true;
  Layout(hwnd, st);
}

LRESULT CALLBACK ReBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    ReBarState* st = AttachControlState<ReBarState>(hwnd);
    // The parent hears the notifications until RB_SETPARENT names another window.
    st->notify = GetParent(hwnd);
  }
  ReBarState* st = ControlState<ReBarState>(hwnd);
  if (st == nullptr) return DefWindowProc(hwnd, msg, wParam, lParam);
  // WPARAM is unsigned, so a -1 from the caller is a huge number and fails the test too.
  auto valid = [&](WPARAM i) { return i < st->bands.size(); };
  switch (msg) {
    case WM_NCDESTROY:
      FreeControlState<ReBarState>(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_SIZE:
      Layout(hwnd, st);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
      // The casts to short keep negative coordinates, which occur when a captured mouse goes left
      // of or above the bar.
      BeginDrag(hwnd, st, POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)});
      return 0;
    case WM_MOUSEMOVE:
      if (st->drag.band >= 0 && GetCapture() == hwnd) DragTo(hwnd, st, (short)LOWORD(lParam));
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (st->drag.band >= 0) {
        bool moved = st->drag.moved;
        // Reset before ReleaseCapture, which sends WM_CAPTURECHANGED straight back to this
        // procedure. That call then finds no drag, and RBN_LAYOUTCHANGED goes out once.
        st->drag = ReBarState::Drag{};
        if (msg == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
        NMHDR nm{hwnd, (UINT_PTR)GetDlgCtrlID(hwnd), RBN_LAYOUTCHANGED};
        if (moved && st->notify) SendMessage(st->notify, WM_NOTIFY, nm.idFrom, (LPARAM)&nm);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // A caller may pass its own device context in wParam; BeginPaint and EndPaint are then both
      // left out.
      HDC dc = wParam ? (HDC)wParam : BeginPaint(hwnd, &ps);
      Paint(hwnd, st, dc);
      if (!wParam) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETFONT:
      st->font = (HFONT)wParam;
      // A new font changes the text sizes, and with them header widths and row heights.
      Layout(hwnd, st);
      return 0;
    case WM_GETFONT:
      return (LRESULT)st->font;
    case WM_COMMAND:
    case WM_NOTIFY:
      // The children are the bar's own, so their messages arrive here; passing them on lets the
      // notify window handle them, and its answer goes back to the child.
      return st->notify ? SendMessage(st->notify, msg, wParam, lParam) : 0;
    case RB_INSERTBANDA: {
      const REBARBANDINFO* in = (const REBARBANDINFO*)lParam;
      if (in == nullptr) return FALSE;
      Band b;
      b.info.clrFore = b.info.clrBack = CLR_DEFAULT;
      // 0 is a valid image index, so "no image" has to be set before Store.
      b.info.iImage = -1;
      Store(b, in);
      Adopt(hwnd, b);
      // A negative index, or one past the end, appends the band.
      size_t at = (int)wParam < 0 || wParam > st->bands.size() ? st->bands.size() : wParam;
      st->bands.insert(st->bands.begin() + (long)at, b);
      Layout(hwnd, st);
      return TRUE;
    }
    case RB_SETBANDINFOA: {
      const REBARBANDINFO* in = (const REBARBANDINFO*)lParam;
      if (in == nullptr || !valid(wParam)) return FALSE;
      Store(st->bands[wParam], in);
      Adopt(hwnd, st->bands[wParam]);
      Layout(hwnd, st);
      return TRUE;
    }
    case RB_GETBANDINFOA: {
      REBARBANDINFO* out = (REBARBANDINFO*)lParam;
      if (out == nullptr || !valid(wParam)) return FALSE;
      Fetch(st->bands[wParam], out);
      return TRUE;
    }
    case RB_DELETEBAND: {
      if (!valid(wParam)) return FALSE;
      NMHDR nm{hwnd, (UINT_PTR)GetDlgCtrlID(hwnd), RBN_DELETINGBAND};
      // Sent while the band is still in place, so the receiver can ask about it by index.
      if (st->notify) SendMessage(st->notify, WM_NOTIFY, nm.idFrom, (LPARAM)&nm);
      HWND child = st->bands[wParam].info.hwndChild;
      if (st->drag.band >= 0 && GetCapture() == hwnd) ReleaseCapture();
      st->drag = ReBarState::Drag{};
      st->bands.erase(st->bands.begin() + (long)wParam);
      // The child is hidden but not destroyed, and it remains a child of the bar.
      if (child && IsWindow(child)) ShowWindow(child, SW_HIDE);
      nm.code = RBN_DELETEDBAND;
      if (st->notify) SendMessage(st->notify, WM_NOTIFY, nm.idFrom, (LPARAM)&nm);
      Layout(hwnd, st);
      return TRUE;
    }
    case RB_GETBANDCOUNT:
      return (LRESULT)st->bands.size();
    case RB_SHOWBAND: {
      if (!valid(wParam)) return FALSE;
      UINT& style = st->bands[wParam].info.fStyle;
      style = lParam ? (style & ~RBBS_HIDDEN) : (style | RBBS_HIDDEN);
      Layout(hwnd, st);
      return TRUE;
    }
    case RB_MAXIMIZEBAND:
    case RB_MINIMIZEBAND: {
      if (!valid(wParam)) return 0;
      Band& b = st->bands[wParam];
      if (msg == RB_MINIMIZEBAND) {
        b.info.cx = 0;
      } else {
        // The others of its row give up all they can spare.
        for (Band& other : st->bands)
          if (&other != &b && other.row == b.row) other.info.cx = 0;
        // Uses the ideal width if lParam asks for it and one is set; otherwise a width of 32767,
        // which Arrange cuts down to what the row has left. In a bar of 600 without borders, with
        // two others at their least width of 100, the band ends up 400 wide.
        b.info.cx = lParam && b.info.cxIdeal ? b.info.cxIdeal + HeaderWidth(hwnd, st, b) : 0x7FFF;
      }
      Layout(hwnd, st);
      return 0;
    }
    case RB_MOVEBAND: {
      if (!valid(wParam) || !valid((WPARAM)lParam)) return FALSE;
      // Copied before the erase. The target index counts in the list without the band: moving 0 to
      // 2 in A, B, C gives B, C, A.
      Band b = st->bands[wParam];
      st->bands.erase(st->bands.begin() + (long)wParam);
      st->bands.insert(st->bands.begin() + lParam, b);
      Layout(hwnd, st);
      return TRUE;
    }
    case RB_GETRECT: {
      if (!valid(wParam) || lParam == 0) return FALSE;
      *(RECT*)lParam = st->bands[wParam].rc;
      return TRUE;
    }
    case RB_GETBANDBORDERS: {
      if (!valid(wParam) || lParam == 0) return 0;
      *(RECT*)lParam = RECT{HeaderWidth(hwnd, st, st->bands[wParam]), kMargin, 0, kMargin};
      return 0;
    }
    case RB_GETROWCOUNT:
      return (LRESULT)st->rows.size();
    case RB_GETROWHEIGHT: {
      // wParam is the index of a band, not of a row; a hidden band has no row and gives 0.
      if (!valid(wParam) || st->bands[wParam].row < 0) return 0;
      const RECT& r = st->rows[(size_t)st->bands[wParam].row];
      return r.bottom - r.top;
    }
    case RB_GETBARHEIGHT:
      return st->height;
    case RB_IDTOINDEX:
      // The first band with the id wins if several share it.
      for (size_t i = 0; i < st->bands.size(); ++i)
        if (st->bands[i].info.wID == (UINT)wParam) return (LRESULT)i;
      return -1;
    case RB_HITTEST:
      return lParam ? HitTest(hwnd, st, (RBHITTESTINFO*)lParam) : -1;
    case RB_SETBARINFO: {
      const REBARINFO* in = (const REBARINFO*)lParam;
      if (in == nullptr) return FALSE;
      // Just the handle is kept, and its icon size affects the headers, hence the new layout.
      if (in->fMask & RBIM_IMAGELIST) st->images = in->himl;
      Layout(hwnd, st);
      return TRUE;
    }
    case RB_GETBARINFO: {
      REBARINFO* out = (REBARINFO*)lParam;
      if (out == nullptr) return FALSE;
      if (out->fMask & RBIM_IMAGELIST) out->himl = st->images;
      return TRUE;
    }
    case RB_SETPARENT: {
      HWND old = st->notify;
      // Redirects the notifications only; the bar's parent window, which Layout aligns to, stays
      // the same.
      st->notify = (HWND)wParam;
      return (LRESULT)old;
    }
    case RB_SETBKCOLOR:
    case RB_SETTEXTCOLOR: {
      COLORREF& slot = msg == RB_SETBKCOLOR ? st->back : st->fore;
      COLORREF old = slot;
      slot = (COLORREF)lParam;
      InvalidateRect(hwnd, nullptr, TRUE);
      return (LRESULT)old;
    }
    case RB_GETBKCOLOR:
      return st->back;
    case RB_GETTEXTCOLOR:
      return st->fore;
    case RB_SIZETORECT: {
      const RECT* rc = (const RECT*)lParam;
      if (rc == nullptr) return FALSE;
      // A change of size comes back as WM_SIZE, which lays the bands out for the new width.
      SetWindowPos(hwnd, nullptr, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return TRUE;
    }
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterReBarClass() { RegisterControlClass(REBARCLASSNAME, ReBarProc, CS_DBLCLKS, IDC_ARROW); }

}  // namespace platform
