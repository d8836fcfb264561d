// The tree view: items under items, shown one row each while their parents are expanded, with
// dotted lines, plus/minus buttons, images and check boxes. Selection (TVN_SELCHANGING, which the
// parent may refuse, and TVN_SELCHANGED) and expansion (TVN_ITEMEXPANDING, TVN_ITEMEXPANDED) are
// told to the parent; an expansion asked by message is told only until the item was expanded once.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "win32/Mbstring.h"
#include "win32/controls/ControlSupport.h"

namespace platform {
namespace {

// The address of a node is the HTREEITEM given to the parent, so a node never moves in memory.
// Insert allocates it and DeleteNode frees it; the pointers in parent and kids do not own
// anything.
struct Node {
  std::string text;
  bool textCallback = false;
  int image = 0, selImage = 0;
  int children = -2;  // cChildren as given; -2: follow the real children
  UINT state = 0;
  LPARAM param = 0;
  Node* parent = nullptr;
  std::vector<Node*> kids;
};

struct TreeState {
  Node root;  // holds the top-level items
  // Every node except root. A handle from outside is looked up here before it is dereferenced, and
  // after a notification the set tells whether a node still exists.
  std::unordered_set<Node*> live;
  // The selected item. It and the TVIS_SELECTED bit must change together, which is why Insert and
  // SetItem mask that bit out.
  Node* caret = nullptr;
  Node* drop = nullptr;
  // Indexed directly by TVSIL_NORMAL (0) and TVSIL_STATE (2). The control does not destroy these
  // lists.
  HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
  HFONT font = nullptr;
  int indent = 19;
  int itemHeight = -1;  // -1: from the font and images
  int top = 0;          // first row shown
  int scrollX = 0;
  COLORREF bk = CLR_NONE, text = CLR_NONE, line = CLR_DEFAULT;
  HWND tips = nullptr;
  HWND edit = nullptr;
  Node* editNode = nullptr;
  // Set while EndEdit runs, so that a nested call caused by its focus change or its notification
  // returns at once.
  bool ending = false;
  bool pressed = false;
  // The item under the last press. DeleteNode clears it, so it cannot outlive the item.
  Node* pressNode = nullptr;
  UINT pressFlags = 0;
  POINT pressPt{0, 0};
  // What the current press may still turn into: a drag once the mouse has moved far enough, or a
  // label edit after the button is released.
  bool dragArmed = false, editArmed = false;
};

// Puts off the label edit for the double-click time, so a second click can still cancel it.
const UINT_PTR kTreeEditTimer = 0x5456;

HTREEITEM Handle(Node* n) { return (HTREEITEM)n; }

// Looks the pointer up without following it, so a stale handle, null or TVI_ROOT simply gives
// null. Callers that accept the root must test for it themselves.
Node* NodeOf(TreeState* st, HTREEITEM h) {
  auto* n = (Node*)h;
  return st->live.count(n) ? n : nullptr;
}

// Counts the ancestors below the hidden root: a top-level item is 0, its child 1.
int Level(Node* n) {
  int l = 0;
  for (Node* p = n->parent; p && p->parent; p = p->parent) ++l;
  return l;
}

LRESULT NotifyTree(HWND h, UINT code, NMHDR* hdr) { return SendNotify(h, code, hdr); }

void FillTvItem(Node* n, TVITEM* it) {
  it->hItem = Handle(n);
  // A null node leaves the mask at 0 and hItem null, which tells the parent that there is no old
  // or no new item.
  if (n == nullptr) return;
  it->mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  it->state = n->state;
  it->stateMask = 0xFFFF;
  it->lParam = n->param;
}

LRESULT NotifyTree(HWND h, UINT code, UINT action, Node* oldNode, Node* newNode, POINT pt = POINT{0, 0}) {
  NMTREEVIEW nm{};
  nm.action = action;
  FillTvItem(oldNode, &nm.itemOld);
  FillTvItem(newNode, &nm.itemNew);
  nm.ptDrag = pt;
  return NotifyTree(h, code, &nm.hdr);
}

// For callback items the parent is asked on each call and nothing is remembered. Drawing,
// measuring, sorting and typing all come through here, so each of them can send TVN_GETDISPINFO.
std::string TextOf(HWND h, Node* n) {
  if (!n->textCallback) return n->text;
  char buf[260] = {0};
  NMTVDISPINFO di{};
  di.item.mask = TVIF_TEXT;
  di.item.hItem = Handle(n);
  di.item.pszText = buf;
  di.item.cchTextMax = (int)sizeof buf;
  di.item.lParam = n->param;
  di.item.state = n->state;
  NotifyTree(h, TVN_GETDISPINFO, &di.hdr);
  if (di.item.pszText == nullptr || di.item.pszText == LPSTR_TEXTCALLBACK) return std::string();
  // The parent may point pszText at its own string instead of filling the buffer; that string is
  // copied at once.
  if (di.item.pszText != buf) return std::string(di.item.pszText);
  // strnlen keeps the read inside the buffer even if the parent left out the terminator.
  return std::string(buf, TruncateGbk(buf, strnlen(buf, sizeof buf)));
}

// The parent may claim children that have not been inserted yet, so true does not mean that kids
// has entries. Code that takes kids[0] must test for that separately.
bool HasChildren(HWND h, Node* n) {
  if (n->children == -2) return !n->kids.empty();
  if (n->children != I_CHILDRENCALLBACK) return n->children != 0;
  NMTVDISPINFO di{};
  di.item.mask = TVIF_CHILDREN;
  di.item.hItem = Handle(n);
  di.item.lParam = n->param;
  NotifyTree(h, TVN_GETDISPINFO, &di.hdr);
  return di.item.cChildren != 0;
}

bool Expanded(Node* n) { return (n->state & TVIS_EXPANDED) != 0; }

// The rows shown, in order: every item whose parents are all expanded.
std::vector<Node*> Rows(TreeState* st) {
  std::vector<Node*> out;
  // A depth-first walk with its own stack. Each entry holds a node and the index of its next
  // child. With A expanded over A1 and A2, followed by B, the result is A, A1, A2, B.
  std::vector<std::pair<Node*, size_t>> stack{{&st->root, 0}};
  while (!stack.empty()) {
    auto& [n, k] = stack.back();
    if (k >= n->kids.size()) {
      stack.pop_back();
      continue;
    }
    // The index is advanced before the push below, because push_back may move the vector and leave
    // n and k dangling.
    Node* kid = n->kids[k++];
    out.push_back(kid);
    if (Expanded(kid) && !kid->kids.empty()) stack.push_back({kid, 0});
  }
  return out;
}

// Gives -1 when the item is hidden under a collapsed parent. It builds the whole row list each
// time, so the cost grows with the number of rows shown.
int RowOf(TreeState* st, Node* n) {
  std::vector<Node*> rows = Rows(st);
  auto it = std::find(rows.begin(), rows.end(), n);
  return it == rows.end() ? -1 : (int)(it - rows.begin());
}

int ItemHeight(HWND h, TreeState* st) {
  // A height set by message is taken as it is and skips the rounding below.
  if (st->itemHeight > 0) return st->itemHeight;
  int hgt = (int)ControlTextMetrics(h, st->font).tmHeight + 3;
  for (HIMAGELIST il : {st->images[TVSIL_NORMAL], st->images[TVSIL_STATE]}) {
    int cx = 0, cy = 0;
    if (il && ImageList_GetIconSize(il, &cx, &cy)) hgt = std::max(hgt, cy + 1);
  }
  if (Style(h) & TVS_CHECKBOXES) hgt = std::max(hgt, 16);
  // Without TVS_NONEVENHEIGHT the height is rounded up to even: a 16-pixel font gives 19 and then
  // 20.
  if (!(Style(h) & TVS_NONEVENHEIGHT) && (hgt & 1)) ++hgt;
  return hgt;
}

// Counts whole rows only: 105 pixels with rows of 20 give 5. It is at least 1, so that page steps
// and EnsureVisible still work in a tiny window.
int VisibleCount(HWND h, TreeState* st) { return std::max(1, (int)(ClientRect(h).bottom / ItemHeight(h, st))); }

bool RootLines(HWND h) { return (Style(h) & TVS_LINESATROOT) && (Style(h) & (TVS_HASLINES | TVS_HASBUTTONS)); }

// Client coordinates, from left to right as declared after row. Parts that do not apply are zero
// wide, so a point test cannot hit them.
struct RowParts {
  RECT row, button, state, icon, label;
};

int TextWidth(HWND h, TreeState* st, const std::string& s) {
  if (s.empty()) return 0;
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, ControlFont(st->font));
  SIZE sz{0, 0};
  GetTextExtentPoint32(dc, s.c_str(), (int)s.size(), &sz);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return sz.cx;
}

RowParts PartsOf(HWND h, TreeState* st, Node* n, int row) {
  RowParts p{};
  int ih = ItemHeight(h, st);
  // Rows scrolled off above get a negative top, so the rectangles are valid for any row number.
  int top = (row - st->top) * ih;
  RECT c = ClientRect(h);
  p.row = RECT{0, top, c.right, top + ih};
  // With an indent of 19, an item at level 1 with root lines starts at 38 and has its button from
  // 19 to 38. Without root lines a top-level item starts at 0 and its button lies outside the
  // window on the left.
  int x = (Level(n) + (RootLines(h) ? 1 : 0)) * st->indent - st->scrollX;
  p.button = RECT{x - st->indent, top, x, top + ih};
  SIZE si = IconSize(st->images[TVSIL_STATE]);
  if (si.cx == 0 && (Style(h) & TVS_CHECKBOXES)) si = SIZE{16, 16};
  // An item with no state image takes no room for one, even if its neighbours do.
  if (!(n->state & TVIS_STATEIMAGEMASK)) si.cx = 0;
  p.state = RECT{x, top, x + si.cx, top + ih};
  x += si.cx;
  SIZE ic = IconSize(st->images[TVSIL_NORMAL]);
  p.icon = RECT{x, top, x + (ic.cx ? ic.cx + 2 : 0), top + ih};
  x = p.icon.right;
  p.label = RECT{x, top, x + TextWidth(h, st, TextOf(h, n)) + 4, top + ih};
  return p;
}

Node* HitTest(HWND h, TreeState* st, POINT pt, UINT* flags) {
  RECT c = ClientRect(h);
  *flags = 0;
  // Outside the client area the flags can combine, for example above and to the left, and no item
  // is returned.
  if (pt.y < 0) *flags |= TVHT_ABOVE;
  if (pt.y >= c.bottom) *flags |= TVHT_BELOW;
  if (pt.x < 0) *flags |= TVHT_TOLEFT;
  if (pt.x >= c.right) *flags |= TVHT_TORIGHT;
  if (*flags) return nullptr;
  std::vector<Node*> rows = Rows(st);
  int row = st->top + pt.y / ItemHeight(h, st);
  if (row < 0 || row >= (int)rows.size()) {
    *flags = TVHT_NOWHERE;
    return nullptr;
  }
  Node* n = rows[row];
  RowParts p = PartsOf(h, st, n, row);
  // Tested from the label inwards to the indent. The button counts only if the item has children;
  // otherwise the same spot is reported as indent.
  if (PtInRect(&p.label, pt)) *flags = TVHT_ONITEMLABEL;
  else if (PtInRect(&p.icon, pt)) *flags = TVHT_ONITEMICON;
  else if (PtInRect(&p.state, pt)) *flags = TVHT_ONITEMSTATEICON;
  else if (PtInRect(&p.button, pt) && HasChildren(h, n)) *flags = TVHT_ONITEMBUTTON;
  else if (pt.x < p.state.left) *flags = TVHT_ONITEMINDENT;
  else *flags = TVHT_ONITEMRIGHT;
  return n;
}

// ---- scrolling

int ContentWidth(HWND h, TreeState* st) {
  int w = 0;
  std::vector<Node*> rows = Rows(st);
  // PartsOf has already subtracted scrollX, so it is added back to get a width that does not
  // depend on the scroll position. Every shown row is measured, not just those inside the window.
  for (int i = 0; i < (int)rows.size(); ++i) w = std::max(w, (int)PartsOf(h, st, rows[i], i).label.right + st->scrollX);
  return w;
}

void UpdateScrollBars(HWND h, TreeState* st) {
  int rows = (int)Rows(st).size();
  int page = VisibleCount(h, st);
  // Keeps the last page filled: 12 rows with 5 visible allow a top of at most 7. It runs before
  // the style test, so the limit also holds for a tree without scroll bars.
  st->top = std::max(0, std::min(st->top, rows - page));
  if (Style(h) & TVS_NOSCROLL) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  // The maximum of a scroll range is inclusive, hence rows - 1.
  si.nMax = rows - 1;
  si.nPage = (UINT)page;
  si.nPos = st->top;
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  if (Style(h) & TVS_NOHSCROLL) return;
  // Read after the vertical bar was set, since showing or hiding that bar changes the client
  // width.
  RECT c = ClientRect(h);
  int width = ContentWidth(h, st);
  st->scrollX = std::max(0, std::min(st->scrollX, width - (int)c.right));
  si.nMax = width - 1;
  si.nPage = (UINT)std::max(0, (int)c.right);
  si.nPos = st->scrollX;
  SetScrollInfo(h, SB_HORZ, &si, TRUE);
}

// To be called after any change to rows, heights, widths or images: the scroll limits are brought
// up to date first, then everything is repainted.
void Relayout(HWND h, TreeState* st) {
  UpdateScrollBars(h, st);
  InvalidateRect(h, nullptr, TRUE);
}

// Callers may pass a position beyond the end, because UpdateScrollBars cuts it back during
// Relayout. Returning early on an unchanged position avoids a needless repaint.
void ScrollTo(HWND h, TreeState* st, int top, int x) {
  if (top == st->top && x == st->scrollX) return;
  st->top = top;
  st->scrollX = std::max(0, x);
  Relayout(h, st);
}

void OnScroll(HWND h, TreeState* st, int bar, int code) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  GetScrollInfo(h, bar, &si);
  // A vertical position counts rows, a horizontal one pixels, so a horizontal line step is one
  // indent.
  int unit = bar == SB_VERT ? 1 : st->indent;
  int pos = si.nPos;
  switch (code) {
    case SB_LINEUP: pos -= unit; break;
    case SB_LINEDOWN: pos += unit; break;
    case SB_PAGEUP: pos -= std::max(1, (int)si.nPage); break;
    case SB_PAGEDOWN: pos += std::max(1, (int)si.nPage); break;
    case SB_THUMBTRACK:
    // Taken from nTrackPos, because the scroll message itself carries only 16 bits of position.
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = si.nMax; break;
    default: return;
  }
  if (bar == SB_VERT) ScrollTo(h, st, std::max(0, pos), st->scrollX);
  else ScrollTo(h, st, st->top, pos);
}

