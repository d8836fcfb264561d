/*
 * Draws a bar of folder headers whose selected folder shows its items, or a child window, between
 * the headers above and below it. Apart from the scroll arrows no position is stored: rectangles
 * are worked out from m_nSelFolder, m_nFirstItem and m_bAllHeaders, and painting and HitTest share
 * those methods. A left press goes from HitTest into a tracking loop for items, headers and
 * arrows, or toggles the maximised state. OnPaint sets the arrow rectangles and flags that HitTest
 * reads. Selections, clicks and renames reach the owner as WM_USER + 1, and its answer decides
 * whether a rename is kept.
 */
#include "uikit/QvCoolOutBarCtrl.h"

#include <algorithm>

#include "uikit/InPlaceLabelEdit.h"

IMPLEMENT_DYNCREATE(CQvCoolOutBarCtrl, CWnd)

BEGIN_MESSAGE_MAP(CQvCoolOutBarCtrl, CWnd)
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
  ON_WM_SETCURSOR()
  ON_WM_TIMER()
  ON_MESSAGE(WM_USER + 1, OnEndLabelEdit)
  ON_COMMAND_RANGE(ID_OPEN, ID_LAST, OnMenuCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_OPEN, ID_LAST, OnUpdateMenuCommand)
END_MESSAGE_MAP()

namespace {
enum : UINT_PTR { kTimerHover = 1, kTimerArrow = 2, kTimerJiggle = 3 };
BOOL g_lastPressed = FALSE;  // the pressed look of the last highlight, shared by every bar
}  // namespace

// ---- transparent bitmaps

void DrawTransparentBitmap(CDC* dc, CBitmap* bitmap, int x, int y, COLORREF transparent) {
  BITMAP bm{};
  if (!bitmap || !AfxHandleOf(bitmap) || !::GetObject(AfxHandleOf(bitmap), sizeof(bm), &bm)) return;
  // A one-bit source is expanded with the target's colours: 0 takes the text colour, 1 the
  // background colour. Black and white turn the mask into all zeros or all ones, as SRCAND needs.
  COLORREF oldBk = dc->SetBkColor(RGB(255, 255, 255)), oldText = dc->SetTextColor(RGB(0, 0, 0));
  CDC src, maskDC;
  src.CreateCompatibleDC(dc);
  maskDC.CreateCompatibleDC(dc);
  CBitmap mask;
  mask.Attach(::CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr));
  CBitmap* oldSrc = src.SelectObject(bitmap);
  CBitmap* oldMask = maskDC.SelectObject(&mask);
  // Copying colour to one bit turns pixels of the source's background colour into 1 and the rest
  // into 0, so the mask is 1 where the picture is transparent.
  src.SetBkColor(transparent);
  maskDC.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &src, 0, 0, SRCCOPY);
  // With target 0x0F and source 0x3C the first XOR gives 0x33. Under mask 1 it stays 0x33 and the
  // last XOR returns 0x0F, the old target; under mask 0 it becomes 0 and the last XOR leaves 0x3C,
  // the picture.
  dc->BitBlt(x, y, bm.bmWidth, bm.bmHeight, &src, 0, 0, SRCINVERT);
  dc->BitBlt(x, y, bm.bmWidth, bm.bmHeight, &maskDC, 0, 0, SRCAND);
  dc->BitBlt(x, y, bm.bmWidth, bm.bmHeight, &src, 0, 0, SRCINVERT);
  src.SelectObject(oldSrc);
  maskDC.SelectObject(oldMask);
  dc->SetBkColor(oldBk);
  dc->SetTextColor(oldText);
}

void DrawTransparentBitmapRes(CDC* dc, UINT resourceId, int x, int y, COLORREF transparent) {
  CBitmap bmp;
  // Attach refuses the null handle of a resource that failed to load, so nothing is drawn; bmp
  // deletes a loaded one at the end.
  if (bmp.Attach(::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(resourceId))))
    DrawTransparentBitmap(dc, &bmp, x, y, transparent);
}

// ---- records

CQvCoolOutBarCtrl::CBarFolder::~CBarFolder() {
  // The folder owns its item records; the child window and the image lists are not deleted with
  // it.
  for (INT_PTR i = 0; i < items.GetSize(); ++i) delete Item((int)i);
}

// The arrow flags start at 0, so HitTest ignores the empty arrow rectangles until OnPaint has
// placed them. m_nSelFolder is 0 even before a folder exists, so the folder count must be tested
// before it is used.
CQvCoolOutBarCtrl::CQvCoolOutBarCtrl()
    : m_crBackground(0),
      m_crHeaderLine(0),
      m_crText(::GetSysColor(COLOR_WINDOW)),
      m_crFace(::GetSysColor(COLOR_BTNFACE)),
      m_crLight(::GetSysColor(COLOR_3DLIGHT)),
      m_crHilight(::GetSysColor(COLOR_BTNHIGHLIGHT)),
      m_crShadow(::GetSysColor(COLOR_BTNSHADOW)),
      m_crDkShadow(::GetSysColor(COLOR_3DDKSHADOW)),
      m_nAnimationDelay(5),
      m_bAllHeaders(TRUE),
      m_nHeaderHeight(22),
      m_nSmallGap(4),
      m_nLargeGap(3),
      m_nSmallSpacing(10),
      m_nLargeSpacing(8),
      m_nLeftMargin(5),
      m_nTopMargin(5),
      m_bUpArrow(0),
      m_bDownArrow(0),
      m_bUpPressed(0),
      m_bDownPressed(0),
      m_rcUpArrow(0, 0, 0, 0),
      m_rcDownArrow(0, 0, 0, 0),
      m_nMenuTargetKind(-1),
      m_nMenuTargetIndex(-1),
      m_nSelItem(-1),
      m_nTickElapse(0),
      m_nTickStep(0),
      m_dwFlags(0x1FC),
      m_nHotFolder(-1),
      m_nFirstItem(0),
      m_nHotItem(-1),
      m_bHotPressed(FALSE),
      m_nSelFolder(0),
      m_pSmallList(nullptr),
      m_pLargeList(nullptr) {}

CQvCoolOutBarCtrl::~CQvCoolOutBarCtrl() {
  for (INT_PTR i = 0; i < m_folders.GetSize(); ++i) delete Folder((int)i);
  m_folders.RemoveAll();
}

BOOL CQvCoolOutBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, DWORD flags) {
  m_dwFlags = flags;
  return CWnd::CreateEx(WS_EX_STATICEDGE, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)), nullptr,
                        style | WS_CHILD, rect, parent, id);
}

