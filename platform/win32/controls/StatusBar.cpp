// The "msctls_statusbar32" class: a row of parts, each ending at a right edge the owner sets (-1: the
// client's right edge), showing text in up to three tab-separated columns, or drawn by the parent
// (SBT_OWNERDRAW) through WM_DRAWITEM; a simple mode shows one text across the bar.
#include <string>
#include <vector>

#include "win32/BarControls.h"
#include "win32/controls/ControlSupport.h"

namespace platform {
namespace {

// Lays out and paints a status bar from a list of parts, plus one separate part for simple mode.
// Messages change the stored parts and invalidate the area affected; WM_PAINT then goes through
// Paint, PaintPart and DrawPartText, with PartRect working out each rectangle from the current
// client size. FitToParent keeps the bar against its parent's edge on creation and whenever a size
// message arrives. The state lives from WM_NCCREATE to WM_NCDESTROY.
const int kBorderX = 0;    // left of the first part
const int kBorderY = 2;    // above and below the parts
const int kSpacing = 2;    // between parts
const int kTextMargin = 3; // inside a part, left of its text

// One field of the bar. With SBT_OWNERDRAW in kind, data holds the owner's value and text is
// empty; otherwise text is shown and data isn't used. A negative right edge stretches the part to
// the client's edge.
struct Part {
  std::string text;
  UINT kind = 0;  // SBT_ flags
  LPARAM data = 0;
  int right = -1;
};

// The list of parts is never empty: it starts with one and SB_SETPARTS refuses zero, so parts[0]
// needs no check. The simple part is kept apart, so both sets of text survive a change of mode.
struct StatusState {
  std::vector<Part> parts{Part{}};
  Part simple;
  bool simpleMode = false;
  int minHeight = 0;
  HFONT font = nullptr;
  COLORREF background = CLR_DEFAULT;
};

// Walks from the first part, since each left edge depends on the right edge before it. With rights
// 100, 200, -1 and a client 300 wide, the parts span 0..100, 102..200 and 202..300. Outside simple
// mode the index must be below the number of parts.
RECT PartRect(HWND hwnd, const StatusState* st, int index) {
  RECT client;
  GetClientRect(hwnd, &client);
  RECT rc{kBorderX, kBorderY, client.right, client.bottom - kBorderY};
  if (st->simpleMode) return rc;
  for (int i = 0; i <= index; ++i) {
    if (i > 0) rc.left = rc.right + kSpacing;
    int right = st->parts[i].right;
    rc.right = right < 0 || right > client.right ? client.right : right;
    // An edge left of the part's own start gives zero width rather than a negative one: rights
    // 100, 50 make the second part 102..102.
    if (rc.right < rc.left) rc.right = rc.left;
  }
  return rc;
}

// Up to three columns: left, centred, right-aligned, split at tabs.
void DrawPartText(HDC dc, const Part& part, RECT rc) {
  rc.left += kTextMargin;
  rc.right -= 1;
  const UINT base = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  if (part.kind & SBT_NOTABPARSING) {
    DrawText(dc, part.text.c_str(), (int)part.text.size(), &rc, base | DT_LEFT);
    return;
  }
  static const UINT kAlign[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
  size_t start = 0;
  for (int column = 0; column < 3 && start <= part.text.size(); ++column) {
    // The third column isn't searched for tabs and takes the rest of the text. For "\tMid" the
    // first column is empty and skipped, and "Mid" is centred.
    size_t tab = column < 2 ? part.text.find('\t', start) : std::string::npos;
    size_t end = tab == std::string::npos ? part.text.size() : tab;
    if (end > start) DrawText(dc, part.text.c_str() + start, (int)(end - start), &rc, base | kAlign[column]);
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
}

// Draws the edge unless SBT_NOBORDERS is set, then hands the area one pixel inside it to the
// parent or to DrawPartText. The simple part comes with SB_SIMPLEID as its index, which the parent
// sees as itemID.
void PaintPart(HWND hwnd, HDC dc, const Part& part, int index, RECT rc) {
  if (!(part.kind & SBT_NOBORDERS)) DrawEdge(dc, &rc, (part.kind & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
  RECT inside = rc;
  InflateRect(&inside, -1, -1);
  if (part.kind & SBT_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlID = (UINT)GetDlgCtrlID(hwnd);
    dis.itemID = (UINT)index;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = inside;
    dis.itemData = (ULONG_PTR)part.data;
    if (HWND parent = GetParent(hwnd)) SendMessage(parent, WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
    return;
  }
  DrawPartText(dc, part, inside);
}

void Paint(HWND hwnd, StatusState* st, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  if (st->background == CLR_DEFAULT) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
  } else {
    HBRUSH br = CreateSolidBrush(st->background);
    FillRect(dc, &client, br);
    // The brush made here is deleted after use; the system colour brush in the other branch must
    // not be.
    DeleteObject(br);
  }
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(st->font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  if (st->simpleMode) {
    PaintPart(hwnd, dc, st->simple, SB_SIMPLEID, PartRect(hwnd, st, 0));
  } else {
    for (int i = 0; i < (int)st->parts.size(); ++i) PaintPart(hwnd, dc, st->parts[i], i, PartRect(hwnd, st, i));
  }
  SelectObject(dc, oldFont);
}

// The height the bar takes for its font; at least the minimum height set.
int IdealHeight(HWND hwnd, StatusState* st) {
  // A font 16 pixels high gives 16 + 4 + 2 = 22: the border above and below, plus one pixel for
  // each edge line. A minimum height of 30 would raise that to 30.
  int h = ControlTextMetrics(hwnd, st->font).tmHeight + 2 * kBorderY + 2;
  return h < st->minHeight ? st->minHeight : h;
}

// Without CCS_NORESIZE the bar keeps itself along the bottom (or top) of its parent.
void FitToParent(HWND hwnd, StatusState* st) {
  DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
  HWND parent = GetParent(hwnd);
  if ((style & CCS_NORESIZE) || parent == nullptr) return;
  RECT pc;
  GetClientRect(parent, &pc);
  int h = IdealHeight(hwnd, st);
  // The low two style bits give the alignment; any value but CCS_TOP puts the bar at the bottom.
  int y = (style & 3) == CCS_TOP ? 0 : pc.bottom - h;
  RECT now;
  GetWindowRect(hwnd, &now);
  MapWindowPoints(nullptr, parent, (LPPOINT)&now, 2);
  // SetWindowPos below can send WM_SIZE, which calls this function again; stopping once the bar is
  // in place ends that loop.
  if (now.left == 0 && now.top == y && now.right == pc.right && now.bottom == y + h) return;
  SetWindowPos(hwnd, nullptr, 0, y, pc.right, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns null for an index past the last part. The pointer leads into the vector, so it must not
// be kept across SB_SETPARTS, which may move the parts.
Part* PartAt(StatusState* st, UINT index) {
  if (index == SB_SIMPLEID) return &st->simple;
  return index < st->parts.size() ? &st->parts[index] : nullptr;
}

// An owner-drawn part returns the owner's value and leaves the buffer alone. Otherwise the buffer,
// if given, must have room for the text and its terminating zero, as the message carries no size.
// The result has the length in the low word and the flags in the high word.
LRESULT TextOf(const Part* part, LPSTR buffer) {
  if (part->kind & SBT_OWNERDRAW) return part->data;
  if (buffer != nullptr) memcpy(buffer, part->text.c_str(), part->text.size() + 1);
  return MAKELONG(part->text.size(), part->kind);
}

void InvalidatePart(HWND hwnd, StatusState* st, UINT index) {
  // A part that the current mode doesn't show needs no repaint; its change appears when the mode
  // switches.
  if ((index == SB_SIMPLEID) != st->simpleMode) return;
  RECT rc = PartRect(hwnd, st, index == SB_SIMPLEID ? 0 : (int)index);
  InvalidateRect(hwnd, &rc, TRUE);
}

LRESULT CALLBACK StatusBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) AttachControlState<StatusState>(hwnd);
  StatusState* st = ControlState<StatusState>(hwnd);
  if (st == nullptr) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      FreeControlState<StatusState>(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CREATE:
      FitToParent(hwnd, st);
      return 0;
    case WM_SIZE:
      // The bar takes its place from the parent's client area, not from the size in the message,
      // so an owner can simply pass its own WM_SIZE on.
      FitToParent(hwnd, st);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // A DC in wParam is painted on directly, without BeginPaint and EndPaint.
      HDC dc = wParam ? (HDC)wParam : BeginPaint(hwnd, &ps);
      Paint(hwnd, st, dc);
      if (!wParam) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SETFONT:
      st->font = (HFONT)wParam;
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return (LRESULT)st->font;
    case WM_SETTEXT:
      st->parts[0].text = lParam ? (LPCSTR)lParam : "";
      // Without this the parent would still be asked to draw the part instead of the new text
      // being shown; the other flags stay.
      st->parts[0].kind &= ~SBT_OWNERDRAW;
      InvalidatePart(hwnd, st, 0);
      return TRUE;
    case WM_GETTEXTLENGTH:
      return (LRESULT)st->parts[0].text.size();
    case WM_GETTEXT: {
      if (wParam == 0 || lParam == 0) return 0;
      size_t n = st->parts[0].text.size();
      // Leaves room for the terminating zero: a buffer of 4 gets "Rea" from "Ready". The zero
      // check above keeps wParam - 1 from wrapping round.
      if (n > wParam - 1) n = wParam - 1;
      memcpy((char*)lParam, st->parts[0].text.data(), n);
      ((char*)lParam)[n] = 0;
      return (LRESULT)n;
    }
    case SB_SETTEXTA: {
      UINT index = LOBYTE(wParam);
      Part* part = PartAt(st, index);
      if (part == nullptr) return FALSE;
      // The low byte of wParam picks the part and the next byte holds its flags, so 0x0101 means
      // part 1 with SBT_NOBORDERS.
      part->kind = (UINT)wParam & 0xFF00;
      if (part->kind & SBT_OWNERDRAW) {
        part->data = lParam;
        part->text.clear();
      } else {
        part->data = 0;
        part->text = lParam ? (LPCSTR)lParam : "";
      }
      InvalidatePart(hwnd, st, index);
      return TRUE;
    }
    case SB_GETTEXTA:
    case SB_GETTEXTLENGTHA: {
      Part* part = PartAt(st, LOBYTE(wParam));
      if (part == nullptr) return 0;
      return TextOf(part, msg == SB_GETTEXTA ? (LPSTR)lParam : nullptr);
    }
    case SB_SETPARTS: {
      const int* rights = (const int*)lParam;
      if (wParam == 0 || wParam > 256 || rights == nullptr) return FALSE;
      // Parts that remain keep their text and flags, added ones start empty, and those cut off
      // lose their content.
      st->parts.resize(wParam);
      for (size_t i = 0; i < wParam; ++i) st->parts[i].right = rights[i];
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETPARTS: {
      int* rights = (int*)lParam;
      if (rights != nullptr)
        for (size_t i = 0; i < wParam && i < st->parts.size(); ++i) rights[i] = st->parts[i].right;
      // The count is returned even without an array, so a caller can ask for it first and then
      // size the array.
      return (LRESULT)st->parts.size();
    }
    case SB_GETBORDERS: {
      int* b = (int*)lParam;
      if (b == nullptr) return FALSE;
      b[0] = kBorderX;
      b[1] = kBorderY;
      b[2] = kSpacing;
      return TRUE;
    }
    case SB_SETMINHEIGHT:
      // Only stored here; it takes effect at the next FitToParent, for example on WM_SIZE.
      st->minHeight = (int)wParam;
      return 0;
    case SB_SIMPLE:
      if (st->simpleMode != (wParam != 0)) {
        st->simpleMode = wParam != 0;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case SB_ISSIMPLE:
      return st->simpleMode;
    case SB_GETRECT: {
      RECT* rc = (RECT*)lParam;
      // In simple mode each valid index gives the rectangle of the whole bar, as PartRect ignores
      // the index there.
      if (rc == nullptr || wParam >= st->parts.size()) return FALSE;
      *rc = PartRect(hwnd, st, (int)wParam);
      return TRUE;
    }
    case SB_SETBKCOLOR: {
      COLORREF old = st->background;
      // Setting CLR_DEFAULT brings the system face colour back.
      st->background = (COLORREF)lParam;
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterStatusBarClass() { RegisterControlClass(STATUSCLASSNAME, StatusBarProc, CS_DBLCLKS, IDC_ARROW); }

}  // namespace platform