// ---- expansion and selection

bool Expand(HWND h, TreeState* st, Node* n, UINT code, bool byUser);

void EnsureVisible(HWND h, TreeState* st, Node* n) {
  // Opens the collapsed parents from the nearest one upwards. The window's parent may refuse any
  // of them.
  for (Node* p = n->parent; p && p != &st->root; p = p->parent)
    if (!Expanded(p)) Expand(h, st, p, TVE_EXPAND, false);
  int row = RowOf(st, n);
  // Still hidden because an expansion was refused; there is no row to scroll to.
  if (row < 0) return;
  int page = VisibleCount(h, st);
  int top = st->top;
  // Scrolls no further than needed. With top 0 and 5 visible rows, row 7 gives a top of 3 and ends
  // up as the last whole row.
  if (row < top) top = row;
  else if (row >= top + page) top = row - page + 1;
  ScrollTo(h, st, top, st->scrollX);
}

// Moves the caret; false when the parent refuses.
bool Select(HWND h, TreeState* st, Node* n, UINT action) {
  // Selecting the caret again sends no notification; it only brings the item into view.
  if (n == st->caret) {
    if (n) EnsureVisible(h, st, n);
    return true;
  }
  Node* old = st->caret;
  if (NotifyTree(h, TVN_SELCHANGING, action, old, n)) return false;
  // The handler may have destroyed the window, and the state goes with it, so st must not be
  // touched any more. The same test follows other notifications in this code.
  if (!IsWindow(h)) return false;
  if (old) old->state &= ~(UINT)TVIS_SELECTED;
  st->caret = n;
  if (n) {
    n->state |= TVIS_SELECTED;
    EnsureVisible(h, st, n);
  }
  InvalidateRect(h, nullptr, TRUE);
  // Sent after caret and state bits are updated, so a handler that queries the tree already sees
  // the new selection.
  NotifyTree(h, TVN_SELCHANGED, action, old, n);
  return true;
}

