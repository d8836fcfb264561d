// The "ToolbarWindow32" class: a row (or rows, at TBSTATE_WRAP) of buttons and separators whose
// images come from an image list the bar fills from bitmaps or is given. A click on an enabled
// button sends WM_COMMAND with its id to the notify window (the parent unless TB_SETPARENT moved it);
// check buttons toggle, check groups keep one button down, drop-down buttons send TBN_DROPDOWN.
// With TBSTYLE_TOOLTIPS the bar keeps a tool tip whose texts the notify window gives (TTN_NEEDTEXT).
#include <algorithm>
#include <string>
#include <vector>

#include "win32/BarControls.h"
#include "win32/Registry.h"
#include "win32/controls/ControlSupport.h"

namespace platform {
namespace {

const int kArrowWidth = 14;  // the drop-down part of a button with TBSTYLE_EX_DRAWDDARROWS
const BYTE kStateMask = 0xFF;

// Everything one bar keeps between messages. Buttons are addressed by index inside the code and by
// idCommand in most messages. Rectangles are not stored: Layout works them out again from these
// fields, so a change to a field needs a repaint but leaves no cached positions to correct.
struct ToolbarState {
  std::vector<TBBUTTON> buttons;
  // Runs parallel to buttons: an insert, erase or move in one must be done at the same index in
  // the other, because ButtonWidth reads widths[i] for buttons[i].
  std::vector<int> widths;  // per button; 0 = the bar's button width
  SIZE bitmap{16, 15};
  SIZE button{23, 22};
  // Set by TB_SETBUTTONSIZE. While it is false, a new bitmap size or image list also sets the
  // button size to the image size plus 7 each way; once it is true, the program's size stays.
  bool buttonSizeSet = false;
  HIMAGELIST own = nullptr;  // made from TB_ADDBITMAP; destroyed with the bar
  // The lists drawn from. images may be the same handle as own; lists set by the program are
  // borrowed, and WM_NCDESTROY leaves them alone.
  HIMAGELIST images = nullptr, hot = nullptr, disabled = nullptr;
  HWND notify = nullptr;
  HWND tooltip = nullptr;
  DWORD exStyle = 0;
  // An index into buttons, or -1 for none. Insert and TB_DELETEBUTTON shift it so that it stays on
  // the same button.
  int hotItem = -1;
  int pressed = -1;     // the button held down by the mouse
  bool inside = false;  // the mouse is still over it
  int indent = 0;
  HFONT font = nullptr;
  // Indexed by a button's iString. Texts are appended and not removed while the bar lives, so a
  // string number once handed out keeps its meaning.
  std::vector<std::string> strings;
  int textRows = 1;  // TB_SETMAXTEXTROWS; 0 shows no text
  struct Added {
    HINSTANCE inst;
    UINT_PTR id;
    int first, count;
  };
  std::vector<Added> added;  // what each TB_ADDBITMAP put in the own list, for TB_REPLACEBITMAP
};


// For a separator iBitmap is a width in pixels, not an image number, and a value of 0 or less
// picks the default for the bar's style. The same number is the height of the gap when the
// separator wraps.
int SeparatorWidth(HWND hwnd, const TBBUTTON& b) {
  if (b.iBitmap > 0) return b.iBitmap;
  return (Style(hwnd) & TBSTYLE_FLAT) ? 6 : 8;
}

// The text a button shows: none with no text rows, and in a list bar with mixed buttons only
// the buttons that ask for it.
const std::string* ShownText(HWND hwnd, const ToolbarState* st, const TBBUTTON& b) {
  if (st->textRows == 0 || (b.fsStyle & TBSTYLE_SEP)) return nullptr;
  // iString may be negative or point past the list, since the program sets it freely; both count
  // as no text.
  if (b.iString < 0 || b.iString >= (INT_PTR)st->strings.size()) return nullptr;
  if ((Style(hwnd) & TBSTYLE_LIST) && (st->exStyle & TBSTYLE_EX_MIXEDBUTTONS) && !(b.fsStyle & BTNS_SHOWTEXT))
    return nullptr;
  const std::string* text = &st->strings[(size_t)b.iString];
  // An empty string is reported as no text, so PaintButton centres the image in the whole button
  // instead of keeping room for a blank label.
  return text->empty() ? nullptr : text;
}

// The text of every button measured once per layout; cell is what every button gets at least.
struct Metrics {
  std::vector<SIZE> text;  // per button; 0 x 0 without text
  SIZE most{0, 0};
  SIZE cell{0, 0};
};

const int kTextPad = 6;  // text's room inside the button beyond its extent

// Goes over the buttons once, fetching a DC at the first one that shows text, so a bar without
// text asks for none. Hidden buttons are measured as well, so hiding the one with the longest text
// does not make the others narrower.
Metrics Measure(HWND hwnd, const ToolbarState* st) {
  Metrics m;
  m.text.assign(st->buttons.size(), SIZE{0, 0});
  HDC dc = nullptr;
  HGDIOBJ old = nullptr;
  for (size_t i = 0; i < st->buttons.size(); ++i) {
    const std::string* text = ShownText(hwnd, st, st->buttons[i]);
    if (text == nullptr) continue;
    if (dc == nullptr) {
      dc = GetDC(hwnd);
      old = SelectObject(dc, ControlFont(st->font));
    }
    GetTextExtentPoint32(dc, text->c_str(), (int)text->size(), &m.text[i]);
    m.most.cx = std::max(m.most.cx, m.text[i].cx);
    m.most.cy = std::max(m.most.cy, m.text[i].cy);
  }
  if (dc != nullptr) {
    // The DC's former font goes back in before the release, since a window's DC must not be handed
    // back with the bar's font still selected.
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
  }
  m.cell = st->button;
  // Text widens or heightens the cell by style. With a 23 x 22 button and a largest text of 40 x
  // 13, a normal bar gets a cell of 46 x 37 (40 + 6 wide, 22 + 13 + 2 high). A list bar keeps 23 x
  // 22 here, as 13 + 6 is below 22, and ButtonWidth adds the room beside the image.
  if (m.most.cx > 0) {
    if (Style(hwnd) & TBSTYLE_LIST) {
      m.cell.cy = std::max(m.cell.cy, m.most.cy + kTextPad);
    } else {
      m.cell.cx = std::max(m.cell.cx, m.most.cx + kTextPad);
      m.cell.cy += m.most.cy + 2;
    }
  }
  return m;
}

// Picks a width in rising order of priority: the common cell, the style's text rule, then a width
// set through TB_SETBUTTONINFO. The arrow part is added last, so it comes on top of a set width
// too. Separators leave early and get none of this.
int ButtonWidth(HWND hwnd, const ToolbarState* st, const Metrics& m, size_t i) {
  const TBBUTTON& b = st->buttons[i];
  if (b.fsStyle & TBSTYLE_SEP) return SeparatorWidth(hwnd, b);
  int w = m.cell.cx;
  bool autosize = (b.fsStyle & BTNS_AUTOSIZE) != 0;
  int text = m.text[i].cx;
  if (Style(hwnd) & TBSTYLE_LIST) {
    // Text stands right of the image; mixed bars give room only to the buttons that show it.
    bool mixed = (st->exStyle & TBSTYLE_EX_MIXEDBUTTONS) != 0;
    // With a button width of 23, a text of 30 and a widest text of 50, an autosize button gets 23
    // + 30 + 6 = 59, and one without autosize gets 23 + 50 + 6 = 79, in line with its neighbours.
    if (text > 0) w = st->button.cx + (autosize ? text : m.most.cx) + kTextPad;
    else if (m.most.cx > 0 && !autosize && !mixed) w = st->button.cx + m.most.cx + kTextPad;
  } else if (autosize && m.most.cx > 0) {
    // Autosize lets a button be narrower than the common cell but not than the plain button: a
    // text of 10 gives max(23, 16) = 23, a text of 40 gives 46.
    w = std::max(st->button.cx, text + kTextPad);
  }
  if (st->widths[i] > 0) w = st->widths[i];
  if ((b.fsStyle & TBSTYLE_DROPDOWN) && (st->exStyle & TBSTYLE_EX_DRAWDDARROWS)) w += kArrowWidth;
  return w;
}

// Measures all texts of the bar to answer for one button. Loops should call Measure once and use
// the other overload, as Layout does.
int ButtonWidth(HWND hwnd, const ToolbarState* st, size_t i) { return ButtonWidth(hwnd, st, Measure(hwnd, st), i); }

// Every button's rectangle, hidden ones empty. A wrapped separator ending a row of buttons
// leaves a gap of its width below the row; alone on its row (a bar standing upright) it is that
// gap, as wide as a button.
// Widths come from restored state as well as from the program: a bar's coordinates stop growing
// at a bound far beyond any screen instead of overflowing.
constexpr int kMaxBarExtent = 1 << 24;
// The sum is made in 64 bits and clamped before it is narrowed, so it cannot overflow an int. With
// the bound at 16777216, 16777000 + 1000 yields 16777216.
int Advance(int at, int by) { return (int)std::clamp<long long>((long long)at + by, -kMaxBarExtent, kMaxBarExtent); }

// Walks the buttons left to right from the indent and starts a new row after one with
// TBSTATE_WRAP. The result has one entry per button, in the same order, so callers index it with a
// button index. A hidden button takes no room, and its wrap flag is ignored with it.
std::vector<RECT> Layout(HWND hwnd, const ToolbarState* st) {
  std::vector<RECT> rects(st->buttons.size(), RECT{0, 0, 0, 0});
  Metrics m = Measure(hwnd, st);
  const SIZE cell = m.cell;
  int x = st->indent, y = 0;
  for (size_t i = 0; i < st->buttons.size(); ++i) {
    const TBBUTTON& b = st->buttons[i];
    if (b.fsState & TBSTATE_HIDDEN) continue;
    int w = ButtonWidth(hwnd, st, m, i);
    bool sep = (b.fsStyle & TBSTYLE_SEP) != 0;
    if (sep && (b.fsState & TBSTATE_WRAP)) {
      // The separator is alone when nothing visible stands before it on the row. After three
      // buttons of 23 x 22, a separator 8 wide gets {69, 0, 77, 22} and the next row starts at y =
      // 30. Alone at y = 22 it gets {0, 22, 23, 30}, and the next row starts at 30 as well.
      bool alone = x == st->indent;
      rects[i] = alone ? RECT{x, y, Advance(x, cell.cx), Advance(y, w)} : RECT{x, y, Advance(x, w), Advance(y, cell.cy)};
      x = st->indent;
      y = Advance(y, alone ? w : Advance(cell.cy, w));
      continue;
    }
    rects[i] = RECT{x, y, Advance(x, w), Advance(y, cell.cy)};
    x = Advance(x, w);
    if (b.fsState & TBSTATE_WRAP) {
      x = st->indent;
      y = Advance(y, cell.cy);
    }
  }
  return rects;
}

// The smallest size, measured from the bar's origin, that holds all button rectangles, so the
// indent counts in the width. Hidden buttons have empty rectangles and add nothing; a bar without
// buttons gives 0 x 0.
SIZE Extent(HWND hwnd, const ToolbarState* st) {
  SIZE sz{0, 0};
  for (const RECT& r : Layout(hwnd, st)) {
    if (r.right > sz.cx) sz.cx = r.right;
    if (r.bottom > sz.cy) sz.cy = r.bottom;
  }
  return sz;
}

// The first match wins, so with duplicate ids the later buttons can't be reached by command. The
// id is cut to int before the comparison, which lets negative ids match as well.
int IndexOfCommand(const ToolbarState* st, WPARAM id) {
  for (size_t i = 0; i < st->buttons.size(); ++i)
    if (st->buttons[i].idCommand == (int)id) return (int)i;
  return -1;
}

// PtInRect leaves out the right and bottom edges, so a point on the border of two neighbours
// belongs to the later one, and empty rectangles of hidden buttons can't be hit. separator is
// written on a hit alone; callers set it beforehand.
int HitButton(HWND hwnd, const ToolbarState* st, POINT pt, bool* separator = nullptr) {
  std::vector<RECT> rects = Layout(hwnd, st);
  for (size_t i = 0; i < rects.size(); ++i) {
    if (!PtInRect(&rects[i], pt)) continue;
    if (separator) *separator = (st->buttons[i].fsStyle & TBSTYLE_SEP) != 0;
    return (int)i;
  }
  return -1;
}

// The tool tip's tools follow the buttons: one rectangle tool per button, named by its command
// (adding a tool again moves it).
void SyncTools(HWND hwnd, ToolbarState* st) {
  if (st->tooltip == nullptr) return;
  std::vector<RECT> rects = Layout(hwnd, st);
  for (size_t i = 0; i < st->buttons.size(); ++i) {
    const TBBUTTON& b = st->buttons[i];
    TOOLINFO ti{};
    ti.cbSize = sizeof(ti);
    ti.hwnd = hwnd;
    // The cast through UINT keeps a negative command from being sign-extended to 64 bits.
    // TB_DELETEBUTTON builds the id in the same way, and the two must agree or the tool would not
    // be found.
    ti.uId = (UINT_PTR)(UINT)b.idCommand;
    // The tip asks for its text when it is about to show. That request reaches the bar as
    // WM_NOTIFY and is passed on to the notify window.
    ti.lpszText = LPSTR_TEXTCALLBACK;
    ti.rect = rects[i];
    // Separators and hidden buttons keep a tool with an empty rectangle, which the mouse can't
    // enter. A button hidden after it had a tool so stops showing a tip without the tool being
    // removed.
    if ((b.fsStyle & TBSTYLE_SEP) || (b.fsState & TBSTATE_HIDDEN)) ti.rect = RECT{0, 0, 0, 0};
    SendMessage(st->tooltip, TTM_ADDTOOL, 0, (LPARAM)&ti);
  }
}

// Needed after a change that can move buttons, since the tool tip holds its own copies of the
// rectangles. Where positions stay the same, InvalidateButton is enough.
void Changed(HWND hwnd, ToolbarState* st) {
  SyncTools(hwnd, st);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void InvalidateButton(HWND hwnd, const ToolbarState* st, int index) {
  // Lets callers pass -1 for no button, as SetHot does with hotItem, and an index that no longer
  // exists.
  if (index < 0 || index >= (int)st->buttons.size()) return;
  RECT rc = Layout(hwnd, st)[index];
  InvalidateRect(hwnd, &rc, TRUE);
}

// Moves the hot button after asking the notify window. index must be -1 or a valid index, because
// it is used to read the command; an id of 0 is sent where there is no button on that side.
void SetHot(HWND hwnd, ToolbarState* st, int index, DWORD flags) {
  if (index == st->hotItem) return;
  NMTBHOTITEM nm{};
  nm.hdr = NMHDR{hwnd, (UINT_PTR)GetDlgCtrlID(hwnd), TBN_HOTITEMCHANGE};
  nm.idOld = st->hotItem >= 0 ? st->buttons[st->hotItem].idCommand : 0;
  nm.idNew = index >= 0 ? st->buttons[index].idCommand : 0;
  nm.dwFlags = flags | (index < 0 ? HICF_LEAVING : 0);
  // A nonzero answer refuses the change: hotItem stays as it was and nothing is repainted.
  if (st->notify && SendMessage(st->notify, WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm)) return;
  InvalidateButton(hwnd, st, st->hotItem);
  st->hotItem = index;
  InvalidateButton(hwnd, st, st->hotItem);
}

// A check group is the run of TBSTYLE_GROUP buttons around the one pressed.
void CheckInGroup(ToolbarState* st, int index) {
  auto inGroup = [&](int i) {
    return i >= 0 && i < (int)st->buttons.size() && (st->buttons[i].fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP;
  };
  for (int i = index - 1; inGroup(i); --i) st->buttons[i].fsState &= ~TBSTATE_CHECKED;
  for (int i = index + 1; inGroup(i); ++i) st->buttons[i].fsState &= ~TBSTATE_CHECKED;
  st->buttons[index].fsState |= TBSTATE_CHECKED;
}

void DrawArrow(HDC dc, RECT rc, COLORREF colour) {
  int cx = (rc.left + rc.right) / 2, cy = (rc.top + rc.bottom) / 2;
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  // LineTo leaves out its end point, so the three rows are 5, 3 and 1 pixels long: from cx - 2 to
  // cx + 2, from cx - 1 to cx + 1, and cx alone. Together they form a triangle pointing down.
  for (int row = 0; row < 3; ++row) {
    MoveToEx(dc, cx - 2 + row, cy - 1 + row, nullptr);
    LineTo(dc, cx + 3 - row, cy - 1 + row);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Draws one button into the rectangle Layout gave it: face and edge, arrow part, text, then image.
// The order matters, since the lighter face of a checked button would otherwise cover what is
// drawn on it.
void PaintButton(HWND hwnd, ToolbarState* st, HDC dc, int i, RECT rc) {
  const TBBUTTON& b = st->buttons[i];
  bool flat = (Style(hwnd) & TBSTYLE_FLAT) != 0;
  if (b.fsStyle & TBSTYLE_SEP) {
    // A separator with a command id, or one in a bar that isn't flat, stays an empty gap.
    if (flat && b.idCommand == 0) {
      RECT line = rc;
      if (b.fsState & TBSTATE_WRAP) {
        // The gap between two rows (below the separator's row, or the separator alone on its
        // row): a line across the whole bar.
        const int gapTop = rc.left == st->indent ? rc.top : rc.bottom;
        RECT client;
        GetClientRect(hwnd, &client);
        line = RECT{client.left, gapTop + SeparatorWidth(hwnd, b) / 2 - 1, client.right, 0};
        line.bottom = line.top + 2;
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      } else {
        line.left = (rc.left + rc.right) / 2 - 1;
        line.right = line.left + 2;
        DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
      }
    }
    return;
  }
  bool enabled = (b.fsState & TBSTATE_ENABLED) != 0;
  bool down = (b.fsState & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0;
  bool hot = i == st->hotItem && enabled;
  RECT body = rc;
  bool arrow = (b.fsStyle & TBSTYLE_DROPDOWN) && (st->exStyle & TBSTYLE_EX_DRAWDDARROWS);
  // From here on body is the part without the arrow; text and image are placed in it, so they are
  // centred beside the arrow and not under it.
  if (arrow) body.right -= kArrowWidth;
  if (b.fsState & TBSTATE_CHECKED && !(b.fsState & TBSTATE_PRESSED)) {
    // A checked button shows a lighter face.
    RECT inner = body;
    InflateRect(&inner, -1, -1);
    FillRect(dc, &inner, GetSysColorBrush(COLOR_3DHILIGHT));
  }
  if (!flat) DrawEdge(dc, &body, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  else if (down) DrawEdge(dc, &body, BDR_SUNKENOUTER, BF_RECT);
  else if (hot) DrawEdge(dc, &body, BDR_RAISEDINNER, BF_RECT);
  if (arrow) {
    RECT part{body.right, rc.top, rc.right, rc.bottom};
    if (!flat || hot || down) DrawEdge(dc, &part, (!flat) ? EDGE_RAISED : BDR_RAISEDINNER, BF_RECT);
    DrawArrow(dc, part, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  }
  // With text the image keeps to the top (or, in a list bar, the left) and the text takes the rest.
  const std::string* text = ShownText(hwnd, st, b);
  bool list = (Style(hwnd) & TBSTYLE_LIST) != 0;
  // Text and image both move one pixel right and down while the button is pressed or checked,
  // which gives the pushed-in look.
  int push = down ? 1 : 0;
  if (text != nullptr) {
    RECT area = body;
    if (list) area.left += st->button.cx - 3;
    else area.top += st->button.cy - 3;
    OffsetRect(&area, push, push);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(st->font));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    UINT format = DT_SINGLELINE | DT_END_ELLIPSIS | (list ? DT_VCENTER : DT_CENTER | DT_TOP);
    if (b.fsStyle & BTNS_NOPREFIX) format |= DT_NOPREFIX;
    DrawText(dc, text->c_str(), (int)text->size(), &area, format);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
  }
  HIMAGELIST images = st->images;
  // A disabled button can't be hot, so at most one of these two replacements takes effect. Without
  // a special list the normal one is used.
  if (hot && st->hot) images = st->hot;
  if (!enabled && st->disabled) images = st->disabled;
  // The image number is checked against the list just chosen, which may hold fewer images than the
  // normal one. A negative number is a button without an image.
  if (images == nullptr || b.iBitmap < 0 || b.iBitmap >= ImageList_GetImageCount(images)) return;
  int cx = st->bitmap.cx, cy = st->bitmap.cy;
  ImageList_GetIconSize(images, &cx, &cy);
  RECT imageCell = body;
  // With text the image is centred in the plain button size instead of the whole cell. In a cell
  // 46 wide and 37 high with a 22 high button, a 16 x 15 image stands 15 from the left and 3 from
  // the top.
  if (text != nullptr && list) imageCell.right = imageCell.left + st->button.cx;
  if (text != nullptr && !list) imageCell.bottom = imageCell.top + st->button.cy;
  int x = imageCell.left + (imageCell.right - imageCell.left - cx) / 2 + push;
  int y = imageCell.top + (imageCell.bottom - imageCell.top - cy) / 2 + push;
  // A disabled list already holds images made for that state, so they are drawn as they are.
  // Otherwise the normal image is turned into an icon that DrawState greys; that icon belongs to
  // the caller and has to be destroyed here.
  if (enabled || images == st->disabled) {
    ImageList_Draw(images, b.iBitmap, dc, x, y, ILD_TRANSPARENT);
  } else {
    HICON icon = ImageList_GetIcon(images, b.iBitmap, 0);
    DrawState(dc, nullptr, nullptr, (LPARAM)icon, 0, x, y, cx, cy, DST_ICON | DSS_DISABLED);
    DestroyIcon(icon);
  }
}

void Paint(HWND hwnd, ToolbarState* st, HDC dc, const RECT& clip) {
  if (!(Style(hwnd) & TBSTYLE_TRANSPARENT)) FillRect(dc, &clip, GetSysColorBrush(COLOR_3DFACE));
  std::vector<RECT> rects = Layout(hwnd, st);
  for (size_t i = 0; i < rects.size(); ++i) {
    RECT meet;
    if (st->buttons[i].fsState & TBSTATE_HIDDEN) continue;
    // Separators are painted even when their rectangle lies outside the clip, because the line of
    // a wrapped one runs across the whole bar, below or beside that rectangle.
    if (!IntersectRect(&meet, &rects[i], &clip) && !(st->buttons[i].fsStyle & TBSTYLE_SEP)) continue;
    PaintButton(hwnd, st, dc, (int)i, rects[i]);
  }
}

// Made at the first bitmap, so its image size is the bitmap size in force then. It becomes the
// drawn list unless the program has set one; in that case images added later go into own without
// being shown.
HIMAGELIST EnsureOwnList(ToolbarState* st) {
  if (st->own == nullptr) {
    st->own = ImageList_Create(st->bitmap.cx, st->bitmap.cy, ILC_COLOR32 | ILC_MASK, 8, 8);
    if (st->images == nullptr) st->images = st->own;
  }
  return st->own;
}

// Light grey, the face of classic toolbar bitmaps, shows the bar's own face.
const COLORREF kBitmapFace = RGB(192, 192, 192);

LRESULT AddBitmap(ToolbarState* st, const TBADDBITMAP* add) {
  if (add == nullptr) return -1;
  // Without an instance, nID is itself a bitmap handle that stays the caller's. With one, the
  // bitmap is loaded here and deleted below, after the image list has copied its pixels.
  HBITMAP bmp = add->hInst == nullptr ? (HBITMAP)add->nID : LoadBitmap(add->hInst, MAKEINTRESOURCE(add->nID));
  if (bmp == nullptr) return -1;
  HIMAGELIST list = EnsureOwnList(st);
  int first = ImageList_GetImageCount(list);
  int added = ImageList_AddMasked(list, bmp, kBitmapFace);
  if (add->hInst != nullptr) DeleteObject(bmp);
  if (added < 0) return -1;
  // The count comes from how far the list grew, not from the caller. A bitmap of 48 x 15 added at
  // 16 x 15 to a list of 5 images records first 5 and count 3, and the message returns 5.
  st->added.push_back(ToolbarState::Added{add->hInst, add->nID, first, ImageList_GetImageCount(list) - first});
  return first;
}

// The images one TB_ADDBITMAP gave are drawn from another bitmap in their places.
BOOL ReplaceBitmap(ToolbarState* st, const TBREPLACEBITMAP* r) {
  if (r == nullptr || st->own == nullptr) return FALSE;
  auto it = std::find_if(st->added.begin(), st->added.end(),
                         [&](const ToolbarState::Added& a) { return a.inst == r->hInstOld && a.id == r->nIDOld; });
  if (it == st->added.end()) return FALSE;
  HBITMAP bmp = r->hInstNew == nullptr ? (HBITMAP)r->nIDNew : LoadBitmap(r->hInstNew, MAKEINTRESOURCE(r->nIDNew));
  if (bmp == nullptr) return FALSE;
  // The new bitmap is cut into images in a temporary list, so it goes through the same size and
  // mask colour as in AddBitmap before single images are carried over.
  HIMAGELIST fresh = ImageList_Create(st->bitmap.cx, st->bitmap.cy, ILC_COLOR32 | ILC_MASK, 8, 8);
  ImageList_AddMasked(fresh, bmp, kBitmapFace);
  if (r->hInstNew != nullptr) DeleteObject(bmp);
  // The smallest of three numbers, so images of other bitmaps are not overwritten. With 5
  // recorded, nButtons 0 (taken as all 5) and 3 in the new bitmap, 3 are replaced and the last two
  // keep their old look.
  int count = std::min({it->count, r->nButtons > 0 ? r->nButtons : it->count, ImageList_GetImageCount(fresh)});
  for (int j = 0; j < count; ++j) {
    HICON icon = ImageList_GetIcon(fresh, j, 0);
    ImageList_ReplaceIcon(st->own, it->first + j, icon);
    DestroyIcon(icon);
  }
  ImageList_Destroy(fresh);
  // The record now goes by the new bitmap, so a later TB_REPLACEBITMAP must name that one as the
  // old. first and count stay, as the places in the list are the same.
  it->inst = r->hInstNew;
  it->id = r->nIDNew;
  return count > 0;
}

// Puts the button at the given index; a negative index or one past the end appends. Callers run
// Changed once afterwards, so adding many buttons does not sync the tool tip for each.
void Insert(HWND hwnd, ToolbarState* st, int at, TBBUTTON b) {
  if (at < 0 || at > (int)st->buttons.size()) at = (int)st->buttons.size();
  // A string number past the first 64K is the text itself; the bar keeps a copy.
  if (b.iString >= 0x10000) {
    st->strings.emplace_back((const char*)b.iString);
    b.iString = (INT_PTR)st->strings.size() - 1;
  }
  st->buttons.insert(st->buttons.begin() + at, b);
  st->widths.insert(st->widths.begin() + at, 0);
  // The hot button moves one place right when something is put at or before it: with hotItem 2, an
  // insert at 2 makes it 3.
  if (st->hotItem >= at) ++st->hotItem;
  (void)hwnd;
}

// TB_SAVERESTORE keeps each button as (command, image, state, style).
#pragma pack(push, 1)
struct SavedButton {
  int32_t command;
  int32_t image;
  BYTE state;
  BYTE style;
  WORD reserved;
};
#pragma pack(pop)
static_assert(sizeof(SavedButton) == 12, "saved toolbar button");

LRESULT Notify(ToolbarState* st, NMHDR* hdr);

// Room the notify window may add to the saved data, before the buttons and after each one.
constexpr UINT kSaveExtraRoom = 4096;

// Writes the buttons as one binary value. The notify window is called first with iItem -1, where
// it may raise cbData and put its own data ahead of the buttons, then after each record, where it
// may add more by moving pCurrent on.
BOOL SaveButtons(HWND hwnd, ToolbarState* st, HKEY key, LPCSTR valueName) {
  const UINT own = (UINT)(st->buttons.size() * sizeof(SavedButton));
  // The added 1 rounds up and keeps the vector from being empty. For three buttons own is 36, the
  // vector has (36 + 4096) / 4 + 1 = 1034 entries, and capacity is 4136 bytes.
  std::vector<DWORD> data((own + kSaveExtraRoom) / sizeof(DWORD) + 1, 0);
  const UINT capacity = (UINT)(data.size() * sizeof(DWORD));
  NMTBSAVE nm{};
  nm.hdr = NMHDR{hwnd, (UINT_PTR)GetDlgCtrlID(hwnd), (UINT)TBN_SAVE};
  nm.pData = data.data();
  nm.pCurrent = data.data();
  nm.cbData = own;
  nm.iItem = -1;
  nm.cButtons = (int)st->buttons.size();
  Notify(st, &nm.hdr);
  // Reads nm afresh at each call, because the notify window may have changed its fields since the
  // last one.
  auto used = [&] { return (UINT)((BYTE*)nm.pCurrent - (BYTE*)nm.pData); };
  // The notify window must stay inside the room it asked for, and leave room for the buttons.
  auto sound = [&](UINT need) {
    return nm.pData == data.data() && nm.cbData <= capacity && (BYTE*)nm.pCurrent >= (BYTE*)nm.pData &&
           used() + need <= nm.cbData;
  };
  for (size_t i = 0; i < st->buttons.size(); ++i) {
    if (!sound(sizeof(SavedButton))) return FALSE;
    const TBBUTTON& b = st->buttons[i];
    const SavedButton row{b.idCommand, b.iBitmap, b.fsState, b.fsStyle, 0};
    memcpy(nm.pCurrent, &row, sizeof row);
    nm.pCurrent += sizeof row / sizeof(DWORD);
    nm.iItem = (int)i;
    nm.tbButton = b;
    Notify(st, &nm.hdr);
  }
  // Checks once more, since the last notification may have moved pCurrent. What gets stored is the
  // part up to pCurrent, which can be less than cbData.
  if (!sound(0)) return FALSE;
  return RegSetValueEx(key, valueName, 0, REG_BINARY, (const BYTE*)data.data(), used()) == ERROR_SUCCESS;
}

// Reads the value, lets the notify window adjust or refuse it, and builds the new buttons aside.
// The old ones are dropped after all checks have passed, so a return of FALSE leaves the bar's
// buttons as they were.
BOOL RestoreButtons(HWND hwnd, ToolbarState* st, HKEY key, LPCSTR valueName) {
  DWORD type = 0, size = 0;
  if (RegQueryValueEx(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_BINARY)
    return FALSE;
  // One entry more than the whole DWORDs, so a size that isn't a multiple of 4 still fits and
  // data() is a real buffer for an empty value.
  std::vector<DWORD> data(size / sizeof(DWORD) + 1, 0);
  if (RegQueryValueEx(key, valueName, nullptr, &type, (LPBYTE)data.data(), &size) != ERROR_SUCCESS) return FALSE;
  NMTBRESTORE nm{};
  nm.hdr = NMHDR{hwnd, (UINT_PTR)GetDlgCtrlID(hwnd), (UINT)TBN_RESTORE};
  nm.pData = data.data();
  nm.pCurrent = data.data();
  nm.cbData = size;
  nm.iItem = -1;
  nm.cButtons = (int)(size / sizeof(SavedButton));
  nm.cbBytesPerRecord = (int)sizeof(SavedButton);
  if (size % sizeof(SavedButton) != 0) nm.cButtons = 0;  // not ours, unless the notify window knows it
  // In this first call, with iItem -1, a nonzero answer cancels the restore. The answers to the
  // calls for single buttons are not looked at.
  if (Notify(st, &nm.hdr)) return FALSE;
  // Whatever the notify window said, the records must lie inside the data read.
  const BYTE* end = (const BYTE*)data.data() + size;
  const BYTE* at = (const BYTE*)nm.pCurrent;
  // A value of 40 bytes isn't a multiple of 12, so cButtons starts at 0 and would be refused. If
  // the notify window skips 4 bytes of its own and sets cButtons to 3, 36 bytes remain for 3 * 12
  // and the data is accepted. An empty value passes and leaves a bar without buttons.
  if (nm.pData != data.data() || at < (const BYTE*)data.data() || at > end || nm.cButtons < 0 ||
      nm.cbBytesPerRecord < (int)sizeof(SavedButton) || (nm.cButtons == 0 && size % sizeof(SavedButton) != 0) ||
      (size_t)(end - at) < (size_t)nm.cButtons * (size_t)nm.cbBytesPerRecord)
    return FALSE;
  // Copied before the loop, so the count and step that were checked stay in use even if the notify
  // window changes nm during the later calls.
  const int count = nm.cButtons, step = nm.cbBytesPerRecord;
  std::vector<TBBUTTON> buttons;
  for (int i = 0; i < count; ++i, at += step) {
    SavedButton r;
    // Copied out instead of read in place, as a step chosen by the notify window need not keep the
    // records aligned.
    memcpy(&r, at, sizeof r);
    nm.iItem = i;
    // Points behind the fixed record, where a notify window using longer records finds its own
    // bytes. The loop itself moves by at and does not read this back.
    nm.pCurrent = (DWORD*)(at + sizeof r);
    nm.tbButton = TBBUTTON{};
    nm.tbButton.idCommand = r.command;
    nm.tbButton.iBitmap = r.image;
    nm.tbButton.fsState = r.state;
    nm.tbButton.fsStyle = r.style;
    Notify(st, &nm.hdr);
    // Taken after the notification, so whatever the notify window filled in, such as text or
    // dwData that the record lacks, ends up in the button.
    buttons.push_back(nm.tbButton);
  }
  st->buttons.clear();
  st->widths.clear();
  for (const TBBUTTON& b : buttons) Insert(hwnd, st, -1, b);
  st->hotItem = st->pressed = -1;
  return TRUE;
}

BOOL SaveRestore(HWND hwnd, ToolbarState* st, bool save, const TBSAVEPARAMS* p) {
  if (p == nullptr) return FALSE;
  HKEY key = nullptr;
  // Opens the key or creates it, for saving and restoring alike. A restore from a key that did not
  // exist therefore fails later, when its value is queried.
  if (RegCreateKeyEx(p->hkr, p->pszSubKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return FALSE;
  const BOOL ok = save ? SaveButtons(hwnd, st, key, p->pszValueName) : RestoreButtons(hwnd, st, key, p->pszValueName);
  RegCloseKey(key);
  return ok;
}

// Fills the header and, for a valid index, a copy of the button and its rectangle. With a negative
// index iItem is -1 and the other fields keep what the caller put there, so nm should start
// zeroed.
void FillNotify(HWND hwnd, ToolbarState* st, NMTOOLBAR& nm, UINT code, int index) {
  nm.hdr = NMHDR{hwnd, (UINT_PTR)GetDlgCtrlID(hwnd), code};
  nm.iItem = index >= 0 ? st->buttons[index].idCommand : -1;
  if (index >= 0) {
    nm.tbButton = st->buttons[index];
    nm.rcButton = Layout(hwnd, st)[index];
  }
}

// Returns 0 when there is no notify window, which callers take as no objection.
LRESULT Notify(ToolbarState* st, NMHDR* hdr) {
  return st->notify ? SendMessage(st->notify, WM_NOTIFY, hdr->idFrom, (LPARAM)hdr) : 0;
}

// The tip sees no mouse messages of the bar's window by itself, so each one it needs is handed
// over as a MSG. Time and cursor position are left at zero.
void Relay(ToolbarState* st, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (st->tooltip == nullptr) return;
  MSG m{hwnd, msg, wParam, lParam, 0, {}};
  SendMessage(st->tooltip, TTM_RELAYEVENT, 0, (LPARAM)&m);
}

// Starts a press, or sends TBN_DROPDOWN and stops there. Disabled buttons and separators ignore
// the click. The command itself is sent by MouseUp, once the button is let go.
void MouseDown(HWND hwnd, ToolbarState* st, POINT pt) {
  int i = HitButton(hwnd, st, pt);
  if (i < 0) return;
  TBBUTTON& b = st->buttons[i];
  if ((b.fsStyle & TBSTYLE_SEP) || !(b.fsState & TBSTATE_ENABLED)) return;
  if (b.fsStyle & TBSTYLE_DROPDOWN) {
    RECT rc = Layout(hwnd, st)[i];
    // Without drawn arrows the whole button opens the drop-down and a click sends no WM_COMMAND.
    // With them the last 14 pixels do: for a button from 0 to 37 that is x = 23 and up, and the
    // rest is a normal button.
    bool onArrow = !(st->exStyle & TBSTYLE_EX_DRAWDDARROWS) || pt.x >= rc.right - kArrowWidth;
    if (onArrow) {
      NMTOOLBAR nm{};
      FillNotify(hwnd, st, nm, TBN_DROPDOWN, i);
      Notify(st, &nm.hdr);
      // Nothing of the button is touched after the notification, whose handler may have changed
      // the list that b points into.
      return;
    }
  }
  b.fsState |= TBSTATE_PRESSED;
  st->pressed = i;
  st->inside = true;
  // With the capture the bar also gets moves and the release outside its window, so a press can't
  // stay stuck when the mouse is let go elsewhere.
  SetCapture(hwnd);
  InvalidateButton(hwnd, st, i);
}

void MouseUp(HWND hwnd, ToolbarState* st, POINT pt) {
  int i = st->pressed;
  if (i < 0) return;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler would
  // otherwise treat this normal end as a press taken away.
  st->pressed = -1;
  if (GetCapture() == hwnd) ReleaseCapture();
  if (i >= (int)st->buttons.size()) return;
  TBBUTTON& b = st->buttons[i];
  b.fsState &= ~TBSTATE_PRESSED;
  InvalidateButton(hwnd, st, i);
  RECT rc = Layout(hwnd, st)[i];
  // Letting go outside the button cancels the click. The enabled state is tested again because the
  // program may have disabled the button while it was held.
  if (!PtInRect(&rc, pt) || !(b.fsState & TBSTATE_ENABLED)) return;
  if ((b.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP) {
    CheckInGroup(st, i);
    InvalidateRect(hwnd, nullptr, TRUE);
  } else if (b.fsStyle & TBSTYLE_CHECK) {
    // The check state changes before WM_COMMAND goes out, so a handler asking TB_ISBUTTONCHECKED
    // gets the new one. The repaint asked for above comes later and shows it too.
    b.fsState ^= TBSTATE_CHECKED;
  }
  int id = b.idCommand;
  if (st->notify) SendMessage(st->notify, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)hwnd);
}

LRESULT SetButtonInfo(HWND hwnd, ToolbarState* st, WPARAM which, const TBBUTTONINFO* info) {
  if (info == nullptr) return FALSE;
  // which is an index with TBIF_BYINDEX and a command id without it; GetButtonInfo reads it in the
  // same way.
  int i = (info->dwMask & TBIF_BYINDEX) ? (int)which : IndexOfCommand(st, which);
  if (i < 0 || i >= (int)st->buttons.size()) return FALSE;
  TBBUTTON& b = st->buttons[i];
  if (info->dwMask & TBIF_COMMAND) b.idCommand = info->idCommand;
  if (info->dwMask & TBIF_IMAGE) b.iBitmap = info->iImage;
  if (info->dwMask & TBIF_STATE) b.fsState = info->fsState;
  if (info->dwMask & TBIF_STYLE) b.fsStyle = info->fsStyle;
  if (info->dwMask & TBIF_LPARAM) b.dwData = info->lParam;
  if (info->dwMask & TBIF_SIZE) {
    // Comes after the style was stored, so a message that turns a button into a separator and
    // gives a size has that size taken as the separator's width.
    if (b.fsStyle & TBSTYLE_SEP) b.iBitmap = info->cx;
    else st->widths[i] = info->cx;
  }
  if (info->dwMask & TBIF_TEXT) {
    // The text is added as a new string instead of overwriting the old one, because other buttons
    // may use the same string number. A null text becomes an empty string, which shows as none.
    st->strings.push_back(info->pszText ? info->pszText : "");
    b.iString = (INT_PTR)st->strings.size() - 1;
  }
  Changed(hwnd, st);
  return TRUE;
}

LRESULT GetButtonInfo(HWND hwnd, ToolbarState* st, WPARAM which, TBBUTTONINFO* info) {
  if (info == nullptr) return -1;
  int i = (info->dwMask & TBIF_BYINDEX) ? (int)which : IndexOfCommand(st, which);
  if (i < 0 || i >= (int)st->buttons.size()) return -1;
  const TBBUTTON& b = st->buttons[i];
  if (info->dwMask & TBIF_COMMAND) info->idCommand = b.idCommand;
  if (info->dwMask & TBIF_IMAGE) info->iImage = b.iBitmap;
  if (info->dwMask & TBIF_STATE) info->fsState = b.fsState;
  if (info->dwMask & TBIF_STYLE) info->fsStyle = b.fsStyle;
  if (info->dwMask & TBIF_LPARAM) info->lParam = b.dwData;
  // The width as laid out, with text room and arrow part included, not the bare number kept in
  // widths.
  if (info->dwMask & TBIF_SIZE) info->cx = (WORD)ButtonWidth(hwnd, st, (size_t)i);
  if ((info->dwMask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
    std::string text = b.iString >= 0 && b.iString < (INT_PTR)st->strings.size() ? st->strings[b.iString] : "";
    // Cuts a longer text to cchText - 1 characters and still ends it with a zero.
    lstrcpyn(info->pszText, text.c_str(), info->cchText);
  }
  // Success gives the button's index, which may be 0; failure is -1, so the result can't be tested
  // as a plain true or false.
  return i;
}

// The state bit a TB_ENABLEBUTTON-like message changes, and whether "on" sets it.
bool StateMessage(UINT msg, BYTE* bit) {
  switch (msg) {
    case TB_ENABLEBUTTON: *bit = TBSTATE_ENABLED; return true;
    case TB_CHECKBUTTON: *bit = TBSTATE_CHECKED; return true;
    case TB_PRESSBUTTON: *bit = TBSTATE_PRESSED; return true;
    case TB_HIDEBUTTON: *bit = TBSTATE_HIDDEN; return true;
    case TB_INDETERMINATE: *bit = TBSTATE_INDETERMINATE; return true;
    case TB_MARKBUTTON: *bit = TBSTATE_MARKED; return true;
    case TB_ISBUTTONENABLED: *bit = TBSTATE_ENABLED; return false;
    case TB_ISBUTTONCHECKED: *bit = TBSTATE_CHECKED; return false;
    case TB_ISBUTTONPRESSED: *bit = TBSTATE_PRESSED; return false;
    case TB_ISBUTTONHIDDEN: *bit = TBSTATE_HIDDEN; return false;
    case TB_ISBUTTONINDETERMINATE: *bit = TBSTATE_INDETERMINATE; return false;
    // The numbers between the first and last of these messages are not all listed here. A bit of 0
    // marks such a one, and the caller hands it to DefWindowProc.
    default: *bit = 0; return false;
  }
}

// The state is attached at WM_NCCREATE and freed at WM_NCDESTROY; messages outside that span find
// none and get default handling. The block of state messages is served first, the rest by the
// switch. Handlers that can alter positions end in Changed, those that alter a single look in
// InvalidateButton.
LRESULT CALLBACK ToolbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    ToolbarState* st = AttachControlState<ToolbarState>(hwnd);
    st->notify = GetParent(hwnd);
  }
  ToolbarState* st = ControlState<ToolbarState>(hwnd);
  if (st == nullptr) return DefWindowProc(hwnd, msg, wParam, lParam);
  if (msg >= TB_ENABLEBUTTON && msg <= TB_ISBUTTONINDETERMINATE) {
    BYTE bit = 0;
    bool change = StateMessage(msg, &bit);
    int i = IndexOfCommand(st, wParam);
    if (bit == 0) return DefWindowProc(hwnd, msg, wParam, lParam);
    if (i < 0) return change ? FALSE : 0;
    TBBUTTON& b = st->buttons[i];
    if (!change) return (b.fsState & bit) != 0;
    BYTE before = b.fsState;
    if (LOWORD(lParam)) b.fsState |= bit;
    else b.fsState &= ~bit;
    // Disabling a button also lets it up, so it isn't drawn sunken while it can't be used.
    if (bit == TBSTATE_ENABLED && !(b.fsState & TBSTATE_ENABLED)) b.fsState &= ~TBSTATE_PRESSED;
    if (before != b.fsState) {
      // Hiding or showing shifts the buttons behind it, so the tool rectangles have to follow. The
      // other bits change the look of this one button, and a message that changes nothing causes
      // no repaint.
      if (bit == TBSTATE_HIDDEN) Changed(hwnd, st);
      else InvalidateButton(hwnd, st, i);
    }
    return TRUE;
  }
  switch (msg) {
    case WM_NCDESTROY:
      // Has to come before FreeControlState, which ends the life of st; after it only hwnd may be
      // used.
      if (st->own) ImageList_Destroy(st->own);
      FreeControlState<ToolbarState>(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CREATE:
      if (Style(hwnd) & TBSTYLE_TOOLTIPS) {
        st->tooltip = CreateWindowEx(0, TOOLTIPS_CLASS, "", WS_POPUP, 0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
      }
      return 0;
    case WM_DESTROY:
      if (st->tooltip && IsWindow(st->tooltip)) DestroyWindow(st->tooltip);
      st->tooltip = nullptr;
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // A DC in wParam means the caller wants the bar drawn there. The whole client area is then
      // painted, and BeginPaint and EndPaint are both skipped.
      HDC dc = wParam ? (HDC)wParam : BeginPaint(hwnd, &ps);
      RECT clip;
      if (wParam) GetClientRect(hwnd, &clip);
      else clip = ps.rcPaint;
      HGDIOBJ old = SelectObject(dc, ControlFont(st->font));
      Paint(hwnd, st, dc, clip);
      SelectObject(dc, old);
      if (!wParam) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the background as erased, since Paint fills the face itself just before the buttons
      // are drawn.
      return 1;
    case WM_SETFONT:
      st->font = (HFONT)wParam;
      return 0;
    case WM_GETFONT:
      return (LRESULT)st->font;
    case WM_NOTIFY: {
      // Tool tips ask the bar for texts; the notify window answers.
      NMHDR* hdr = (NMHDR*)lParam;
      // The tip's answer is written into the structure behind lParam, so passing the same pointer
      // on lets the notify window fill it directly.
      if (hdr != nullptr && hdr->hwndFrom == st->tooltip && st->notify) return SendMessage(st->notify, WM_NOTIFY, wParam, lParam);
      return 0;
    }
    case WM_MOUSEMOVE: {
      Relay(st, hwnd, msg, wParam, lParam);
      // The casts to short keep negative coordinates, which occur when the mouse is left of or
      // above the bar during capture.
      POINT pt{(short)LOWORD(lParam), (short)HIWORD(lParam)};
      // While a button is held, moving off it lets it up on screen and moving back presses it
      // again. Hot tracking rests meanwhile, and inside limits the repaints to actual crossings.
      if (st->pressed >= 0) {
        RECT rc = Layout(hwnd, st)[st->pressed];
        bool inside = PtInRect(&rc, pt) != FALSE;
        if (inside != st->inside) {
          st->inside = inside;
          if (inside) st->buttons[st->pressed].fsState |= TBSTATE_PRESSED;
          else st->buttons[st->pressed].fsState &= ~TBSTATE_PRESSED;
          InvalidateButton(hwnd, st, st->pressed);
        }
        return 0;
      }
      if (Style(hwnd) & TBSTYLE_FLAT) {
        bool sep = false;
        int i = HitButton(hwnd, st, pt, &sep);
        if (sep || (i >= 0 && !(st->buttons[i].fsState & TBSTATE_ENABLED))) i = -1;
        SetHot(hwnd, st, i, HICF_MOUSE);
        // A request for WM_MOUSELEAVE is used up once that message has been sent, so it is renewed
        // on each move; without it the last button would stay hot after the mouse has gone.
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&tme);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      Relay(st, hwnd, msg, wParam, lParam);
      if (st->pressed < 0) SetHot(hwnd, st, -1, HICF_MOUSE);
      return 0;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second press of a quick pair arrives as this message.
    // Treating it as a normal press keeps fast clicks from losing every other command.
    case WM_LBUTTONDBLCLK:
      Relay(st, hwnd, msg, wParam, lParam);
      MouseDown(hwnd, st, POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)});
      return 0;
    case WM_LBUTTONUP:
      Relay(st, hwnd, msg, wParam, lParam);
      MouseUp(hwnd, st, POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)});
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      Relay(st, hwnd, msg, wParam, lParam);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CAPTURECHANGED:
      // Reached when another window takes the capture in mid-press: the button comes up and no
      // command is sent. A normal release has already set pressed to -1 in MouseUp.
      if (st->pressed >= 0 && (HWND)lParam != hwnd) {
        if (st->pressed < (int)st->buttons.size()) st->buttons[st->pressed].fsState &= ~TBSTATE_PRESSED;
        InvalidateButton(hwnd, st, st->pressed);
        st->pressed = -1;
      }
      return 0;
    case TB_SETSTATE: {
      int i = IndexOfCommand(st, wParam);
      if (i < 0) return FALSE;
      st->buttons[i].fsState = (BYTE)(LOWORD(lParam) & kStateMask);
      // The whole state byte is replaced, hidden and wrap bits included, so the layout may change
      // and not just the look.
      Changed(hwnd, st);
      return TRUE;
    }
    case TB_GETSTATE: {
      int i = IndexOfCommand(st, wParam);
      return i < 0 ? -1 : st->buttons[i].fsState;
    }
    case TB_ADDBITMAP:
      return AddBitmap(st, (const TBADDBITMAP*)lParam);
    case TB_ADDBUTTONSA:
    case TB_INSERTBUTTONA: {
      const TBBUTTON* b = (const TBBUTTON*)lParam;
      if (b == nullptr) return FALSE;
      if (msg == TB_ADDBUTTONSA) {
        // wParam counts the entries of the array at lParam; appending each one keeps their order.
        for (UINT i = 0; i < (UINT)wParam; ++i) Insert(hwnd, st, -1, b[i]);
      } else {
        Insert(hwnd, st, (int)wParam, *b);
      }
      Changed(hwnd, st);
      return TRUE;
    }
    case TB_DELETEBUTTON: {
      if (wParam >= st->buttons.size()) return FALSE;
      NMTOOLBAR nm{};
      // Sent while the button is still in the list, so the notify window gets its data and can
      // free what dwData refers to. The tool is removed next, while the command that names it can
      // still be read.
      FillNotify(hwnd, st, nm, TBN_DELETINGBUTTON, (int)wParam);
      Notify(st, &nm.hdr);
      if (st->tooltip) {
        TOOLINFO ti{};
        ti.cbSize = sizeof(ti);
        ti.hwnd = hwnd;
        ti.uId = (UINT_PTR)(UINT)st->buttons[wParam].idCommand;
        SendMessage(st->tooltip, TTM_DELTOOL, 0, (LPARAM)&ti);
      }
      st->buttons.erase(st->buttons.begin() + (long)wParam);
      st->widths.erase(st->widths.begin() + (long)wParam);
      if (st->hotItem == (int)wParam) st->hotItem = -1;
      else if (st->hotItem > (int)wParam) --st->hotItem;
      if (st->pressed == (int)wParam) st->pressed = -1;
      Changed(hwnd, st);
      return TRUE;
    }
    case TB_MOVEBUTTON: {
      size_t from = wParam, to = (size_t)lParam;
      if (from >= st->buttons.size() || to >= st->buttons.size()) return FALSE;
      TBBUTTON b = st->buttons[from];
      int w = st->widths[from];
      st->buttons.erase(st->buttons.begin() + (long)from);
      st->widths.erase(st->widths.begin() + (long)from);
      // The target counts in the list without the moved button. Moving 0 to 2 in A, B, C first
      // leaves B, C and then inserts at 2, its end, giving B, C, A.
      st->buttons.insert(st->buttons.begin() + (long)to, b);
      st->widths.insert(st->widths.begin() + (long)to, w);
      st->hotItem = -1;
      Changed(hwnd, st);
      return TRUE;
    }
    case TB_GETBUTTON: {
      if (wParam >= st->buttons.size() || lParam == 0) return FALSE;
      *(TBBUTTON*)lParam = st->buttons[wParam];
      return TRUE;
    }
    case TB_BUTTONCOUNT:
      return (LRESULT)st->buttons.size();
    case TB_COMMANDTOINDEX:
      return IndexOfCommand(st, wParam);
    case TB_SAVERESTOREA:
      if (!SaveRestore(hwnd, st, wParam != 0, (const TBSAVEPARAMS*)lParam)) return FALSE;
      // Saving leaves the bar as it was; a restore has replaced the buttons, so tools and picture
      // must follow.
      if (!wParam) Changed(hwnd, st);
      return TRUE;
    case TB_CUSTOMIZE:
      RunCustomizeDialog(hwnd, st->notify);
      return 0;
    case TB_SETMAXTEXTROWS:
      // Texts are drawn on a single line, so any number above 0 has the same effect as 1; negative
      // numbers count as 0.
      st->textRows = std::max(0, (int)wParam);
      Changed(hwnd, st);
      return TRUE;
    case TB_GETTEXTROWS:
      return st->textRows;
    case TB_REPLACEBITMAP:
      if (!ReplaceBitmap(st, (const TBREPLACEBITMAP*)lParam)) return FALSE;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TB_ADDSTRINGA: {
      int first = (int)st->strings.size();
      if (wParam != 0) {
        char buf[512];
        int n = LoadString((HINSTANCE)wParam, (UINT)lParam, buf, (int)sizeof(buf));
        if (n <= 0) return -1;
        st->strings.emplace_back(buf, (size_t)n);
        return first;
      }
      // Without an instance, lParam is a run of zero-ended strings closed by an empty one. With
      // two strings present, New and Open become numbers 2 and 3, and 2 is returned.
      for (const char* s = (const char*)lParam; s != nullptr && *s; s += strlen(s) + 1) st->strings.emplace_back(s);
      return first;
    }
    case TB_GETBUTTONTEXTA: {
      int i = IndexOfCommand(st, wParam);
      if (i < 0) return -1;
      INT_PTR s = st->buttons[i].iString;
      std::string text = s >= 0 && s < (INT_PTR)st->strings.size() ? st->strings[s] : "";
      // The message carries no buffer size, so the caller's buffer must hold the text and its
      // ending zero. A null lParam asks for the length alone, which does not count that zero.
      if (lParam) memcpy((char*)lParam, text.c_str(), text.size() + 1);
      return (LRESULT)text.size();
    }
    case TB_GETITEMRECT:
    case TB_GETRECT: {
      int i = msg == TB_GETRECT ? IndexOfCommand(st, wParam) : (int)wParam;
      if (i < 0 || i >= (int)st->buttons.size() || lParam == 0) return FALSE;
      if (st->buttons[i].fsState & TBSTATE_HIDDEN) return FALSE;
      *(RECT*)lParam = Layout(hwnd, st)[i];
      return TRUE;
    }
    case TB_BUTTONSTRUCTSIZE:
      return 0;
    case TB_SETBUTTONSIZE:
      // A width or height of 0 is raised to 1, so a button does not vanish from layout and hit
      // testing.
      st->button = SIZE{LOWORD(lParam) ? (LONG)LOWORD(lParam) : 1, HIWORD(lParam) ? (LONG)HIWORD(lParam) : 1};
      st->buttonSizeSet = true;
      Changed(hwnd, st);
      return TRUE;
    case TB_GETBUTTONSIZE:
    {
      // Reports the cell with the room for text, which can be larger than the size given to
      // TB_SETBUTTONSIZE.
      SIZE cell = Measure(hwnd, st).cell;
      return MAKELONG(cell.cx, cell.cy);
    }
    case TB_SETBITMAPSIZE: {
      SIZE sz{(LONG)LOWORD(lParam), (LONG)HIWORD(lParam)};
      if (sz.cx == st->bitmap.cx && sz.cy == st->bitmap.cy) return TRUE;
      if (st->own && ImageList_GetImageCount(st->own) > 0) return FALSE;  // images of the old size exist
      st->bitmap = sz;
      if (st->own) ImageList_SetIconSize(st->own, sz.cx, sz.cy);
      // Keeps the margin of the default sizes, where 16 x 15 goes with 23 x 22; a bitmap size of
      // 24 x 24 gives buttons of 31 x 31.
      if (!st->buttonSizeSet) st->button = SIZE{sz.cx + 7, sz.cy + 7};
      Changed(hwnd, st);
      return TRUE;
    }
    case TB_AUTOSIZE: {
      HWND parent = GetParent(hwnd);
      if ((Style(hwnd) & CCS_NORESIZE) || parent == nullptr) return 0;
      RECT pc;
      GetClientRect(parent, &pc);
      SIZE sz = Extent(hwnd, st);
      // The low two style bits hold the position, and CCS_BOTTOM has both set, so they are
      // compared as a whole. In a parent 400 high, a bar 22 high goes to y = 378; with other
      // positions it goes to the top.
      int y = (Style(hwnd) & 3) == CCS_BOTTOM ? pc.bottom - sz.cy : 0;
      SetWindowPos(hwnd, nullptr, 0, y, pc.right, sz.cy, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case TB_GETTOOLTIPS:
      return (LRESULT)st->tooltip;
    case TB_SETTOOLTIPS:
      st->tooltip = (HWND)wParam;
      SyncTools(hwnd, st);
      return 0;
    case TB_SETPARENT: {
      HWND old = st->notify;
      // Redirects notifications and commands; the window's real parent stays, and TB_AUTOSIZE
      // still measures against that one.
      st->notify = (HWND)wParam;
      return (LRESULT)old;
    }
    case TB_GETROWS: {
      int rows = st->buttons.empty() ? 0 : 1;
      // The last button is left out, since a wrap there has nothing to put on a further row.
      for (size_t i = 0; i + 1 < st->buttons.size(); ++i)
        if (!(st->buttons[i].fsState & TBSTATE_HIDDEN) && (st->buttons[i].fsState & TBSTATE_WRAP)) ++rows;
      return rows;
    }
    case TB_SETCMDID:
      if (wParam >= st->buttons.size()) return FALSE;
      st->buttons[wParam].idCommand = (int)lParam;
      SyncTools(hwnd, st);
      return TRUE;
    case TB_CHANGEBITMAP: {
      int i = IndexOfCommand(st, wParam);
      if (i < 0) return FALSE;
      st->buttons[i].iBitmap = (int)LOWORD(lParam);
      InvalidateButton(hwnd, st, i);
      return TRUE;
    }
    case TB_GETBITMAP: {
      int i = IndexOfCommand(st, wParam);
      return i < 0 ? 0 : st->buttons[i].iBitmap;
    }
    case TB_SETINDENT:
      st->indent = (int)wParam;
      Changed(hwnd, st);
      return TRUE;
    case TB_SETIMAGELIST:
    case TB_SETHOTIMAGELIST:
    case TB_SETDISABLEDIMAGELIST: {
      // The three messages differ in the slot they fill. The old list is returned and not
      // destroyed, so the program decides what becomes of it.
      HIMAGELIST* slot = msg == TB_SETIMAGELIST ? &st->images : msg == TB_SETHOTIMAGELIST ? &st->hot : &st->disabled;
      HIMAGELIST old = *slot;
      *slot = (HIMAGELIST)lParam;
      if (msg == TB_SETIMAGELIST && *slot != nullptr) {
        int cx = 0, cy = 0;
        // The normal list sets the bitmap size for the bar, and the button size too unless the
        // program fixed it. The hot and disabled lists have no say in the layout.
        if (ImageList_GetIconSize(*slot, &cx, &cy)) {
          st->bitmap = SIZE{cx, cy};
          if (!st->buttonSizeSet) st->button = SIZE{cx + 7, cy + 7};
        }
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return (LRESULT)old;
    }
    case TB_GETIMAGELIST:
      return (LRESULT)st->images;
    case TB_GETHOTIMAGELIST:
      return (LRESULT)st->hot;
    case TB_GETDISABLEDIMAGELIST:
      return (LRESULT)st->disabled;
    case TB_SETSTYLE:
      SetWindowLong(hwnd, GWL_STYLE, (LONG)lParam);
      Changed(hwnd, st);
      return 0;
    case TB_GETSTYLE:
      return Style(hwnd);
    case TB_SETBUTTONINFOA:
      return SetButtonInfo(hwnd, st, wParam, (const TBBUTTONINFO*)lParam);
    case TB_GETBUTTONINFOA:
      return GetButtonInfo(hwnd, st, wParam, (TBBUTTONINFO*)lParam);
    case TB_HITTEST: {
      if (lParam == 0) return -1;
      bool sep = false;
      int i = HitButton(hwnd, st, *(const POINT*)lParam, &sep);
      if (i < 0) return -1;
      return sep ? -i : i;
    }
    case TB_GETHOTITEM:
      return st->hotItem;
    case TB_SETHOTITEM: {
      int old = st->hotItem;
      int i = (int)wParam;
      // An index out of range clears the hot button. The notify window can refuse this change as
      // well; the former index is returned in either case.
      SetHot(hwnd, st, i >= 0 && i < (int)st->buttons.size() ? i : -1, HICF_OTHER);
      return old;
    }
    case TB_GETMAXSIZE: {
      if (lParam == 0) return FALSE;
      *(SIZE*)lParam = Extent(hwnd, st);
      return TRUE;
    }
    case TB_SETEXTENDEDSTYLE: {
      DWORD old = st->exStyle;
      st->exStyle = (DWORD)lParam;
      Changed(hwnd, st);
      return old;
    }
    case TB_GETEXTENDEDSTYLE:
      return st->exStyle;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Has to run before a toolbar window is created. CS_DBLCLKS is what makes Windows send
// WM_LBUTTONDBLCLK, which ToolbarProc handles as another press.
void RegisterToolbarClass() { RegisterControlClass(TOOLBARCLASSNAME, ToolbarProc, CS_DBLCLKS, IDC_ARROW); }

}  // namespace platform