void CQvCoolOutBarCtrl::ModifyFlag(DWORD remove, DWORD add, UINT swpFlags) {
  m_dwFlags = (m_dwFlags & ~remove) | add;
  if (!m_hWnd) return;
  if (swpFlags)
    SetWindowPos(nullptr, 0, 0, 0, 0, swpFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
  else
    Invalidate(TRUE);
}

CImageList* CQvCoolOutBarCtrl::SetImageList(CImageList* list, int kind) {
  // The lists are borrowed: the old one goes back to the caller, and an unknown kind changes
  // nothing and returns null.
  CImageList* old = nullptr;
  if (kind == ilSmall) {
    old = m_pSmallList;
    m_pSmallList = list;
  } else if (kind == ilLarge) {
    old = m_pLargeList;
    m_pLargeList = list;
  }
  return old;
}

CImageList* CQvCoolOutBarCtrl::GetImageList(int kind) const {
  return kind == ilSmall ? m_pSmallList : kind == ilLarge ? m_pLargeList : nullptr;
}

CImageList* CQvCoolOutBarCtrl::SetFolderImageList(int folder, CImageList* list, int kind) {
  if (folder < 0 || folder >= GetFolderCount()) return nullptr;
  CBarFolder* f = Folder(folder);
  CImageList** slot = kind == ilSmall ? &f->smallList : kind == ilLarge ? &f->largeList : nullptr;
  if (!slot) return nullptr;
  CImageList* old = *slot;
  *slot = list;
  return old;
}

void CQvCoolOutBarCtrl::SetSmallIconView(BOOL on) {
  m_nFirstItem = 0;
  if (!on == !IsSmallIconView()) return;
  if (on)
    m_dwFlags |= fSmallIcon;
  else
    m_dwFlags &= ~fSmallIcon;
  CRect inside;
  GetInsideRect(inside);
  if (m_hWnd) InvalidateRect(&inside, FALSE);
}

void CQvCoolOutBarCtrl::ShowSmallIcons() {
  SetSmallIconView(TRUE);
  // SetSmallIconView returns without a repaint when the view is unchanged, though it has already
  // reset the scroll position; this repaint shows the reset.
  if (m_hWnd) Invalidate(TRUE);
}

void CQvCoolOutBarCtrl::ShowLargeIcons() {
  SetSmallIconView(FALSE);
  if (m_hWnd) Invalidate(TRUE);
}

void CQvCoolOutBarCtrl::SetAnimationTickCount(int ms) {
  if (ms > 0)
    SetTimer(kTimerJiggle, (UINT)ms, nullptr);
  else
    KillTimer(kTimerJiggle);
  // HighlightItem and TrackItem read this to know whether the selected icon is moving. The timer
  // belongs to the window, so Create must come first.
  m_nTickElapse = ms;
}

// ---- folders and items

int CQvCoolOutBarCtrl::AddFolder(LPCSTR name, DWORD data) {
  CBarFolder* f = new CBarFolder;
  f->name = name ? name : "";
  f->data = data;
  return (int)m_folders.Add(f);
}

int CQvCoolOutBarCtrl::AddFolderBar(LPCSTR name, CWnd* child, DWORD data, CWnd* newParent) {
  // The bar places the child in its own client coordinates, which fit only a child whose parent is
  // the bar. Showing it is left to SetSelFolder.
  if (child && newParent) child->SetParent(newParent);
  int index = AddFolder(name, data);
  Folder(index)->child = child;
  return index;
}

DWORD CQvCoolOutBarCtrl::GetFolderData(int index) const {
  // A negative index stands for the selected folder; what is still out of range then throws.
  if (index < 0) index = m_nSelFolder;
  if (index < 0 || index >= GetFolderCount()) AfxThrowInvalidArgException();
  return Folder(index)->data;
}

CWnd* CQvCoolOutBarCtrl::GetFolderChild(int index) const {
  if (GetFolderCount() == 0) return nullptr;
  if (index < 0) index = m_nSelFolder;
  if (index < 0 || index >= GetFolderCount()) AfxThrowInvalidArgException();
  return Folder(index)->child;
}

void CQvCoolOutBarCtrl::SetFolderText(int index, LPCSTR text) {
  if (index < 0 || index >= GetFolderCount()) return;
  Folder(index)->name = text ? text : "";
}

void CQvCoolOutBarCtrl::RemoveFolder(int index) {
  if (index < 0 || index >= GetFolderCount()) return;
  delete Folder(index);
  m_folders.RemoveAt(index);
  if (m_nSelFolder >= index) {
    m_nSelFolder = index - 1;
    if (m_nSelFolder < 0 && GetFolderCount() > 0) m_nSelFolder = 0;
  }
  if (m_hWnd) Invalidate(TRUE);
}

CQvCoolOutBarCtrl::CBarFolder* CQvCoolOutBarCtrl::SelFolder() const {
  if (m_nSelFolder < 0 || m_nSelFolder >= GetFolderCount()) AfxThrowInvalidArgException();
  return Folder(m_nSelFolder);
}

int CQvCoolOutBarCtrl::InsertItem(int folder, int index, LPCSTR text, int image, DWORD data) {
  if (folder < 0 || folder >= GetFolderCount()) return -1;
  CBarFolder* f = Folder(folder);
  CBarItem* item = new CBarItem;
  item->text = text ? text : "";
  item->image = image;
  item->data = data;
  // An index outside the list appends: with 3 items, -1 and 7 both become 3. The place really used
  // is returned.
  if (index < 0 || index > f->items.GetSize()) index = (int)f->items.GetSize();
  f->items.InsertAt(index, item);
  return index;
}

int CQvCoolOutBarCtrl::GetSelFolderItemCount() const {
  if (m_nSelFolder < 0 || m_nSelFolder >= GetFolderCount()) return -1;
  return (int)Folder(m_nSelFolder)->items.GetSize();
}

BOOL CQvCoolOutBarCtrl::IsValidItem(int index) const {
  // Also covers a missing folder: the count is then -1, so even index 0 fails. The item getters
  // and setters need this, as SelFolder would throw.
  return index >= 0 && index < GetSelFolderItemCount();
}

CString CQvCoolOutBarCtrl::GetItemText(int index) const {
  return IsValidItem(index) ? SelFolder()->Item(index)->text : CString();
}
DWORD CQvCoolOutBarCtrl::GetItemData(int index) const { return IsValidItem(index) ? SelFolder()->Item(index)->data : 0; }
int CQvCoolOutBarCtrl::GetItemImage(int index) const { return IsValidItem(index) ? SelFolder()->Item(index)->image : 0; }

void CQvCoolOutBarCtrl::SetItemData(int index, DWORD data) {
  if (IsValidItem(index)) SelFolder()->Item(index)->data = data;
}

void CQvCoolOutBarCtrl::SetItemImage(int index, int image) {
  if (IsValidItem(index)) SelFolder()->Item(index)->image = image;
}

void CQvCoolOutBarCtrl::SetItemText(int index, LPCSTR text) {
  if (m_nSelFolder < 0 || m_nSelFolder >= GetFolderCount()) return;
  if (!IsValidItem(index)) AfxThrowInvalidArgException();
  SelFolder()->Item(index)->text = text ? text : "";
}

void CQvCoolOutBarCtrl::RemoveItem(int index) {
  if (!IsValidItem(index)) return;
  CBarFolder* f = SelFolder();
  delete f->Item(index);
  f->items.RemoveAt(index);
  CRect inside;
  GetInsideRect(inside);
  if (m_hWnd) InvalidateRect(&inside, TRUE);
}

void CQvCoolOutBarCtrl::SendToOwner(WPARAM wParam, LPARAM lParam) {
  // Sent, not posted, so the owner's handler has run before this returns and may have changed
  // folders or items meanwhile.
  CWnd* owner = GetOwner();
  if (!owner) owner = GetParent();
  if (owner) owner->SendMessage(WM_USER + 1, wParam, lParam);
}

void CQvCoolOutBarCtrl::SetSelFolder(int index) {
  if (index < 0 || index >= GetFolderCount()) return;
  if (CWnd* child = Folder(m_nSelFolder)->child; child && AfxHwndOf(child)) child->ShowWindow(SW_HIDE);
  // Must run while m_nSelFolder still names the old folder, as GetFolderRect places the headers by
  // it. A delay of 0 animates without pauses; a negative one turns the animation off.
  if (index != m_nSelFolder && (m_dwFlags & fAnimation) && m_nAnimationDelay >= 0 && m_hWnd)
    AnimateFolderScroll(m_nSelFolder, index);
  m_nSelFolder = index;
  // The scroll position and the selected item belong to the old folder's list and mean nothing in
  // the new one.
  m_nFirstItem = 0;
  m_nSelItem = -1;
  if (CWnd* child = Folder(index)->child; child && AfxHwndOf(child)) {
    CRect inside;
    GetInsideRect(inside);
    child->MoveWindow(&inside, TRUE);
    child->ShowWindow(SW_SHOW);
  }
  // Sent once the bar already answers for the new folder. Choosing the selected folder again sends
  // it too.
  SendToOwner(nFolderChanged, index);
  if (m_hWnd) Invalidate(TRUE);
}

void CQvCoolOutBarCtrl::ToggleMaximized(int index) {
  // While all headers show, the given folder is opened first and then fills the bar. In the
  // maximised state the index is not used, and SetSelFolder ignores -1.
  if (m_bAllHeaders && index != m_nSelFolder) SetSelFolder(index);
  m_bAllHeaders = !m_bAllHeaders;
  if (GetFolderCount() > 0) {
    if (CWnd* child = Folder(m_nSelFolder)->child; child && AfxHwndOf(child)) {
      CRect inside;
      GetInsideRect(inside);
      // The inside rectangle depends on m_bAllHeaders, so the child is fitted again after the
      // switch.
      child->MoveWindow(&inside, TRUE);
      child->ShowWindow(SW_SHOW);
    }
  }
  if (m_hWnd) Invalidate(TRUE);
}

// ---- geometry

BOOL CQvCoolOutBarCtrl::GetFolderRect(int index, CRect& rect) const {
  int count = GetFolderCount();
  if (index < 0 || index >= count) return FALSE;
  if (!m_bAllHeaders) index = 0;
  CRect client;
  GetClientRect(&client);
  int sel = m_bAllHeaders ? m_nSelFolder : 0;
  // Headers up to the selected one stack from the top, the others from the bottom. With 4 folders,
  // height 22, folder 1 selected and a client 300 high they lie at -1..21, 21..43, 256..278 and
  // 278..300.
  if (index <= sel) {
    rect.top = client.top + index * m_nHeaderHeight - 1;
    rect.bottom = rect.top + m_nHeaderHeight;
  } else {
    rect.bottom = client.bottom - (count - index - 1) * m_nHeaderHeight;
    rect.top = rect.bottom - m_nHeaderHeight;
  }
  rect.left = client.left;
  rect.right = client.right;
  return TRUE;
}

void CQvCoolOutBarCtrl::GetInsideRect(CRect& rect) const {
  GetClientRect(&rect);
  int count = GetFolderCount();
  if (count == 0) return;
  if (m_bAllHeaders) {
    // The space between both stacks. For the same 4 folders it runs from 2 * 22 - 1 = 43 to 300 -
    // 2 * 22 = 256, so it meets the headers exactly.
    rect.top += (m_nSelFolder + 1) * m_nHeaderHeight - 1;
    rect.bottom -= (count - m_nSelFolder - 1) * m_nHeaderHeight;
  } else {
    rect.top += m_nHeaderHeight;
  }
}

CImageList* CQvCoolOutBarCtrl::ListFor(int folder) const {
  if (folder < 0 || folder >= GetFolderCount()) return nullptr;
  CBarFolder* f = Folder(folder);
  if (IsSmallIconView()) return f->smallList ? f->smallList : m_pSmallList;
  return f->largeList ? f->largeList : m_pLargeList;
}

CSize CQvCoolOutBarCtrl::GetItemSize(int folder, int item, int part) const {
  CSize image(0, 0), label(0, 0);
  // Part 1 asks for the image, 2 for the label and another value for the whole cell; a bad index
  // gives 0 by 0.
  if (folder < 0 || folder >= GetFolderCount() || item < 0 || item >= Folder(folder)->items.GetSize()) return image;
  CBarItem* it = Folder(folder)->Item(item);
  CImageList* list = ListFor(folder);
  if (list && AfxHandleOf(list) && it->image >= 0) {
    IMAGEINFO info{};
    list->GetImageInfo(it->image, &info);
    image = CSize(info.rcImage.right - info.rcImage.left, info.rcImage.bottom - info.rcImage.top);
  }
  if (part == 1) return image;
  {
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    CRect inside;
    GetInsideRect(inside);
    // Small labels are measured on one line. Large ones wrap at the width of the inside area, so
    // their height can change when the bar is resized.
    CRect r(0, 0, IsSmallIconView() ? 0 : inside.Width(), 0);
    ::DrawText(dc, it->text, it->text.GetLength(), &r,
               IsSmallIconView() ? DT_CALCRECT | DT_SINGLELINE : DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    label = CSize(r.Width(), r.Height());
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
  }
  if (part == 2) return label;
  // An image of 16 by 16 and a label of 60 by 13 give 60 + 4 + 16 = 80 by 16.
  if (IsSmallIconView()) return CSize(label.cx + m_nSmallGap + image.cx, std::max(label.cy, image.cy));
  // An image of 32 by 32 and a label of 60 by 13 give 60 by 8 + 3 + 13 + 32 = 56.
  return CSize(std::max(label.cx, image.cx), m_nLargeSpacing + m_nLargeGap + label.cy + image.cy);
}

int CQvCoolOutBarCtrl::ItemTop(int folder, int item) const {
  CRect inside;
  GetInsideRect(inside);
  int spacing = IsSmallIconView() ? m_nSmallSpacing : m_nLargeSpacing;
  int y = inside.top;
  // Gives the top without scrolling: large cells 56 high lie 64 apart, at 0, 64 and 128 below the
  // inside top. Each earlier cell is measured anew, so the cost grows with the item number.
  for (int k = 0; k < item; ++k) y += GetItemSize(folder, k, 3).cy + spacing;
  return y;
}

void CQvCoolOutBarCtrl::GetItemRect(int folder, int item, CRect& rect) const {
  CRect inside;
  GetInsideRect(inside);
  CSize cell = GetItemSize(folder, item, 3);
  // The height scrolled away. With m_nFirstItem 2 and cells 64 apart it is 128, so item 2 lands at
  // inside.top + 128 - 128 + 5, and the items before it come out above the area.
  int a = ItemTop(folder, m_nFirstItem) - inside.top;
  rect.left = inside.left + m_nLeftMargin;
  rect.right = inside.left + cell.cx;
  rect.top = ItemTop(folder, item) - a + m_nTopMargin;
  rect.bottom = rect.top + cell.cy;
  if (!IsSmallIconView()) {
    rect.left = inside.left;
    rect.right = inside.right;
  }
}

void CQvCoolOutBarCtrl::GetIconRect(int folder, int item, CRect& rect) const {
  CRect inside;
  GetInsideRect(inside);
  CSize image = GetItemSize(folder, item, 1);
  int spacing = IsSmallIconView() ? m_nSmallSpacing : m_nLargeSpacing;
  int a = ItemTop(folder, m_nFirstItem) - inside.top;
  int y = ItemTop(folder, item) + spacing;
  if (IsSmallIconView()) {
    rect.left = inside.left + m_nLeftMargin + 2;
    rect.top = y - m_nTopMargin - a;
    rect.right = rect.left + image.cx;
    rect.bottom = rect.top + image.cy;
  } else {
    rect.left = inside.left + (inside.Width() - image.cx) / 2;
    // The fixed 3 is the large spacing 8 less the top margin 5, so the icon starts level with the
    // cell, where DrawItem puts the image. A change to either default needs a change here.
    rect.top = y - a - 3;
    rect.right = rect.left + image.cx;
    rect.bottom = y + image.cy - a - 2;
  }
}

void CQvCoolOutBarCtrl::GetLabelRect(int folder, int item, CRect& rect) const {
  CRect inside;
  GetInsideRect(inside);
  CSize cell = GetItemSize(folder, item, 3), label = GetItemSize(folder, item, 2);
  int spacing = IsSmallIconView() ? m_nSmallSpacing : m_nLargeSpacing;
  int a = ItemTop(folder, m_nFirstItem) - inside.top;
  int y = ItemTop(folder, item) + spacing;
  if (IsSmallIconView()) {
    // Begins at the icon, not at the text, and has the size of the whole cell; EditItemLabel moves
    // its box past the icon.
    rect.left = inside.left + m_nLeftMargin + 2;
    rect.top = y + m_nTopMargin - 5 - a;
    rect.right = rect.left + cell.cx;
    rect.bottom = rect.top + cell.cy;
  } else {
    rect.left = inside.left + (inside.Width() - cell.cx) / 2;
    rect.right = rect.left + cell.cx;
    // With an image 32 high and a label 13 high the bottom is 8 + 56 - 8 - 2 = 54 below the item's
    // top, and the top is 41.
    rect.bottom = y + cell.cy - a - m_nLargeSpacing - 2;
    rect.top = rect.bottom - label.cy;
  }
}

int CQvCoolOutBarCtrl::HitTest(const CPoint& point, int& index) const {
  // The arrows float over the items, so they are tested first. index is written only for a header
  // or an item; callers set it to -1 beforehand.
  if (m_bUpArrow && m_rcUpArrow.PtInRect(point)) return htUpScroll;
  if (m_bDownArrow && m_rcDownArrow.PtInRect(point)) return htDownScroll;
  for (int i = 0; i < GetFolderCount(); ++i) {
    CRect r;
    if (!GetFolderRect(i, r)) continue;
    CRect box(r.right - 21, r.top + 5, r.right - 7, r.top + 19);
    if (box.PtInRect(point) || r.PtInRect(point)) {
      // In maximised mode every index answers with the one header, which reports folder 0.
      index = m_bAllHeaders ? i : 0;
      return box.PtInRect(point) ? htMaximize : htFolder;
    }
  }
  // A child window covers the inside area, so no items are looked for there.
  if (GetFolderCount() == 0 || Folder(m_nSelFolder)->child) return htNothing;
  CRect inside;
  GetInsideRect(inside);
  int count = GetSelFolderItemCount();
  for (int i = m_nFirstItem; i < count; ++i) {
    CRect r;
    if (IsSmallIconView()) {
      GetItemRect(m_nSelFolder, i, r);
      if (r.PtInRect(point)) {
        index = i;
        return htItem;
      }
    } else {
      GetIconRect(m_nSelFolder, i, r);
      if (r.PtInRect(point)) {
        index = i;
        return htItem;
      }
      if (r.top > inside.bottom) return htNothing;
      GetLabelRect(m_nSelFolder, i, r);
      // Closes the strip between picture and text: with an image 32 high the icon ends 38 below
      // the item's top, the label starts at 41, and 41 - 3 = 38.
      r.top -= m_nLargeGap;
      if (r.PtInRect(point)) {
        index = i;
        return htItem;
      }
    }
    if (r.top > inside.bottom) return htNothing;
  }
  return htNothing;
}

void CQvCoolOutBarCtrl::GetVisibleRange(int folder, int& first, int& last) const {
  CRect inside;
  GetInsideRect(inside);
  first = m_nFirstItem;
  last = first - 1;
  int count = folder >= 0 && folder < GetFolderCount() ? (int)Folder(folder)->items.GetSize() : 0;
  for (int i = first; i < count; ++i) {
    CRect r;
    GetItemRect(folder, i, r);
    // Only whole items count. In an area 200 high with large cells 64 apart the bottoms are 61,
    // 125, 189 and 253, so from item 0 on the last is item 2.
    if (r.bottom > inside.bottom) break;
    last = i;
  }
}

// ---- painting

BOOL CQvCoolOutBarCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CQvCoolOutBarCtrl::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CDC mem;
  mem.CreateCompatibleDC(&paint);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(&paint, std::max(1, client.Width()), std::max(1, client.Height()));
  CBitmap* oldBmp = mem.SelectObject(&bmp);
  mem.FillSolidRect(&client, m_crBackground);
  CRect inside;
  GetInsideRect(inside);
  int count = GetFolderCount();
  if (count == 0 || !SelFolder()->child) mem.FillSolidRect(&inside, m_crBackground);
  if (m_bAllHeaders) {
    for (int i = 0; i < count; ++i) {
      CRect r;
      GetFolderRect(i, r);
      DrawFolder(&mem, i, r, FALSE);
    }
  } else if (count > 0) {
    CRect r;
    GetFolderRect(m_nSelFolder, r);
    DrawFolder(&mem, m_nSelFolder, r, FALSE);
  }
  if (count > 0 && !SelFolder()->child) {
    int first = 0, last = -1;
    GetVisibleRange(m_nSelFolder, first, last);
    int cx = ::GetSystemMetrics(SM_CXVSCROLL);
    // Set anew at each such paint because they follow the inside rectangle; HitTest and TrackArrow
    // read them later.
    m_rcUpArrow.SetRect(inside.right - cx - 5, inside.top + 5, inside.right - 5, inside.top + 5 + cx);
    m_rcDownArrow.SetRect(inside.right - cx - 5, inside.bottom - cx - 5, inside.right - 5, inside.bottom - 5);
    int saved = mem.SaveDC();
    if (m_nFirstItem >= 1) {
      mem.DrawFrameControl(&m_rcUpArrow, DFC_SCROLL, DFCS_SCROLLUP | (m_bUpPressed ? DFCS_PUSHED : 0));
      m_bUpArrow = 1;
      // Cuts the arrow out of the clip so that PaintItems cannot draw over it; RestoreDC gives the
      // area back.
      mem.ExcludeClipRect(&m_rcUpArrow);
    } else {
      m_bUpArrow = 0;
    }
    if (last < GetSelFolderItemCount() - 1 && last >= 0) {
      mem.DrawFrameControl(&m_rcDownArrow, DFC_SCROLL, DFCS_SCROLLDOWN | (m_bDownPressed ? DFCS_PUSHED : 0));
      m_bDownArrow = 1;
      mem.ExcludeClipRect(&m_rcDownArrow);
    } else {
      m_bDownArrow = 0;
    }
    PaintItems(&mem, m_nSelFolder, inside);
    mem.RestoreDC(saved);
  }
  paint.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(oldBmp);
  // The hover frames are drawn again over the fresh picture.
  if (m_nHotFolder >= 0) {
    int f = m_nHotFolder;
    // Cleared first, or HighlightFolder would take the folder as already framed and return.
    m_nHotFolder = -1;
    HighlightFolder(f);
  }
  if (m_nHotItem >= 0) {
    int i = m_nHotItem;
    m_nHotItem = -1;
    HighlightItem(i, m_bHotPressed);
  }
}

void CQvCoolOutBarCtrl::DrawFolder(CDC* dc, int index, CRect rect, BOOL pressed) {
  // Leaves room for the later shift by 1: a header at 21..43 is filled at 21..42, has its line at
  // 21 and its frame at 22..43.
  rect.bottom -= 1;
  dc->FillSolidRect(&rect, ::GetSysColor(COLOR_SCROLLBAR));
  CPen line(PS_SOLID, 1, m_crHeaderLine);
  CPen* oldPen = dc->SelectObject(&line);
  dc->MoveTo(pressed ? rect.left + 1 : rect.left, rect.top);
  dc->LineTo(rect.right, rect.top);
  dc->SelectObject(oldPen);
  rect.OffsetRect(0, 1);
  if (!pressed) {
    dc->Draw3dRect(&rect, m_crHilight, m_crLight);
    rect.DeflateRect(1, 1);
  } else {
    dc->Draw3dRect(&rect, m_crDkShadow, m_crLight);
    rect.DeflateRect(1, 1);
    dc->Draw3dRect(&rect, m_crHilight, m_crFace);
    rect.DeflateRect(1, 1);
  }
  CFont* oldFont = dc->SelectObject(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
  int oldMode = dc->SetBkMode(TRANSPARENT);
  CString name = index >= 0 && index < GetFolderCount() ? Folder(index)->name : CString();
  dc->DrawText(name, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldFont);
  // The maximise button: a small box with an arrow pointing where the headers will go.
  CRect box(rect.right - 14, rect.top, rect.right, rect.top + 14);
  box.DeflateRect(2, 2);
  dc->Draw3dRect(&box, m_crHilight, m_crShadow);
  int cx = box.CenterPoint().x, cy = box.CenterPoint().y;
  CPen glyph(PS_SOLID, 1, ::GetSysColor(COLOR_BTNTEXT));
  oldPen = dc->SelectObject(&glyph);
  for (int i = 0; i < 3; ++i) {
    int y = m_bAllHeaders ? cy + 1 - i : cy - 1 + i;  // up to maximise, down to restore
    dc->MoveTo(cx - i, y);
    dc->LineTo(cx + i + 1, y);
  }
  dc->SelectObject(oldPen);
}

void CQvCoolOutBarCtrl::DrawItem(CDC* dc, int folder, CRect cell, int item) {
  CBarItem* it = Folder(folder)->Item(item);
  CImageList* list = ListFor(folder);
  CFont* oldFont = dc->SelectObject(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
  COLORREF oldText = dc->SetTextColor(m_crText);
  int oldMode = dc->SetBkMode(TRANSPARENT);
  CSize image = GetItemSize(folder, item, 1);
  if (list && AfxHandleOf(list)) {
    if (IsSmallIconView()) {
      if (it->image >= 0)
        list->Draw(dc, it->image, CPoint(cell.left + 2, cell.top + (cell.Height() - image.cy) / 2), ILD_NORMAL);
      dc->TextOut(cell.left + image.cx + m_nSmallGap, cell.top, it->text);
    } else {
      if (it->image >= 0) list->Draw(dc, it->image, CPoint(cell.left + (cell.Width() - image.cx) / 2, cell.top), ILD_NORMAL);
      CRect text(cell.left, cell.top + image.cy + m_nLargeGap, cell.right, cell.bottom);
      dc->DrawText(it->text, &text, DT_CENTER | DT_WORDBREAK);
    }
  }
  // This frame has the colours of the pressed one in HighlightItem, which leaves the selected item
  // alone while the flag is set.
  if ((m_dwFlags & fSelHighlight) && item == m_nSelItem) {
    CRect r;
    GetIconRect(folder, item, r);
    r.InflateRect(1, 1);
    dc->Draw3dRect(&r, m_crDkShadow, m_crFace);
  }
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldText);
  dc->SelectObject(oldFont);
}

void CQvCoolOutBarCtrl::PaintItems(CDC* dc, int folder, CRect rect) {
  int saved = dc->SaveDC();
  // The clip cuts an item that fits only partly; SaveDC and RestoreDC keep it from the caller's DC
  // state.
  dc->IntersectClipRect(&rect);
  int count = folder >= 0 && folder < GetFolderCount() ? (int)Folder(folder)->items.GetSize() : 0;
  for (int i = m_nFirstItem; i < count; ++i) {
    CRect cell;
    GetItemRect(folder, i, cell);
    if (cell.top > rect.bottom) break;
    DrawItem(dc, folder, cell, i);
  }
  dc->RestoreDC(saved);
}

void CQvCoolOutBarCtrl::HighlightFolder(int index) {
  CWnd* focus = GetFocus();
  // While a child of the bar has the focus, such as a rename edit, the hover frame stays as it is
  // and does not draw over it.
  if ((focus && IsChild(focus)) || index == m_nHotFolder) return;
  CClientDC dc(this);
  if (m_nHotFolder >= 0) {
    CRect r;
    if (GetFolderRect(m_nHotFolder, r)) {
      // Takes the old frame away without a repaint: its right and bottom edges get the face
      // colour, two pixels deep.
      CPen face(PS_SOLID, 1, m_crFace);
      CPen* old = dc.SelectObject(&face);
      for (int k = 0; k < 2; ++k) {
        dc.MoveTo(r.left + k, r.bottom - 1 - k);
        dc.LineTo(r.right - 1 - k, r.bottom - 1 - k);
        dc.LineTo(r.right - 1 - k, r.top + k);
      }
      dc.SelectObject(old);
    }
  }
  m_nHotFolder = index;
  CRect r;
  if (index >= 0 && GetFolderRect(index, r)) dc.Draw3dRect(&r, m_crHilight, m_crShadow);
}

void CQvCoolOutBarCtrl::HighlightItem(int index, BOOL pressed) {
  CWnd* focus = GetFocus();
  if (focus && IsChild(focus)) return;
  // The pressed look is compared too, so a press on the item already under the mouse still redraws
  // its frame.
  if (index == m_nHotItem && pressed == g_lastPressed) return;
  g_lastPressed = pressed;
  if (GetFolderCount() == 0) return;
  CClientDC dc(this);
  CRect inside;
  GetInsideRect(inside);
  dc.IntersectClipRect(&inside);
  if (m_nHotItem >= 0 && IsValidItem(m_nHotItem)) {
    CRect r;
    GetIconRect(m_nSelFolder, m_nHotItem, r);
    r.InflateRect(1, 1);
    dc.Draw3dRect(&r, m_crBackground, m_crBackground);
  }
  // A selected item that moves or has its own frame gets no hover frame. m_nHotItem goes to -1 so
  // that OnPaint does not bring one back.
  if (index >= 0 && index == m_nSelItem && (m_nTickElapse > 0 || (m_dwFlags & fSelHighlight))) {
    m_nHotItem = -1;
    return;
  }
  m_nHotItem = index;
  m_bHotPressed = pressed;
  if (index < 0 || !IsValidItem(index)) return;
  CRect r;
  GetIconRect(m_nSelFolder, index, r);
  r.InflateRect(1, 1);
  if (pressed)
    dc.Draw3dRect(&r, m_crDkShadow, m_crFace);
  else
    dc.Draw3dRect(&r, m_crFace, m_crDkShadow);
}

void CQvCoolOutBarCtrl::DrawAnimItem(int dx, int dy, int item) {
  if (!IsValidItem(item) || item < m_nFirstItem) return;
  CRect inside, cell;
  GetInsideRect(inside);
  GetItemRect(m_nSelFolder, item, cell);
  // The client DC is not clipped to the inside area, so an item cut by its edge is not moved at
  // all; it would paint over a header.
  if (!CRect().IntersectRect(&inside, &cell) || cell.top < inside.top || cell.bottom > inside.bottom) return;
  CImageList* list = ListFor(m_nSelFolder);
  CSize image = GetItemSize(m_nSelFolder, item, 1);
  CClientDC dc(this);
  int image0 = SelFolder()->Item(item)->image;
  if (IsSmallIconView()) {
    int y = cell.top + (cell.Height() - image.cy) / 2;
    // The cleared area is larger than the picture, since the previous step may have drawn it one
    // pixel off.
    dc.FillSolidRect(CRect(cell.left + 1, y - 1, cell.left + image.cx + 4, y + image.cy + 2), m_crBackground);
    if (list && image0 >= 0) list->Draw(&dc, image0, CPoint(cell.left + 2 + dx, y + dy), ILD_NORMAL);
  } else {
    int x = cell.left + (cell.Width() - image.cx) / 2;
    dc.FillSolidRect(CRect(x - 1, cell.top - 1, x + image.cx + 2, cell.top + image.cy + 2), m_crBackground);
    if (list && image0 >= 0) list->Draw(&dc, image0, CPoint(x + dx, cell.top + dy), ILD_NORMAL);
  }
}

// ---- mouse

void CQvCoolOutBarCtrl::OnMouseMove(UINT, CPoint point) {
  int index = -1;
  int hit = HitTest(point, index);
  if (hit != htFolder) HighlightFolder(-1);
  if (hit != htItem) HighlightItem(-1, FALSE);
  if (hit == htFolder) {
    HighlightFolder(index);
    // The bar asks for no notice when the mouse leaves, so a 100 ms timer checks the cursor until
    // it is outside. Setting the same id again only restarts it.
    SetTimer(kTimerHover, 100, nullptr);
  } else if (hit == htItem) {
    HighlightItem(index, FALSE);
    SetTimer(kTimerHover, 100, nullptr);
  }
}

void CQvCoolOutBarCtrl::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kTimerHover) {
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(pt)) {
      HighlightFolder(-1);
      HighlightItem(-1, FALSE);
      KillTimer(kTimerHover);
    }
  } else if (nIDEvent == kTimerJiggle) {
    if (m_nSelItem < 0) return;
    // The step runs up to 10 and then goes to -1, 12 ticks a round. Only steps 0 to 3 draw, so at
    // 100 ms the icon moves for 0.4 s and rests for 0.8 s; step 3 has offset 0, 0 and leaves it in
    // place.
    if (++m_nTickStep > 10) m_nTickStep = -1;
    static const int dx[] = {-1, 0, 1, 0}, dy[] = {1, 0, 1, 0};
    if (m_nTickStep >= 0 && m_nTickStep <= 3) DrawAnimItem(dx[m_nTickStep], dy[m_nTickStep], m_nSelItem);
  } else {
    Default();
  }
}