// Strict: an item is not its own ancestor, and a null item has none.
bool IsAncestor(Node* a, Node* n) {
  for (Node* p = n ? n->parent : nullptr; p; p = p->parent)
    if (p == a) return true;
  return false;
}

void DeleteNode(HWND h, TreeState* st, Node* n, bool notify);

bool Expand(HWND h, TreeState* st, Node* n, UINT code, bool byUser) {
  // The low two bits hold the action, where toggle is 3, collapse and expand together.
  // TVE_COLLAPSERESET lies above them and is tested separately.
  UINT what = code & 3;
  if (what == TVE_TOGGLE) what = Expanded(n) ? TVE_COLLAPSE : TVE_EXPAND;
  if (what == 0) return false;
  bool expand = what == TVE_EXPAND;
  bool tell = byUser || !(n->state & TVIS_EXPANDEDONCE);
  if (expand && Expanded(n)) return true;
  // An already collapsed item normally has nothing to do, but a reset must still go on to delete
  // its children.
  if (!expand && !Expanded(n) && !(code & TVE_COLLAPSERESET)) return false;
  if (tell) {
    if (NotifyTree(h, TVN_ITEMEXPANDING, what, nullptr, n)) return false;
    // The handler may have deleted this item or closed the window.
    if (!IsWindow(h) || !st->live.count(n)) return false;
  }
  if (expand) {
    // Checked after TVN_ITEMEXPANDING, so children that the parent inserts in that handler count.
    // This is what allows a branch to be filled on first opening.
    if (!HasChildren(h, n) && n->kids.empty()) return false;
    n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    n->state &= ~(UINT)TVIS_EXPANDED;
    // The caret would be hidden in the closed branch, so it is offered to the collapsed item. This
    // goes through Select, with its usual notifications.
    if (IsAncestor(n, st->caret)) Select(h, st, n, TVC_UNKNOWN);
    if (code & TVE_COLLAPSERESET) {
      // A copy, because DeleteNode removes each child from n->kids while the loop runs.
      auto kids = n->kids;
      for (Node* k : kids) DeleteNode(h, st, k, true);
      // The branch is empty again, so the next expansion by message must be told to the parent,
      // which can then refill it.
      n->state &= ~(UINT)TVIS_EXPANDEDONCE;
    }
  }
  Relayout(h, st);
  if (tell) NotifyTree(h, TVN_ITEMEXPANDED, what, nullptr, n);
  return true;
}

// ---- items

Node* Insert(HWND h, TreeState* st, const TVINSERTSTRUCT* is) {
  if (is == nullptr) return nullptr;
  // Null and TVI_ROOT both mean top level. Any other handle must be a living item, or the
  // insertion fails.
  Node* parent = (is->hParent == nullptr || is->hParent == TVI_ROOT) ? &st->root : NodeOf(st, is->hParent);
  if (parent == nullptr) return nullptr;
  auto node = std::make_unique<Node>();
  const TVITEM& it = is->item;
  if (it.mask & TVIF_TEXT) {
    // LPSTR_TEXTCALLBACK is a marker and not a string, so it must be recognised before the text is
    // copied.
    node->textCallback = it.pszText == LPSTR_TEXTCALLBACK;
    if (it.pszText && !node->textCallback) node->text = it.pszText;
  }
  if (it.mask & TVIF_IMAGE) node->image = it.iImage;
  if (it.mask & TVIF_SELECTEDIMAGE) node->selImage = it.iSelectedImage;
  if (it.mask & TVIF_PARAM) node->param = it.lParam;
  if (it.mask & TVIF_CHILDREN) node->children = it.cChildren;
  // Select alone decides what is selected and Expand records the first expansion, so a new item
  // cannot arrive with either bit set.
  if (it.mask & TVIF_STATE) node->state = it.state & it.stateMask & ~(UINT)(TVIS_SELECTED | TVIS_EXPANDEDONCE);
  // With check boxes, state image 1 is unchecked and 2 is checked; an item given neither starts
  // unchecked.
  if ((Style(h) & TVS_CHECKBOXES) && !(node->state & TVIS_STATEIMAGEMASK)) node->state |= INDEXTOSTATEIMAGEMASK(1);
  // From here the tree owns the node, and DeleteNode frees it.
  Node* n = node.release();
  n->parent = parent;
  auto& kids = parent->kids;
  HTREEITEM after = is->hInsertAfter;
  // The default is the end. It also serves TVI_LAST, null, and a handle that is not among these
  // siblings.
  size_t at = kids.size();
  if (after == TVI_FIRST) {
    at = 0;
  } else if (after == TVI_SORT) {
    // Goes in front of the first sibling that is greater, ignoring case, and so after equal ones:
    // B between a and c gets index 1. This presumes the siblings are already in order.
    at = 0;
    while (at < kids.size() && _mbsicmp((const unsigned char*)kids[at]->text.c_str(), (const unsigned char*)n->text.c_str()) <= 0) ++at;
  } else if (after != TVI_LAST && after != nullptr) {
    auto pos = std::find(kids.begin(), kids.end(), (Node*)after);
    if (pos != kids.end()) at = (size_t)(pos - kids.begin()) + 1;
  }
  kids.insert(kids.begin() + (long)at, n);
  st->live.insert(n);
  Relayout(h, st);
  return n;
}

// Frees a whole branch, children before their parent. It does not look after the caret, so the
// caller must have moved it out of the branch.
void DeleteNode(HWND h, TreeState* st, Node* n, bool notify) {
  if (st->edit && (st->editNode == n || IsAncestor(n, st->editNode))) {
    HWND e = st->edit;
    // Cleared before the window is destroyed, so that a call to EndEditOf during DestroyWindow
    // finds no matching edit and does nothing.
    st->edit = nullptr;
    st->editNode = nullptr;
    DestroyWindow(e);
  }
  auto kids = n->kids;
  for (Node* k : kids) DeleteNode(h, st, k, notify);
  // The node still exists here and the notification carries its param, so the parent can release
  // whatever it attached to the item.
  if (notify) NotifyTree(h, TVN_DELETEITEM, 0, n, nullptr);
  auto& sib = n->parent->kids;
  sib.erase(std::remove(sib.begin(), sib.end(), n), sib.end());
  if (st->drop == n) st->drop = nullptr;
  if (st->pressNode == n) st->pressNode = nullptr;
  st->live.erase(n);
  delete n;
}

bool Delete(HWND h, TreeState* st, HTREEITEM item) {
  if (item == nullptr || item == TVI_ROOT) {
    auto kids = st->root.kids;
    // Clearing the whole tree drops the caret without TVN_SELCHANGED; the parent hears only of the
    // deleted items.
    st->caret = nullptr;
    for (Node* k : kids) DeleteNode(h, st, k, IsWindow(h));
    st->top = st->scrollX = 0;
    if (IsWindow(h)) Relayout(h, st);
    return true;
  }
  Node* n = NodeOf(st, item);
  if (n == nullptr) return false;
  // The caret leaves the branch first: to the next item, else the previous, else the parent.
  if (st->caret == n || IsAncestor(n, st->caret)) {
    auto& sib = n->parent->kids;
    auto pos = std::find(sib.begin(), sib.end(), n);
    // Chosen while the sibling list is still intact. Of A, B, C, deleting B picks C and deleting C
    // picks B; an only child gives its parent, and an only top-level item gives null.
    Node* next = pos + 1 != sib.end() ? *(pos + 1) : pos != sib.begin() ? *(pos - 1) : n->parent == &st->root ? nullptr : n->parent;
    if (st->caret) st->caret->state &= ~(UINT)TVIS_SELECTED;
    Node* old = st->caret;
    // Null during the deletion, so handlers of TVN_DELETEITEM do not see a caret that is about to
    // be freed.
    st->caret = nullptr;
    DeleteNode(h, st, n, true);
    if (!IsWindow(h)) return true;
    st->caret = next;
    if (next) next->state |= TVIS_SELECTED;
    // The old item is passed as null because it may already be freed. No TVN_SELCHANGING came
    // before, so the parent cannot refuse this move.
    NotifyTree(h, TVN_SELCHANGED, TVC_UNKNOWN, nullptr, next);
    (void)old;
  } else {
    DeleteNode(h, st, n, true);
  }
  if (IsWindow(h)) Relayout(h, st);
  return true;
}

bool GetItem(HWND h, TreeState* st, TVITEM* it) {
  if (it == nullptr) return false;
  Node* n = NodeOf(st, it->hItem);
  if (n == nullptr) return false;
  if (it->mask & TVIF_TEXT) CopyTextOut(TextOf(h, n), it->pszText, it->cchTextMax);
  if (it->mask & TVIF_IMAGE) it->iImage = n->image;
  if (it->mask & TVIF_SELECTEDIMAGE) it->iSelectedImage = n->selImage;
  if (it->mask & TVIF_PARAM) it->lParam = n->param;
  // A stateMask of 0 is read as a request for all 16 state bits.
  if (it->mask & TVIF_STATE) it->state = n->state & (it->stateMask ? it->stateMask : 0xFFFF);
  // Without a given count the answer follows the real children. Otherwise the stored value is
  // returned as it is, including I_CHILDRENCALLBACK; the parent is not asked here.
  if (it->mask & TVIF_CHILDREN) it->cChildren = n->children == -2 ? (n->kids.empty() ? 0 : 1) : n->children;
  return true;
}

bool SetItem(HWND h, TreeState* st, const TVITEM* it) {
  if (it == nullptr) return false;
  Node* n = NodeOf(st, it->hItem);
  if (n == nullptr) return false;
  if (it->mask & TVIF_TEXT) {
    n->textCallback = it->pszText == LPSTR_TEXTCALLBACK;
    n->text = (it->pszText && !n->textCallback) ? it->pszText : "";
  }
  if (it->mask & TVIF_IMAGE) n->image = it->iImage;
  if (it->mask & TVIF_SELECTEDIMAGE) n->selImage = it->iSelectedImage;
  if (it->mask & TVIF_PARAM) n->param = it->lParam;
  if (it->mask & TVIF_CHILDREN) n->children = it->cChildren;
  if (it->mask & TVIF_STATE) {
    UINT mask = it->stateMask & ~(UINT)TVIS_SELECTED;
    // Only masked bits change: state 0x1020 with new state 0x2000 and mask 0xF000 becomes 0x2020,
    // so the item is checked and stays expanded. The selected bit was removed from the mask
    // because it must agree with the caret.
    n->state = (n->state & ~mask) | (it->state & mask);
  }
  Relayout(h, st);
  return true;
}

Node* NextItem(HWND h, TreeState* st, HTREEITEM item, UINT code) {
  Node* n = NodeOf(st, item);
  std::vector<Node*> rows;
  // Gives the neighbour step places away among the children of the same parent, or null beyond
  // either end.
  auto sibling = [&](int step) -> Node* {
    if (n == nullptr) return nullptr;
    auto& sib = n->parent->kids;
    auto pos = std::find(sib.begin(), sib.end(), n) - sib.begin() + step;
    return pos >= 0 && pos < (long)sib.size() ? sib[pos] : nullptr;
  };
  switch (code) {
    case TVGN_ROOT: return st->root.kids.empty() ? nullptr : st->root.kids[0];
    case TVGN_NEXT: return sibling(1);
    case TVGN_PREVIOUS: return sibling(-1);
    // The hidden root is never handed out, so a top-level item has no parent.
    case TVGN_PARENT: return n && n->parent != &st->root ? n->parent : nullptr;
    case TVGN_CHILD: {
      Node* p = (item == nullptr || item == TVI_ROOT) ? &st->root : n;
      return p && !p->kids.empty() ? p->kids[0] : nullptr;
    }
    case TVGN_CARET: return st->caret;
    case TVGN_DROPHILITE: return st->drop;
    case TVGN_FIRSTVISIBLE:
      rows = Rows(st);
      return st->top < (int)rows.size() ? rows[st->top] : nullptr;
    case TVGN_LASTVISIBLE:
      rows = Rows(st);
      // The last item of the expanded list, which may well lie below the window's edge.
      return rows.empty() ? nullptr : rows.back();
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      rows = Rows(st);
      auto pos = std::find(rows.begin(), rows.end(), n);
      if (n == nullptr || pos == rows.end()) return nullptr;
      long i = pos - rows.begin() + (code == TVGN_NEXTVISIBLE ? 1 : -1);
      return i >= 0 && i < (long)rows.size() ? rows[i] : nullptr;
    }
  }
  return nullptr;
}

template <class Less>
void SortKids(Node* p, Less less, bool recurse) {
  // Stable, so items that compare equal keep their present order.
  std::stable_sort(p->kids.begin(), p->kids.end(), less);
  if (recurse)
    for (Node* k : p->kids) SortKids(k, less, true);
}

bool SortChildren(HWND h, TreeState* st, HTREEITEM item, bool recurse, const TVSORTCB* cb) {
  Node* p = (item == nullptr || item == TVI_ROOT) ? &st->root : NodeOf(st, item);
  if (p == nullptr) return false;
  if (cb) {
    if (cb->lpfnCompare == nullptr) return false;
    // The parent's compare function sees just the two item params and its own lParam. A negative
    // answer puts the first one in front. This form sorts one level.
    SortKids(p, [cb](Node* a, Node* b) { return cb->lpfnCompare(a->param, b->param, cb->lParam) < 0; }, false);
  } else {
    // Compares the text as shown, ignoring case. For callback items the parent is therefore asked
    // during the comparisons.
    SortKids(p, [h](Node* a, Node* b) {
      return _mbsicmp((const unsigned char*)TextOf(h, a).c_str(), (const unsigned char*)TextOf(h, b).c_str()) < 0;
    }, recurse);
  }
  Relayout(h, st);
  return true;
}