void CQvCoolOutBarCtrl::OnLButtonDown(UINT, CPoint point) {
  // Takes the focus from an open rename edit, whose OnKillFocus reports the text at once. The
  // rename is thus settled under the old selection and layout before the click is tested.
  SetFocus();
  int index = -1;
  int hit = HitTest(point, index);
  switch (hit) {
    case htMaximize: ToggleMaximized(index); break;
    case htItem: TrackItem(index); break;
    case htFolder: TrackFolder(index); break;
    case htUpScroll:
    case htDownScroll: TrackArrow(hit); break;
  }
}

void CQvCoolOutBarCtrl::TrackItem(int index) {
  if (::GetCapture()) return;
  SetCapture();
  HighlightItem(index, TRUE);
  MSG msg;
  // The loop also ends when another window takes the capture, so the code after it must work
  // without a release having been seen.
  while (::GetCapture() == m_hWnd && ::GetMessage(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_LBUTTONUP) {
      // With the mouse captured the point may lie left of or above the window; the short cast
      // keeps -5 from being read as 65531.
      CPoint pt((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
      // GetMessage also returns messages of the thread's other windows, whose coordinates must be
      // turned into the bar's.
      if (msg.hwnd != m_hWnd) {
        ::MapWindowPoints(msg.hwnd, m_hWnd, &pt, 1);
      }
      int upIndex = -1;
      if (HitTest(pt, upIndex) == htItem && upIndex == index) {
        int old = m_nSelItem;
        // Puts the icon selected before back to offset 0, 0, as the timer will move only the new
        // one from now on.
        if (m_nTickElapse > 0 && old >= 0 && old != index) DrawAnimItem(0, 0, old);
        if (m_dwFlags & fSelHighlight) {
          CRect r;
          if (IsValidItem(old)) {
            GetIconRect(m_nSelFolder, old, r);
            r.InflateRect(1, 1);
            InvalidateRect(&r, TRUE);
          }
          GetIconRect(m_nSelFolder, index, r);
          r.InflateRect(1, 1);
          InvalidateRect(&r, TRUE);
        }
        // Set before the owner is told, so that its handler finds the new selection.
        m_nSelItem = index;
        SendToOwner(nItemClicked, index);
      }
      break;
    }
    // Dropped so that OnMouseMove does not replace the pressed frame with a hover frame.
    if (msg.message == WM_MOUSEMOVE) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  m_bHotPressed = FALSE;
  // Tested again because the owner may have removed the item while handling the click.
  if (IsValidItem(index)) {
    CRect cell;
    GetItemRect(m_nSelFolder, index, cell);
    InvalidateRect(&cell, FALSE);
  }
}

void CQvCoolOutBarCtrl::TrackFolder(int index) {
  CRect header;
  if (!GetFolderRect(index, header)) return;
  if (::GetCapture()) {
    InvalidateRect(&header, FALSE);
    return;
  }
  SetCapture();
  {
    CClientDC dc(this);
    DrawFolder(&dc, index, header, TRUE);
  }
  bool pressed = true, released = false;
  MSG msg;
  while (::GetCapture() == m_hWnd && ::GetMessage(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
      CPoint pt((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
      if (msg.hwnd != m_hWnd) ::MapWindowPoints(msg.hwnd, m_hWnd, &pt, 1);
      int at = -1;
      bool on = HitTest(pt, at) == htFolder && at == index;
      CClientDC dc(this);
      if (msg.message == WM_LBUTTONUP) {
        DrawFolder(&dc, index, header, FALSE);
        released = true;
        int hit = HitTest(pt, at);
        if (hit == htFolder && at != m_nSelFolder) {
          ::ReleaseCapture();
          // The capture is already released here, as SetSelFolder may show a child window and runs
          // the owner's code.
          SetSelFolder(at);
        }
        break;
      }
      if (on != pressed) {
        pressed = on;
        DrawFolder(&dc, index, header, pressed);
      }
      continue;
    }
    if (msg.message == WM_KEYDOWN) {
      // Escape is passed on before the loop ends; other key presses are swallowed while the button
      // is down.
      if (msg.wParam == VK_ESCAPE) ::DispatchMessage(&msg);
      if (msg.wParam == VK_ESCAPE) break;
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // Without a release the header may still be drawn pressed.
  if (!released) InvalidateRect(&header, FALSE);
}

bool CQvCoolOutBarCtrl::ScrollStep(bool down) {
  CRect inside;
  GetInsideRect(inside);
  int count = GetSelFolderItemCount();
  if (down) {
    CRect last;
    if (count <= 0) return false;
    GetItemRect(m_nSelFolder, count - 1, last);
    // Stops once the last item is wholly visible; the false then ends the loop in TrackArrow.
    if (last.bottom <= inside.bottom) return false;
    ++m_nFirstItem;
  } else {
    if (m_nFirstItem < 1) return false;
    --m_nFirstItem;
  }
  InvalidateRect(&inside, FALSE);
  return true;
}

void CQvCoolOutBarCtrl::TrackArrow(int hit) {
  bool down = hit == htDownScroll;
  // A copy, since repaints during the loop set the arrow rectangles again.
  CRect arrow = down ? m_rcDownArrow : m_rcUpArrow;
  SetCapture();
  (down ? m_bDownPressed : m_bUpPressed) = 1;
  InvalidateRect(&arrow, FALSE);
  SetTimer(kTimerArrow, 300, nullptr);
  bool pushed = true;
  MSG msg;
  while (::GetCapture() == m_hWnd && ::GetMessage(&msg, nullptr, 0, 0) > 0) {
    // Handled here and not dispatched: each 300 ms tick scrolls one item while the cursor is on
    // the arrow, and reaching the end leaves the loop.
    if (msg.message == WM_TIMER && msg.hwnd == m_hWnd && msg.wParam == kTimerArrow) {
      CPoint pt;
      ::GetCursorPos(&pt);
      ScreenToClient(&pt);
      if (pushed && arrow.PtInRect(pt) && !ScrollStep(down)) break;
      continue;
    }
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
      CPoint pt((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
      if (msg.hwnd != m_hWnd) ::MapWindowPoints(msg.hwnd, m_hWnd, &pt, 1);
      bool on = arrow.PtInRect(pt) != 0;
      if (msg.message == WM_LBUTTONUP) {
        // A click shorter than the first tick thus scrolls one item at most.
        if (on) ScrollStep(down);
        break;
      }
      if (on != pushed) {
        pushed = on;
        (down ? m_bDownPressed : m_bUpPressed) = on ? 1 : 0;
        InvalidateRect(&arrow, FALSE);
      }
      continue;
    }
    if (msg.message == WM_KEYDOWN) {
      if (msg.wParam == VK_ESCAPE) break;
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  // Each way out of the loop comes through here, so the timer, the capture and the pressed look
  // are undone in one place.
  KillTimer(kTimerArrow);
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  m_bUpPressed = m_bDownPressed = 0;
  CRect inside;
  GetInsideRect(inside);
  InvalidateRect(&inside, TRUE);
}

void CQvCoolOutBarCtrl::OnRButtonDown(UINT, CPoint point) {
  int index = -1;
  // Kept in members because the menu's command is handled after this method; EditMenuTarget and
  // RemoveMenuTarget use them too. index stays -1 when no header or item was hit.
  m_nMenuTargetKind = HitTest(point, index);
  m_nMenuTargetIndex = index;
  CMenu menu;
  menu.CreatePopupMenu();
  UINT open = (index == m_nSelFolder || !m_bAllHeaders) ? MF_GRAYED | MF_DISABLED : 0;
  menu.AppendMenu(MF_STRING | open, ID_OPEN, "打开");
  menu.AppendMenu(MF_STRING, ID_MAXIMIZE, m_bAllHeaders ? "最大化" : "还原");
  CPoint screen = point;
  ClientToScreen(&screen);
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
  menu.DestroyMenu();
}

void CQvCoolOutBarCtrl::OnMenuCommand(UINT id) {
  // The bar handles the two commands of its own menu and passes the others of the range to the
  // owner.
  if (id == ID_OPEN)
    SetSelFolder(m_nMenuTargetIndex);
  else if (id == ID_MAXIMIZE)
    ToggleMaximized(m_nMenuTargetIndex);
  else if (CWnd* owner = GetOwner() ? GetOwner() : GetParent())
    owner->SendMessage(WM_COMMAND, id, 0);
}

void CQvCoolOutBarCtrl::OnUpdateMenuCommand(UINT, CCmdUI*) {}

BOOL CQvCoolOutBarCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  CPoint pt;
  ::GetCursorPos(&pt);
  ScreenToClient(&pt);
  int index = -1;
  // TRUE ends the handling with the cursor left as it is over a header.
  if (HitTest(pt, index) == htFolder) return TRUE;
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CQvCoolOutBarCtrl::OnSize(UINT, int, int) {
  // The arrow rectangles no longer fit the new size; HitTest ignores them until OnPaint sets them
  // again.
  m_bUpArrow = m_bDownArrow = 0;
  Default();
  // WM_SIZE can come before a folder exists, and SelFolder would throw then.
  if (GetFolderCount() == 0) return;
  if (CWnd* child = SelFolder()->child; child && AfxHwndOf(child)) {
    CRect inside;
    GetInsideRect(inside);
    child->SetWindowPos(nullptr, inside.left, inside.top, inside.Width(), inside.Height(), SWP_NOZORDER);
  }
}

// ---- folder-switch animation

void CQvCoolOutBarCtrl::RenderFolderContent(CDC* dc, int folder, const CRect& rect) {
  CWnd* child = Folder(folder)->child;
  if (!child || !AfxHwndOf(child)) {
    PaintItems(dc, folder, rect);
    return;
  }
  // A hidden child is shown just long enough to draw itself. It must take a DC from the wParam of
  // WM_PAINT, as the common controls do.
  bool hidden = !child->IsWindowVisible();
  child->ShowWindow(SW_SHOW);
  child->SendMessage(WM_ERASEBKGND, (WPARAM)AfxHdcOf(dc), 0);
  child->SendMessage(WM_PAINT, (WPARAM)AfxHdcOf(dc), 0);
  if (hidden) child->ShowWindow(SW_HIDE);
}

void CQvCoolOutBarCtrl::AnimateFolderScroll(int from, int to) {
  CRect client, a, b;
  GetClientRect(&client);
  if (!GetFolderRect(from, a) || !GetFolderRect(to, b)) return;
  int h = a.Height();
  if (h <= 0 || client.IsRectEmpty()) return;
  CClientDC dc(this);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap one, two;
  // Two headers taller than the client, which leaves room for a header above the content.
  one.CreateCompatibleBitmap(&dc, client.Width(), client.Height() + 2 * h);
  two.CreateCompatibleBitmap(&dc, client.Width(), client.Height() + 2 * h);
  CRect all(0, 0, client.Width(), client.Height() + 2 * h);
  CBitmap* old = mem.SelectObject(&one);
  mem.FillSolidRect(&all, m_crBackground);
  mem.SelectObject(&two);
  mem.FillSolidRect(&all, m_crBackground);
  CRect content(0, 0, client.Width(), client.Height());
  CDC screenCopy;
  if (to > from) {
    mem.SelectObject(&one);
    RenderFolderContent(&mem, from, content);
    mem.SelectObject(&two);
    DrawFolder(&mem, to, CRect(0, 0, client.Width(), h), FALSE);
    // Shifts the content below the header drawn at the top; the origin is reset before the blits
    // read from this DC.
    mem.SetViewportOrg(0, h);
    RenderFolderContent(&mem, to, content);
    mem.SetViewportOrg(0, 0);
    // The new header climbs by its own height per frame. With h 22, a.bottom 43 and b.top 278, y
    // goes from 256 down to 58 in 10 frames. The final picture comes from the Invalidate in
    // SetSelFolder.
    for (int y = b.top - h; y > a.bottom; y -= h) {
      mem.SelectObject(&one);
      dc.BitBlt(0, a.bottom + 1, client.Width(), y - a.bottom - 1, &mem, 0, h, SRCCOPY);
      mem.SelectObject(&two);
      dc.BitBlt(0, y, client.Width(), client.bottom - y + h, &mem, 0, 0, SRCCOPY);
      ::Sleep((DWORD)m_nAnimationDelay);
    }
  } else {
    mem.SelectObject(&one);
    DrawFolder(&mem, from, CRect(0, 0, client.Width(), h), FALSE);
    mem.SetViewportOrg(0, h);
    RenderFolderContent(&mem, from, content);
    mem.SetViewportOrg(0, 0);
    mem.SelectObject(&two);
    RenderFolderContent(&mem, to, content);
    // Here the old header sinks instead. With a.top 21, h 22 and a client 300 high, y goes from 22
    // to 264 in 12 frames. Sleep holds the thread, so the bar handles no messages meanwhile.
    for (int y = a.top + 1; y < client.bottom - h; y += h) {
      mem.SelectObject(&two);
      dc.BitBlt(0, a.top, client.Width(), y - a.top - 1, &mem, 0, 2 * h, SRCCOPY);
      mem.SelectObject(&one);
      dc.BitBlt(0, y, client.Width(), client.bottom - y, &mem, 0, 0, SRCCOPY);
      ::Sleep((DWORD)m_nAnimationDelay);
    }
  }
  mem.SelectObject(old);
}

// ---- renaming

void CQvCoolOutBarCtrl::EditFolderLabel(int index) {
  CRect r;
  if (!GetFolderRect(index, r)) return;
  r.DeflateRect(2, 2);
  // Not deleted here, as the edit deletes itself. Its m_nKind 3 comes back as wParam in
  // OnEndLabelEdit.
  CInPlaceLabelEdit* edit = new CInPlaceLabelEdit;
  edit->m_nIndex = index;
  edit->m_nKind = 3;
  edit->Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_CENTER, r, this, 1);
  edit->ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
  edit->SetWindowText(Folder(index)->name);
  edit->SetFocus();
}

void CQvCoolOutBarCtrl::EditItemLabel(int index) {
  if (!IsValidItem(index)) return;
  CRect r, inside;
  GetLabelRect(m_nSelFolder, index, r);
  GetInsideRect(inside);
  CInPlaceLabelEdit* edit = new CInPlaceLabelEdit;
  edit->m_nIndex = index;
  edit->m_nKind = 2;
  DWORD style;
  if (IsSmallIconView()) {
    // The label rectangle starts at the icon, so the box moves right by the image width + 1: for
    // an image 16 wide from 7 to 24, just before the text at 25.
    r.OffsetRect(GetItemSize(m_nSelFolder, index, 1).cx + 1, -6);
    edit->m_bSingleLine = 1;
    style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
  } else {
    // Takes nearly the full width, as a wrapped label is centred in it; Grow adds height when the
    // text needs more lines.
    r.left = inside.left + 5;
    r.right = inside.right - 5;
    r.bottom += 5;
    style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_CENTER;
  }
  edit->Create(style, r, this, 1);
  edit->SetWindowText(SelFolder()->Item(index)->text);
  edit->SetFocus();
}

void CQvCoolOutBarCtrl::EditMenuTarget() {
  // Acts on what the last right click hit; anything but a header or an item is passed over.
  if (m_nMenuTargetKind == htFolder)
    EditFolderLabel(m_nMenuTargetIndex);
  else if (m_nMenuTargetKind == htItem)
    EditItemLabel(m_nMenuTargetIndex);
}

void CQvCoolOutBarCtrl::RemoveMenuTarget() {
  if (m_nMenuTargetKind == htFolder)
    RemoveFolder(m_nMenuTargetIndex);
  else if (m_nMenuTargetKind == htItem)
    RemoveItem(m_nMenuTargetIndex);
}

LRESULT CQvCoolOutBarCtrl::OnEndLabelEdit(WPARAM wParam, LPARAM lParam) {
  CInPlaceLabelEdit* edit = (CInPlaceLabelEdit*)lParam;
  if (!edit) return 0;
  // The edit is still alive: its WM_CLOSE is only posted. OnKillFocus does not send cancelled or
  // empty texts.
  RenameInfo info{edit->m_nIndex, edit->m_strText};
  if (wParam == 3) {
    CWnd* owner = GetOwner() ? GetOwner() : GetParent();
    // The owner must answer nonzero to accept; an owner that leaves the message to the default
    // handling gives 0 and the old name stays. index is checked afterwards, because the owner's
    // handler may have removed folders.
    if (owner && owner->SendMessage(WM_USER + 1, nFolderRenamed, (LPARAM)&info) && info.index >= 0 &&
        info.index < GetFolderCount()) {
      Folder(info.index)->name = edit->m_strText;
      CRect r;
      GetFolderRect(info.index, r);
      InvalidateRect(&r, FALSE);
    }
  } else if (wParam == 2) {
    CWnd* owner = GetOwner() ? GetOwner() : GetParent();
    if (owner && owner->SendMessage(WM_USER + 1, nItemRenamed, (LPARAM)&info) && IsValidItem(info.index)) {
      SelFolder()->Item(info.index)->text = edit->m_strText;
      CRect inside;
      GetInsideRect(inside);
      // The whole area is repainted, since a label that wraps differently moves the items below
      // it.
      InvalidateRect(&inside, TRUE);
    }
  }
  return 0;
}