// ---- painting

COLORREF BkColor(TreeState* st) { return st->bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : st->bk; }
COLORREF TextColor(TreeState* st) { return st->text == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : st->text; }

// Starts on a pixel whose x + y is even, so the dots of neighbouring rows join without a break: at
// x 5 from y 10 the first dot is at 11. The end coordinate is not drawn.
void DottedLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF c) {
  // The classic tree lines: every other pixel.
  if (x0 == x1)
    for (int y = y0 + ((y0 & 1) ^ (x0 & 1)); y < y1; y += 2) SetPixel(dc, x0, y, c);
  else
    for (int x = x0 + ((x0 & 1) ^ (y0 & 1)); x < x1; x += 2) SetPixel(dc, x, y0, c);
}

void DrawLinesAndButton(HWND h, TreeState* st, HDC dc, Node* n, const RowParts& p) {
  DWORD style = Style(h);
  COLORREF lc = st->line == CLR_DEFAULT ? GetSysColor(COLOR_GRAYTEXT) : st->line;
  int mid = (p.row.top + p.row.bottom) / 2;
  // A top-level item hangs from the hidden root, the one node without a parent.
  bool top = n->parent->parent == nullptr;
  if ((style & TVS_HASLINES) && (!top || RootLines(h))) {
    int cx = (p.button.left + p.button.right) / 2;
    auto& sib = n->parent->kids;
    // The vertical line begins at mid-height for the first top-level item and ends there for a
    // last sibling, since nothing follows in that direction.
    bool first = sib.front() == n && top, last = sib.back() == n;
    DottedLine(dc, cx, first ? mid : p.row.top, cx, last ? mid + 1 : p.row.bottom, lc);
    DottedLine(dc, cx, mid, p.button.right, mid, lc);
    // Lines of the ancestors that have siblings below them.
    int x = cx;
    // Goes one indent to the left for each ancestor and continues its line through this row if
    // more siblings come below it.
    for (Node* a = n->parent; a && a->parent; a = a->parent) {
      x -= st->indent;
      bool aTop = a->parent->parent == nullptr;
      if (aTop && !RootLines(h)) break;
      if (a->parent->kids.back() != a) DottedLine(dc, x, p.row.top, x, p.row.bottom, lc);
    }
  }
  if ((style & TVS_HASBUTTONS) && (!top || RootLines(h)) && HasChildren(h, n)) {
    int cx = (p.button.left + p.button.right) / 2;
    RECT box{cx - 4, mid - 4, cx + 5, mid + 5};
    HBRUSH bg = CreateSolidBrush(BkColor(st));
    FillRect(dc, &box, bg);
    DeleteObject(bg);
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_GRAYTEXT));
    FrameRect(dc, &box, frame);
    DeleteObject(frame);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    // LineTo leaves out its end point, so the stroke covers the 5 pixels from cx - 2 to cx + 2. A
    // second stroke turns the minus into a plus when collapsed.
    MoveToEx(dc, cx - 2, mid, nullptr);
    LineTo(dc, cx + 3, mid);
    if (!Expanded(n)) {
      MoveToEx(dc, cx, mid - 2, nullptr);
      LineTo(dc, cx, mid + 3);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
  }
}

void DrawRow(HWND h, TreeState* st, HDC dc, Node* n, int row, LRESULT paintResult) {
  RowParts p = PartsOf(h, st, n, row);
  bool focused = GetFocus() == h;
  // Without focus the caret is shown as selected only under TVS_SHOWSELALWAYS, but the drop target
  // is always marked.
  bool selected = (n == st->caret && (focused || (Style(h) & TVS_SHOWSELALWAYS))) || n == st->drop;
  NMTVCUSTOMDRAW cd{};
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = p.row;
  cd.nmcd.dwItemSpec = (DWORD_PTR)n;
  cd.nmcd.lItemlParam = n->param;
  if (n == st->caret) cd.nmcd.uItemState |= CDIS_SELECTED;
  if (n == st->caret && focused) cd.nmcd.uItemState |= CDIS_FOCUS;
  cd.clrText = TextColor(st);
  cd.clrTextBk = BkColor(st);
  cd.iLevel = Level(n);
  LRESULT r = CDRF_DODEFAULT;
  // The parent is asked about single items only if it requested that in its answer to
  // CDDS_PREPAINT.
  if (paintResult & CDRF_NOTIFYITEMDRAW) {
    cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    r = NotifyTree(h, NM_CUSTOMDRAW, &cd.nmcd.hdr);
    if (!IsWindow(h) || !st->live.count(n) || (r & CDRF_SKIPDEFAULT)) return;
  }
  DrawLinesAndButton(h, st, dc, n, p);
  // The state image number is in bits 12 to 15: 0x2000 gives 2, the checked box. Zero means no
  // state image.
  UINT stateImage = (n->state & TVIS_STATEIMAGEMASK) >> 12;
  if (stateImage) {
    if (st->images[TVSIL_STATE]) {
      SIZE s = IconSize(st->images[TVSIL_STATE]);
      ImageList_Draw(st->images[TVSIL_STATE], (int)stateImage, dc, p.state.left, (p.row.top + p.row.bottom - s.cy) / 2, ILD_TRANSPARENT);
    } else {
      int mid = (p.row.top + p.row.bottom) / 2;
      RECT box{p.state.left + 1, mid - 6, p.state.left + 14, mid + 7};
      DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (stateImage == 2 ? DFCS_CHECKED : 0));
    }
  }
  if (st->images[TVSIL_NORMAL]) {
    SIZE s = IconSize(st->images[TVSIL_NORMAL]);
    int image = n == st->caret ? n->selImage : n->image;
    // The overlay bits of the item state sit where ImageList_Draw expects its overlay index, so
    // they are passed on without a shift.
    ImageList_Draw(st->images[TVSIL_NORMAL], image, dc, p.icon.left, (p.row.top + p.row.bottom - s.cy) / 2,
                   ILD_TRANSPARENT | (n->state & TVIS_OVERLAYMASK));
  }
  RECT label = p.label;
  if (Style(h) & TVS_FULLROWSELECT) label.right = p.row.right;
  // Taken back from the custom draw structure, so colours set by the parent apply. A selected row
  // replaces both with system colours.
  COLORREF back = cd.clrTextBk, fore = cd.clrText;
  if (selected) {
    bool active = focused || n == st->drop;
    back = GetSysColor(active ? COLOR_HIGHLIGHT : COLOR_3DFACE);
    fore = GetSysColor(active ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
  }
  // An unselected row in the normal background colour needs no fill; the erase has already painted
  // it.
  if (back != BkColor(st) || selected) {
    HBRUSH br = CreateSolidBrush(back);
    FillRect(dc, &label, br);
    DeleteObject(br);
  }
  SetTextColor(dc, fore);
  std::string text = TextOf(h, n);
  RECT tr = label;
  tr.left += 2;
  if (!text.empty()) DrawText(dc, text.c_str(), (int)text.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  if (n == st->caret && focused) DrawFocusRect(dc, &label);
  if (r & CDRF_NOTIFYPOSTPAINT) {
    cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
    NotifyTree(h, NM_CUSTOMDRAW, &cd.nmcd.hdr);
  }
}

void OnPaint(HWND h, TreeState* st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c = ClientRect(h);
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(st->font));
  SetBkMode(dc, TRANSPARENT);
  NMTVCUSTOMDRAW cd{};
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = c;
  cd.nmcd.dwDrawStage = CDDS_PREPAINT;
  LRESULT r = NotifyTree(h, NM_CUSTOMDRAW, &cd.nmcd.hdr);
  if (IsWindow(h) && !(r & CDRF_SKIPDEFAULT)) {
    std::vector<Node*> rows = Rows(st);
    // One row more than fits completely, for the partly visible row at the bottom.
    int page = VisibleCount(h, st) + 1;
    // Drawing can call the parent for each row. The list is a snapshot, so the window is tested
    // again each time and rows deleted meanwhile are skipped.
    for (int i = st->top; i < (int)rows.size() && i < st->top + page && IsWindow(h); ++i)
      if (st->live.count(rows[i])) DrawRow(h, st, dc, rows[i], i, r);
    if (IsWindow(h) && (r & CDRF_NOTIFYPOSTPAINT)) {
      cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
      NotifyTree(h, NM_CUSTOMDRAW, &cd.nmcd.hdr);
    }
  }
  SelectObject(dc, oldFont);
  EndPaint(h, &ps);
}

// ---- label edit

void EndEdit(HWND h, TreeState* st, bool save) {
  if (st->edit == nullptr || st->ending) return;
  st->ending = true;
  HWND e = st->edit;
  Node* n = st->editNode;
  // The text has to be read while the edit window still exists.
  std::string text = WindowTextOf(e);
  // Both are cleared before focus and window change, so that nested messages already find the edit
  // closed.
  st->edit = nullptr;
  st->editNode = nullptr;
  if (GetFocus() == e) SetFocus(h);
  DestroyWindow(e);
  NMTVDISPINFO di{};
  FillTvItem(n, &di.item);
  di.item.mask |= TVIF_TEXT;
  // A null text tells the parent that the edit was cancelled.
  di.item.pszText = save ? text.data() : nullptr;
  di.item.cchTextMax = (int)text.size() + 1;
  LRESULT keep = NotifyTree(h, TVN_ENDLABELEDIT, &di.hdr);
  if (!IsWindow(h)) return;
  // The new text is stored only if the parent answers nonzero. An item with callback text is left
  // alone, since its text belongs to the parent.
  if (keep && save && st->live.count(n) && !n->textCallback) {
    n->text = text;
    Relayout(h, st);
  }
  st->ending = false;
}

// Handed to CreateLabelEdit as its callback. A call for an edit window that is no longer the
// current one is ignored.
void EndEditOf(HWND h, HWND edit, bool save) {
  auto* st = ControlState<TreeState>(h);
  if (st && st->edit == edit) EndEdit(h, st, save);
}

HWND EditLabel(HWND h, TreeState* st, Node* n) {
  // Only one label can be edited at a time; an open edit is saved first, which notifies the parent
  // and may even close the window.
  if (st->edit) EndEdit(h, st, true);
  if (n == nullptr || !IsWindow(h)) return nullptr;
  SetFocus(h);
  NMTVDISPINFO di{};
  FillTvItem(n, &di.item);
  std::string text = TextOf(h, n);
  di.item.mask |= TVIF_TEXT;
  di.item.pszText = text.data();
  if (NotifyTree(h, TVN_BEGINLABELEDIT, &di.hdr) || !IsWindow(h) || !st->live.count(n)) return nullptr;
  // Scrolls first, because the rectangle below depends on the scroll position.
  EnsureVisible(h, st, n);
  RECT r = PartsOf(h, st, n, RowOf(st, n)).label;
  RECT c = ClientRect(h);
  // Leaves room to type: 16 pixels more than the label, at least 60 in all, cut at the window's
  // edge. A label from 40 to 70 gives a right edge of 100, or 90 in a client area 90 wide.
  r.right = std::min((int)c.right, std::max((int)r.right + 16, (int)r.left + 60));
  st->edit = CreateLabelEdit(h, r, text, st->font, EndEditOf);
  st->editNode = st->edit ? n : nullptr;
  return st->edit;
}

// ---- mouse and keys

void ToggleCheck(HWND h, TreeState* st, Node* n) {
  UINT img = (n->state & TVIS_STATEIMAGEMASK) >> 12;
  if (img == 0) return;
  // Checked becomes unchecked, and any other state image becomes checked. The remaining state bits
  // are kept, and no notification is sent.
  n->state = (n->state & ~(UINT)TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(img == 2 ? 1 : 2);
  InvalidateRect(h, nullptr, FALSE);
}

void OnLButtonDown(HWND h, TreeState* st, POINT pt) {
  // Must be read first, because ending the edit can move the focus to the tree and hide that it
  // was elsewhere.
  bool hadFocus = GetFocus() == h;
  if (st->edit) EndEdit(h, st, true);
  KillTimer(h, kTreeEditTimer);
  if (!hadFocus) SetFocus(h);
  UINT flags;
  Node* n = HitTest(h, st, pt, &flags);
  st->editArmed = false;
  st->pressNode = n;
  st->pressFlags = flags;
  st->pressPt = pt;
  // Acts on the press itself and returns before pressed is set, so the release produces no
  // NM_CLICK.
  if (n && (flags & TVHT_ONITEMBUTTON)) {
    Expand(h, st, n, TVE_TOGGLE, true);
    return;
  }
  bool onItem = n && ((flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) || ((Style(h) & TVS_FULLROWSELECT) && (flags & TVHT_ONITEMRIGHT)));
  if (onItem) {
    bool was = n == st->caret;
    Select(h, st, n, TVC_BYMOUSE);
    // Only a click on the label of an item that was already selected, in a tree that already had
    // the focus, can lead to an edit. The click that selects an item does not.
    st->editArmed = was && hadFocus && (Style(h) & TVS_EDITLABELS) && (flags & TVHT_ONITEMLABEL);
  }
  if (!IsWindow(h)) return;
  st->pressed = true;
  st->dragArmed = onItem && !(Style(h) & TVS_DISABLEDRAGDROP);
  // With the capture, the release reaches the tree even when the mouse has left the window.
  SetCapture(h);
}

void OnMouseMove(HWND h, TreeState* st, POINT pt, WPARAM keys) {
  if (!st->pressed || !st->dragArmed || !(keys & MK_LBUTTON) || st->pressNode == nullptr) return;
  // Small movements in both directions still count as a click.
  if (std::abs(pt.x - st->pressPt.x) < GetSystemMetrics(SM_CXDRAG) && std::abs(pt.y - st->pressPt.y) < GetSystemMetrics(SM_CYDRAG))
    return;
  // Cleared before the capture is released, so the later button release counts neither as a click
  // nor as the start of an edit.
  st->dragArmed = st->editArmed = st->pressed = false;
  ReleaseCapture();
  NotifyTree(h, TVN_BEGINDRAG, 0, nullptr, st->pressNode, st->pressPt);
}

void OnLButtonUp(HWND h, TreeState* st) {
  // Nothing to finish when the press hit an expand button, turned into a drag or lost the capture.
  if (!st->pressed) return;
  st->pressed = st->dragArmed = false;
  ReleaseCapture();
  NMHDR nm{};
  LRESULT handled = NotifyTree(h, NM_CLICK, &nm);
  if (!IsWindow(h)) return;
  // Read after the notification, because DeleteNode clears pressNode if the handler deleted the
  // item.
  Node* n = st->pressNode;
  if (!handled && n && st->live.count(n) && (st->pressFlags & TVHT_ONITEMSTATEICON)) ToggleCheck(h, st, n);
  if (st->editArmed && n && st->live.count(n)) SetTimer(h, kTreeEditTimer, GetDoubleClickTime(), nullptr);
  st->editArmed = false;
}

void OnDoubleClick(HWND h, TreeState* st, POINT pt) {
  // The second click cancels the label edit that the first one may have scheduled.
  KillTimer(h, kTreeEditTimer);
  st->editArmed = false;
  UINT flags;
  Node* n = HitTest(h, st, pt, &flags);
  NMHDR nm{};
  LRESULT handled = NotifyTree(h, NM_DBLCLK, &nm);
  if (!IsWindow(h) || handled || n == nullptr || !st->live.count(n)) return;
  if (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) Expand(h, st, n, TVE_TOGGLE, true);
}

void OnRButtonDown(HWND h, TreeState* st, POINT pt) {
  if (st->edit) EndEdit(h, st, true);
  if (GetFocus() != h) SetFocus(h);
  NMHDR nm{};
  if (!NotifyTree(h, NM_RCLICK, &nm) && IsWindow(h)) {
    POINT scr = pt;
    ClientToScreen(h, &scr);
    SendMessage(h, WM_CONTEXTMENU, (WPARAM)h, MAKELPARAM(scr.x, scr.y));
  }
}

void OnKeyDown(HWND h, TreeState* st, WPARAM key, LPARAM lp) {
  NMTVKEYDOWN kd{};
  kd.wVKey = (WORD)key;
  kd.flags = (UINT)HIWORD(lp);
  NotifyTree(h, TVN_KEYDOWN, &kd.hdr);
  if (!IsWindow(h)) return;
  // Collected after TVN_KEYDOWN, since the handler may have changed the tree. Its return value is
  // not used.
  std::vector<Node*> rows = Rows(st);
  if (rows.empty()) return;
  Node* cur = st->caret;
  // Without a caret the row is -1, and the limits below make both Up and Down go to the first row.
  int row = cur ? RowOf(st, cur) : -1;
  Node* to = nullptr;
  int page = VisibleCount(h, st);
  switch (key) {
    case VK_UP: to = rows[std::max(0, row - 1)]; break;
    case VK_DOWN: to = rows[std::min((int)rows.size() - 1, row + 1)]; break;
    case VK_HOME: to = rows.front(); break;
    case VK_END: to = rows.back(); break;
    case VK_PRIOR: to = rows[std::max(0, row - std::max(1, page - 1))]; break;
    // A page step keeps one row in common: with 5 visible rows it goes from row 3 to row 7.
    case VK_NEXT: to = rows[std::min((int)rows.size() - 1, std::max(0, row) + std::max(1, page - 1))]; break;
    // Left closes an open item first and moves to the parent on the next press. Right mirrors
    // this: it opens the item, then goes to its first child.
    case VK_LEFT:
      if (cur && Expanded(cur)) Expand(h, st, cur, TVE_COLLAPSE, true);
      else if (cur && cur->parent != &st->root) to = cur->parent;
      break;
    case VK_RIGHT:
      if (cur && !Expanded(cur) && HasChildren(h, cur)) Expand(h, st, cur, TVE_EXPAND, true);
      else if (cur && Expanded(cur) && !cur->kids.empty()) to = cur->kids[0];
      break;
    case VK_ADD:
      if (cur) Expand(h, st, cur, TVE_EXPAND, true);
      break;
    case VK_SUBTRACT:
      if (cur) Expand(h, st, cur, TVE_COLLAPSE, true);
      break;
    case VK_SPACE:
      if (cur && (Style(h) & TVS_CHECKBOXES)) ToggleCheck(h, st, cur);
      break;
    case VK_F2:
      if (cur && (Style(h) & TVS_EDITLABELS)) EditLabel(h, st, cur);
      break;
    case VK_RETURN: {
      NMHDR nm{};
      NotifyTree(h, NM_RETURN, &nm);
      break;
    }
  }
  if (to && IsWindow(h)) Select(h, st, to, TVC_BYKEYBOARD);
}

void OnChar(HWND h, TreeState* st, WPARAM ch) {
  // Control characters and space are left out, as are bytes from 0x80 up, so the search works on
  // the first ASCII character alone.
  if (ch < 0x21 || ch >= 0x80) return;
  std::vector<Node*> rows = Rows(st);
  int n = (int)rows.size();
  int start = st->caret ? RowOf(st, st->caret) : -1;
  for (int k = 1; k <= n; ++k) {
    // Starts below the caret and wraps round, testing the caret itself last. Without a caret start
    // is -1, so the first row tested is 0.
    Node* c = rows[(start + k + n) % n];
    std::string t = TextOf(h, c);
    if (!t.empty() && std::tolower((unsigned char)t[0]) == std::tolower((int)ch)) {
      Select(h, st, c, TVC_BYKEYBOARD);
      return;
    }
  }
}

LRESULT GetItemRectMsg(HWND h, TreeState* st, BOOL textOnly, RECT* r) {
  if (r == nullptr) return FALSE;
  // The caller passes the item handle in the first bytes of the rectangle, so it must be read
  // before the result overwrites it.
  Node* n = NodeOf(st, *(HTREEITEM*)r);
  int row = n ? RowOf(st, n) : -1;
  if (row < 0) return FALSE;
  RowParts p = PartsOf(h, st, n, row);
  *r = textOnly ? p.label : p.row;
  return TRUE;
}

LRESULT TreeMessage(HWND h, TreeState* st, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case TVM_INSERTITEM: return (LRESULT)Insert(h, st, (const TVINSERTSTRUCT*)lp);
    case TVM_DELETEITEM: return Delete(h, st, (HTREEITEM)lp);
    case TVM_EXPAND: {
      Node* n = NodeOf(st, (HTREEITEM)lp);
      return n ? Expand(h, st, n, (UINT)wp, false) : FALSE;
    }
    case TVM_GETITEMRECT: return GetItemRectMsg(h, st, (BOOL)wp, (RECT*)lp);
    // Counts all items, hidden ones included. The internal root is not in the set.
    case TVM_GETCOUNT: return (LRESULT)st->live.size();
    case TVM_GETINDENT: return st->indent;
    case TVM_SETINDENT: st->indent = std::max(4, (int)wp); Relayout(h, st); return 0;
    case TVM_GETIMAGELIST: return wp <= TVSIL_STATE ? (LRESULT)st->images[wp] : 0;
    case TVM_SETIMAGELIST: {
      if (wp > TVSIL_STATE) return 0;
      HIMAGELIST old = st->images[wp];
      st->images[wp] = (HIMAGELIST)lp;
      Relayout(h, st);
      return (LRESULT)old;
    }
    case TVM_GETNEXTITEM: return (LRESULT)NextItem(h, st, (HTREEITEM)lp, (UINT)wp);
    case TVM_SELECTITEM: {
      Node* n = NodeOf(st, (HTREEITEM)lp);
      // A null handle is a valid request to clear the selection or drop target, but an unknown one
      // is an error.
      if (lp && n == nullptr) return FALSE;
      if (wp == TVGN_CARET) return Select(h, st, n, TVC_UNKNOWN);
      if (wp == TVGN_DROPHILITE) {
        st->drop = n;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
      }
      if (wp == TVGN_FIRSTVISIBLE && n) {
        EnsureVisible(h, st, n);
        // EnsureVisible opens the parents first, so that the item has a row. Near the end of the
        // tree the item may not reach the top, because the last page stays filled.
        ScrollTo(h, st, RowOf(st, n), st->scrollX);
        return TRUE;
      }
      return FALSE;
    }
    case TVM_GETITEM: return GetItem(h, st, (TVITEM*)lp);
    case TVM_SETITEM: return SetItem(h, st, (const TVITEM*)lp);
    case TVM_GETITEMSTATE: {
      Node* n = NodeOf(st, (HTREEITEM)wp);
      return n ? (LRESULT)(n->state & (UINT)lp) : 0;
    }
    case TVM_EDITLABEL: return (LRESULT)EditLabel(h, st, NodeOf(st, (HTREEITEM)lp));
    case TVM_GETEDITCONTROL: return (LRESULT)st->edit;
    case TVM_ENDEDITLABELNOW:
      if (st->edit == nullptr) return FALSE;
      // A nonzero wp cancels the edit, zero saves it.
      EndEdit(h, st, wp == 0);
      return TRUE;
    case TVM_GETVISIBLECOUNT: return VisibleCount(h, st);
    case TVM_HITTEST: {
      auto* info = (TVHITTESTINFO*)lp;
      if (info == nullptr) return 0;
      info->hItem = Handle(HitTest(h, st, info->pt, &info->flags));
      return (LRESULT)info->hItem;
    }
    case TVM_SORTCHILDREN: return SortChildren(h, st, (HTREEITEM)lp, wp != 0, nullptr);
    case TVM_SORTCHILDRENCB: {
      auto* cb = (const TVSORTCB*)lp;
      return cb ? SortChildren(h, st, cb->hParent, false, cb) : FALSE;
    }
    case TVM_ENSUREVISIBLE: {
      Node* n = NodeOf(st, (HTREEITEM)lp);
      if (n) EnsureVisible(h, st, n);
      return n != nullptr;
    }
    case TVM_SETITEMHEIGHT: {
      int old = ItemHeight(h, st);
      // Zero or a negative height goes back to the automatic one from font and images.
      st->itemHeight = (int)(short)wp > 0 ? (int)(short)wp : -1;
      Relayout(h, st);
      return old;
    }
    case TVM_GETITEMHEIGHT: return ItemHeight(h, st);
    case TVM_SETBKCOLOR: {
      COLORREF old = st->bk;
      // CLR_NONE inside means the system colour, looked up at each use. Towards the caller it is
      // reported as -1.
      st->bk = (COLORREF)lp == CLR_DEFAULT ? CLR_NONE : (COLORREF)lp;
      InvalidateRect(h, nullptr, TRUE);
      return (LRESULT)(old == CLR_NONE ? (COLORREF)-1 : old);
    }
    case TVM_GETBKCOLOR: return (LRESULT)(st->bk == CLR_NONE ? (COLORREF)-1 : st->bk);
    case TVM_SETTEXTCOLOR: {
      COLORREF old = st->text;
      st->text = (COLORREF)lp == CLR_DEFAULT ? CLR_NONE : (COLORREF)lp;
      InvalidateRect(h, nullptr, TRUE);
      return (LRESULT)(old == CLR_NONE ? (COLORREF)-1 : old);
    }
    case TVM_GETTEXTCOLOR: return (LRESULT)(st->text == CLR_NONE ? (COLORREF)-1 : st->text);
    case TVM_SETLINECOLOR: {
      COLORREF old = st->line;
      st->line = (COLORREF)lp;
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case TVM_GETLINECOLOR: return st->line;
    case TVM_SETTOOLTIPS: {
      HWND old = st->tips;
      st->tips = (HWND)wp;
      return (LRESULT)old;
    }
    case TVM_GETTOOLTIPS: return (LRESULT)st->tips;
  }
  return DefWindowProc(h, msg, wp, lp);
}

LRESULT CALLBACK TreeViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* st = ControlState<TreeState>(h);
  if (msg == WM_NCCREATE) {
    AttachControlState<TreeState>(h);
    return DefWindowProc(h, msg, wp, lp);
  }
  // Covers messages that arrive before WM_NCCREATE has attached the state or after WM_NCDESTROY
  // has freed it.
  if (st == nullptr) return DefWindowProc(h, msg, wp, lp);
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  switch (msg) {
    case WM_CREATE: UpdateScrollBars(h, st); return 0;
    case WM_DESTROY:
      KillTimer(h, kTreeEditTimer);
      // The items go while the window still exists, so the parent receives TVN_DELETEITEM for
      // each. The state itself has to last until WM_NCDESTROY.
      Delete(h, st, TVI_ROOT);
      return 0;
    case WM_NCDESTROY:
      FreeControlState<TreeState>(h);
      return DefWindowProc(h, msg, wp, lp);
    case WM_PAINT: OnPaint(h, st); return 0;
    case WM_ERASEBKGND: {
      RECT c = ClientRect(h);
      HBRUSH br = CreateSolidBrush(BkColor(st));
      FillRect((HDC)wp, &c, br);
      DeleteObject(br);
      return 1;
    }
    case WM_SIZE:
    case WM_STYLECHANGED: Relayout(h, st); return 0;
    case WM_SETFONT:
      st->font = (HFONT)wp;
      Relayout(h, st);
      return 0;
    case WM_GETFONT: return (LRESULT)st->font;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      // Focus changes the colours of the selected row, so it must be redrawn.
      InvalidateRect(h, nullptr, TRUE);
      NMHDR nm{};
      NotifyTree(h, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS, &nm);
      return 0;
    }
    case WM_LBUTTONDOWN: OnLButtonDown(h, st, pt); return 0;
    case WM_MOUSEMOVE: OnMouseMove(h, st, pt, wp); return 0;
    case WM_LBUTTONUP: OnLButtonUp(h, st); return 0;
    case WM_LBUTTONDBLCLK: OnDoubleClick(h, st, pt); return 0;
    case WM_RBUTTONDOWN: OnRButtonDown(h, st, pt); return 0;
    case WM_CAPTURECHANGED: st->pressed = false; return 0;
    case WM_TIMER:
      if (wp != kTreeEditTimer) break;
      KillTimer(h, kTreeEditTimer);
      // The edit opens on the caret as it is now, and only if the focus stayed in the tree while
      // the timer ran.
      if (GetFocus() == h && st->caret) EditLabel(h, st, st->caret);
      return 0;
    case WM_KEYDOWN: OnKeyDown(h, st, wp, lp); return 0;
    case WM_CHAR: OnChar(h, st, wp); return 0;
    case WM_VSCROLL: OnScroll(h, st, SB_VERT, LOWORD(wp)); return 0;
    case WM_HSCROLL: OnScroll(h, st, SB_HORZ, LOWORD(wp)); return 0;
    case WM_MOUSEWHEEL: {
      // Turning the wheel away from the user gives a positive delta and must lower the top row:
      // 120 becomes -1, which scrolls up by 3 rows.
      int notches = -(short)HIWORD(wp) / WHEEL_DELTA;
      ScrollTo(h, st, std::max(0, st->top + 3 * notches), st->scrollX);
      UpdateScrollBars(h, st);
      return 0;
    }
  }
  if (msg >= TVM_FIRST && msg < TVM_FIRST + 0x100) return TreeMessage(h, st, msg, wp, lp);
  return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

// CS_DBLCLKS is required: without it Windows does not send WM_LBUTTONDBLCLK, and OnDoubleClick
// would not run.
void RegisterTreeViewClass() { RegisterControlClass(WC_TREEVIEW, TreeViewProc, CS_DBLCLKS, IDC_ARROW); }

}  // namespace platform
