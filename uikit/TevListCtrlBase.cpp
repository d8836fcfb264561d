/*
 * Runs a list control whose kind number selects its pictures, its styles and the way it reports
 * input. Mouse, keyboard and selection handlers turn events into messages sent to the parent, the
 * grandparent or the main window, mostly as kListNotice or the registered drag message. In the
 * check kinds a row's image index is its mark, so no separate state is kept. Those messages are
 * synchronous and a receiver may destroy the list, which is why several handlers test the window
 * again before calling Default. Text and item pointers passed along refer to locals and are valid
 * just during the call.
 */
#include "uikit/TevListCtrlBase.h"

#include "uikit/UikitBitmaps.h"

#include <cstdlib>
#include <cstring>
#include <vector>
#include <algorithm>

#include "foundation/TextIntPair.h"
#include "globals/Messages.h"

IMPLEMENT_DYNCREATE(CTevListCtrlBase, CListCtrl)

BEGIN_MESSAGE_MAP(CTevListCtrlBase, CListCtrl)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_KEYDOWN()
  ON_WM_SYSKEYDOWN()
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
  ON_WM_ERASEBKGND()
  ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, OnItemChanged)
  ON_WM_MOUSEMOVE()
  ON_WM_CHAR()
END_MESSAGE_MAP()

namespace {

const UINT kListNotice = WM_USER + 10;
const UINT kDoubleClick = 0x203;
const UINT kCheckBitmap = IDB_CHECK_LIST;  // 4 cells: 0 clear, 1 marked
const UINT kListBitmap = 28601;
const UINT kDragInsideCursor = 28547;
const UINT kDragOutsideCursor = 28548;
const COLORREF kTeal = RGB(0, 128, 128);
const COLORREF kOddRowBack = RGB(240, 240, 255);
const COLORREF kMarkFrame = RGB(218, 218, 218);

// In kind 18 a click anywhere on the row toggles the mark, in kind 19 a click on the icon.
bool CheckKind(int kind) { return kind == 18 || kind == 19; }

}  // namespace

UINT CompileDragDataMessage() {
  return g_nMsgCompileDragData;
}

CTevListCtrlBase::CTevListCtrlBase() = default;

CTevListCtrlBase::~CTevListCtrlBase() { FreeItemBlocks(); }

void CTevListCtrlBase::FreeItemBlocks() {
  // The blocks are released with free, so they must come from malloc. Rows may still hold these
  // addresses as item data, so this belongs to the end of the list's life; emptying the array
  // makes the second call, from the destructor, harmless.
  for (INT_PTR i = 0; i < m_itemBlocks.GetSize(); ++i) std::free(m_itemBlocks[i]);
  m_itemBlocks.RemoveAll();
}

int CTevListCtrlBase::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (Default() == -1) return -1;
  (void)lpCreateStruct;
  RegisterUikitBitmaps();
  if (m_imageList.m_hImageList == nullptr) m_imageList.Create(kCheckBitmap, 16, 0, RGB(255, 0, 0));
  SetExtendedStyle(LVS_EX_HEADERDRAGDROP);
  return 0;
}

void CTevListCtrlBase::OnDestroy() {
  FreeItemBlocks();
  Default();
}

void CTevListCtrlBase::BuildImageList() {
  RegisterUikitBitmaps();
  m_imageList.DeleteImageList();
  if (CheckKind(m_nListKind)) {
    m_imageList.Create(kCheckBitmap, 16, 0, RGB(255, 255, 255));
  } else {
    // A custom bitmap counts just for kinds 21 and 22, and an id of 0 falls back to the standard
    // one.
    UINT id = (m_nListKind == 21 || m_nListKind == 22) && m_nCustomBitmapId ? m_nCustomBitmapId : kListBitmap;
    m_imageList.Create(id, 16, 0, kTeal);
  }
  SetImageList(&m_imageList, LVSIL_SMALL);
}

// The value replaces every extended style.
void CTevListCtrlBase::ApplyKindStyle() {
  if (CheckKind(m_nListKind)) return;
  if (m_nListKind == 20) {
    SetExtendedStyle(LVS_EX_FULLROWSELECT);
  } else if (m_nListKind == 21 || m_nListKind == 22) {
    SetExtendedStyle(LVS_EX_HEADERDRAGDROP);
    SetExtendedStyle(LVS_EX_FULLROWSELECT);
  } else {
    SetExtendedStyle(LVS_EX_HEADERDRAGDROP);
  }
}

void CTevListCtrlBase::SetListKind(signed char kind) {
  m_nListKind = kind;
  // Before the window exists the number alone is stored; pictures and styles are applied by a call
  // made after creation.
  if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) return;
  BuildImageList();
  ApplyKindStyle();
}

CString CTevListCtrlBase::RowText(int row) const { return GetItemText(row, 0); }

// The row's fields under `mask`, its text into `buf`; a mask of 0 when there is no such row.
LVITEM CTevListCtrlBase::ReadRow(int row, UINT mask, char* buf, int cap) const {
  LVITEM item{};
  item.mask = mask;
  item.iItem = row;
  // The returned item points into the caller's buffer, so the buffer must live as long as the item
  // is used.
  item.pszText = buf;
  item.cchTextMax = cap;
  if (!GetItem(&item)) item.mask = 0;
  return item;
}

int CTevListCtrlBase::CollectCheckedItems(CArray<TextIntPair*, TextIntPair*>& items) {
  for (int row = 0; row < GetItemCount(); ++row) {
    char text[256] = {0};
    LVITEM item = ReadRow(row, LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, text, (int)sizeof text);
    if (item.mask == 0 || item.iImage != 1) continue;
    auto* pair = new TextIntPair;
    pair->text = text;
    pair->value = (int)item.lParam;
    items.Add(pair);
  }
  // Counts the whole array, not the rows added: with 2 pairs already in it and 3 marked rows the
  // result is 5. The caller owns the new pairs.
  return (int)items.GetSize();
}

void CTevListCtrlBase::SetItemPair(int row, DWORD first, DWORD second) {
  auto* block = (DWORD*)std::malloc(2 * sizeof(DWORD));
  if (block == nullptr) return;
  block[0] = first;
  block[1] = second;
  // Recorded before the row gets it, so the block is freed even if there is no such row. Setting a
  // row again adds another block, and the earlier one stays until the list is destroyed.
  m_itemBlocks.Add(block);
  SetItem(row, 0, LVIF_PARAM, nullptr, 0, 0, 0, (LPARAM)block);
}

void CTevListCtrlBase::AddItemBlock(void* block) {
  // Takes ownership: the block must come from malloc and be handed over once, or it would be freed
  // twice.
  if (block != nullptr) m_itemBlocks.Add(block);
}

void CTevListCtrlBase::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* cd = (NMLVCUSTOMDRAW*)pNMHDR;
  if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
    *pResult = CDRF_NOTIFYITEMDRAW;
  } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
    // Row numbers start at 0, so the second, fourth and further even-placed rows get the tint.
    if ((m_nListKind == 21 || m_nListKind == 22) && (cd->nmcd.dwItemSpec & 1)) cd->clrTextBk = kOddRowBack;
    *pResult = 0;
  }
}

void CTevListCtrlBase::OnLButtonDblClk(UINT nFlags, CPoint point) {
  CWnd* parent = GetParent();
  // Uses the selection mark, not the click point, so a double click on empty space still reports
  // the marked row.
  int row = GetSelectionMark();
  if (parent != nullptr && row >= 0) {
    HWND to = parent->m_hWnd;
    LPARAM data = (LPARAM)GetItemData(row);
    CString text = RowText(row);
    switch (m_nListKind) {
      case 1:
      case 8: ::SendMessage(to, kListNotice, kDoubleClick, 10); break;
      case 2: ::SendMessage(to, kListNotice, 2, data); break;
      case 4:
      case 16: ::SendMessage(to, kListNotice, kDoubleClick, (LPARAM)&text); break;
      case 17:
        if (CWnd* grand = parent->GetParent()) ::SendMessage(grand->m_hWnd, kListNotice, kDoubleClick, data);
        break;
      case 18:
      case 19: {
        char buf[260] = {0};
        LVITEM item = ReadRow(row, LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, buf, (int)sizeof buf);
        ::SendMessage(to, CompileDragDataMessage(), kDoubleClick, (LPARAM)&item);
        break;
      }
      case 21:
        ::SendMessage(to, kListNotice, kDoubleClick, data);
        // The message before may have closed the parent, so its handle is tested again.
        if (::IsWindow(to)) ::SendMessage(to, WM_LBUTTONDBLCLK, nFlags, MAKELPARAM(point.x, point.y));
        break;
      case 22: ::SendMessage(to, kListNotice, 22, data); break;
      case 23: ::SendMessage(to, kListNotice, 23, 0); break;
    }
  }
  if (m_hWnd && ::IsWindow(m_hWnd)) Default();
}

void CTevListCtrlBase::SetMark(int row, int image) {
  char buf[260] = {0};
  LVITEM item = ReadRow(row, LVIF_TEXT | LVIF_IMAGE, buf, (int)sizeof buf);
  if (item.mask == 0) return;
  item.iImage = image;
  SetItem(&item);
  // Sent even when the image was already the wanted one, so the receiver cannot take it as proof
  // of a change.
  if (CWnd* parent = GetParent()) ::SendMessage(parent->m_hWnd, CompileDragDataMessage(), (WPARAM)parent, (LPARAM)&item);
}

void CTevListCtrlBase::ToggleMark(int row) {
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  if (!GetItem(&item)) return;
  // Image 0 becomes 1 and any other image becomes 0.
  SetMark(row, item.iImage == 0 ? 1 : 0);
}

void CTevListCtrlBase::OnLButtonDown(UINT nFlags, CPoint point) {
  // The parent hears of the click before the mark changes, so it still sees the old state.
  if (CWnd* parent = GetParent()) ::SendMessage(parent->m_hWnd, kListNotice, 24, 0);
  if (CheckKind(m_nListKind)) {
    int row = HitTest(point);
    bool onMark = row >= 0;
    if (onMark && m_nListKind == 19) {
      CRect icon;
      onMark = GetItemRect(row, &icon, LVIR_ICON) && icon.PtInRect(point);
    }
    if (onMark) ToggleMark(row);
  }
  (void)nFlags;
  if (m_hWnd && ::IsWindow(m_hWnd)) Default();
}

void CTevListCtrlBase::OnRButtonDown(UINT nFlags, CPoint point) {
  if (m_nListKind == 20) {
    CWnd* parent = GetParent();
    if (CWnd* grand = parent ? parent->GetParent() : nullptr) ::SendMessage(grand->m_hWnd, WM_RBUTTONUP, 0, 0);
    // Returning without Default keeps the click from the list, so it neither selects a row nor
    // starts the control's own right-click handling.
    return;
  }
  (void)nFlags;
  (void)point;
  Default();
}

void CTevListCtrlBase::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (CheckKind(m_nListKind)) {
    bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0;
    if (nChar == VK_SPACE) {
      int mark = GetSelectionMark();
      if (mark < 0) return;
      ToggleMark(mark);
    } else if (nChar == 'A' && (ctrl || shift)) {
      // Ctrl+A marks all rows and Shift+A clears them; with both held Ctrl wins. SetMark notifies
      // the parent for each row, hence the window test on every turn.
      for (int row = 0; row < GetItemCount() && ::IsWindow(m_hWnd); ++row) SetMark(row, ctrl ? 1 : 0);
    }
  } else if (m_nListKind == 20) {
    CWnd* parent = GetParent();
    if (CWnd* grand = parent ? parent->GetParent() : nullptr)
      ::SendMessage(grand->m_hWnd, WM_KEYDOWN, nChar, (LPARAM)grand);
    return;
  } else if (m_nListKind == 21) {
    CWnd* parent = GetParent();
    // Codes 0x20 to 0x29 cover space, the paging keys, Home, End and the arrows. They move within
    // the list, so the view does not get them; other keys reach both.
    if (parent && parent->IsKindOf(RUNTIME_CLASS(CView)) && !(nChar >= 0x20 && nChar <= 0x29))
      ::SendMessage(parent->m_hWnd, WM_KEYDOWN, nChar, MAKELPARAM(nRepCnt, nFlags));
  }
  if (m_hWnd && ::IsWindow(m_hWnd)) Default();
}

// Default works on the message now being handled, so the arguments are not needed and altering
// them would have no effect.
void CTevListCtrlBase::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
BOOL CTevListCtrlBase::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }

void CTevListCtrlBase::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (m_nListKind == 20) {
    // lParam carries this list's address instead of the usual key data, so the main window must
    // not read a repeat count from it.
    if (CWnd* main = AfxGetMainWnd()) ::SendMessage(main->m_hWnd, WM_CHAR, nChar, (LPARAM)this);
    return;
  }
  if (m_nListKind == 21) {
    CWnd* main = AfxGetMainWnd();
    if (main && main->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
      if (CFrameWnd* active = static_cast<CFrameWnd*>(main)->GetActiveFrame())
        ::SendMessage(active->m_hWnd, WM_CHAR, nChar, MAKELPARAM(nRepCnt, nFlags));
  }
  Default();
}

void CTevListCtrlBase::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  auto* nm = (NMLISTVIEW*)pNMHDR;
  CWnd* parent = GetParent();
  // Wants both bits and nothing else, so a row that gains focus or selection alone is not
  // reported, nor is a deselected one.
  if (nm->uNewState != (LVIS_SELECTED | LVIS_FOCUSED) || nm->iItem == -1 || parent == nullptr) return;
  int row = nm->iItem;
  CString text = RowText(row);
  LPARAM data = (LPARAM)GetItemData(row);
  HWND to = parent->m_hWnd;
  int kind = m_nListKind;
  switch (kind) {
    case 2:
    case 22: return;
    case 4:
    // The kind goes into the low word and the low 16 bits of the item data into the high one: kind
    // 8 with data 0x12345 sends 0x23450008.
    case 8: ::SendMessage(to, kListNotice, MAKEWPARAM((WORD)kind, LOWORD(data)), (LPARAM)&text); return;
    case 17:
      if (CWnd* grand = parent->GetParent()) ::SendMessage(grand->m_hWnd, kListNotice, 17, data);
      return;
    case 21: ::SendMessage(to, kListNotice, 21, data); return;
    default: ::SendMessage(to, kListNotice, (WPARAM)(int)kind, (LPARAM)&text); return;
  }
}

void CTevListCtrlBase::OnMouseMove(UINT nFlags, CPoint point) {
  int kind = m_nListKind;
  bool draggable = m_bDragEnabled && (nFlags & MK_LBUTTON) && kind != 4 && kind != 16 && kind != 17 && kind != 21;
  if (draggable) {
    int mark = GetSelectionMark();
    if (mark >= 0 && (GetItemState(mark, LVIS_SELECTED) & LVIS_SELECTED) && TrackDrag(nFlags, point)) {
      OnLButtonDblClk(nFlags, point);
      return;
    }
  }
  Default();
}

BOOL CTevListCtrlBase::TrackDrag(UINT, CPoint) {
  SetCapture();
  HWND self = m_hWnd;
  CWnd* parent = GetParent();
  HWND parentWnd = parent ? parent->m_hWnd : nullptr;
  HCURSOR inside = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kDragInsideCursor));
  HCURSOR outside = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kDragOutsideCursor));
  int dx = 0, dy = 0;
  // This local hides the global message number of the same name, so the code below must get that
  // number through CompileDragDataMessage().
  MSG g_nMsgCompileDragData;
  // Runs a message loop of its own until the button is released, Escape or the right button is
  // pressed, or another window takes the capture. The ending message is consumed, not dispatched.
  while (::GetCapture() == self && ::GetMessage(&g_nMsgCompileDragData, nullptr, 0, 0)) {
    if ((g_nMsgCompileDragData.message == WM_KEYDOWN && g_nMsgCompileDragData.wParam == VK_ESCAPE) || g_nMsgCompileDragData.message == WM_LBUTTONUP || g_nMsgCompileDragData.message == WM_RBUTTONDOWN)
      break;
    if (g_nMsgCompileDragData.message != WM_MOUSEMOVE) {
      ::DispatchMessage(&g_nMsgCompileDragData);
      continue;
    }
    POINT screen;
    ::GetCursorPos(&screen);
    RECT wr;
    ::GetWindowRect(self, &wr);
    HCURSOR cursor = ::PtInRect(&wr, screen) ? inside : outside;
    if (cursor) ::SetCursor(cursor);
    // wParam 0 reports a position during the drag, 1 the release outside the list; both give
    // screen coordinates.
    if (m_nListKind == 8 && parentWnd) ::SendMessage(parentWnd, CompileDragDataMessage(), 0, (LPARAM)&screen);
    // Client minus screen position: with the client corner at (300, 200) and the cursor still
    // there, this gives -300 and -200. Both stay 0 until a mouse move has been handled.
    dx = GET_X_LPARAM(g_nMsgCompileDragData.lParam) - screen.x;
    dy = GET_Y_LPARAM(g_nMsgCompileDragData.lParam) - screen.y;
  }
  if (::IsWindow(self)) ::ReleaseCapture();
  POINT at;
  ::GetCursorPos(&at);
  RECT wr{0, 0, 0, 0};
  if (::IsWindow(self)) ::GetWindowRect(self, &wr);
  if (!::PtInRect(&wr, at) && dx != 0 && dy != 0) {
    if (m_nListKind == 8 && parentWnd) ::SendMessage(parentWnd, CompileDragDataMessage(), 1, (LPARAM)&at);
  } else {
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  }
  return 0;
}

CString CTevListCtrlBase::FitText(CDC* pDC, const CString& text, int width) {
  if (pDC->GetTextExtent(text).cx <= width) return text;
  // Whole characters: the ends of each double-byte character.
  std::vector<int> ends;
  const char* s = (LPCSTR)text;
  int n = text.GetLength();
  for (int i = 0; i < n;) {
    // A lead byte and its successor count as one character, so the cut never leaves half of one. A
    // lead byte at the very end counts alone.
    i += (((unsigned char)s[i] >= 0x81 && (unsigned char)s[i] <= 0xFE) && i + 1 < n) ? 2 : 1;
    ends.push_back(i);
  }
  int fits = 0;
  while (fits < (int)ends.size() && pDC->GetTextExtent(CString(s, ends[fits])).cx <= width) ++fits;
  // Gives up four characters to make room for the dots: if 10 fit, 6 are kept. At least one stays
  // even when it is too wide, and the caller's clipping cuts it. A width of 0 or more is required,
  // so that empty text has already returned above.
  int keep = std::max(1, fits - 4);
  return CString(s, ends[(size_t)keep - 1]) + "...";
}

void CTevListCtrlBase::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
  int row = (int)lpDrawItemStruct->itemID;
  CRect rc;
  GetItemRect(row, &rc, LVIR_BOUNDS);
  UINT state = GetItemState(row, LVIS_FOCUSED | LVIS_SELECTED);
  if (state & LVIS_FOCUSED) pDC->DrawFocusRect(&rc);
  int saved = pDC->SaveDC();

  char buf[260] = {0};
  LVITEM item = ReadRow(row, LVIF_TEXT | LVIF_IMAGE, buf, (int)sizeof buf);
  CRect icon;
  GetItemRect(row, &icon, LVIR_ICON);
  int labelLeft = icon.right;

  pDC->SetBkMode(TRANSPARENT);
  CBrush back(GetBkColor());
  pDC->FillRect(&rc, &back);
  CImageList* images = GetImageList(LVSIL_SMALL);
  bool drewImage = images && images->m_hImageList && item.iImage >= 0 &&
                   images->Draw(pDC, item.iImage, rc.TopLeft(), ILD_TRANSPARENT);
  if (state & LVIS_SELECTED) {
    // With icon.right 16 and text 60 wide the frame ends at 16 + 60 + 8 = 84, or at the column's
    // edge if that is nearer.
    int right = std::min(icon.right + (int)pDC->GetTextExtent(buf).cx + icon.right / 2, GetColumnWidth(0));
    CRect frame(rc.left + (drewImage ? 16 : 0), rc.top, right, rc.bottom);
    CBrush frameBrush(kMarkFrame);
    pDC->FrameRect(&frame, &frameBrush);
  } else {
    pDC->FillRect(&rc, &back);
  }
  // Drawn again because the fill for an unselected row has just covered the first picture.
  if (images && images->m_hImageList && item.iImage >= 0) images->Draw(pDC, item.iImage, rc.TopLeft(), ILD_TRANSPARENT);

  COLORREF textColour = GetTextColor();
  COLORREF old = pDC->SetTextColor(textColour);
  int hot = GetHotItem();
  int x = labelLeft;
  for (int col = 0;; ++col) {
    CString text = GetItemText(row, col);
    int offset = col == 0 ? 4 : 6;
    int width = GetColumnWidth(col) - offset - (col == 0 ? icon.Width() : 0);
    CString shown = FitText(pDC, text, std::max(0, width));
    CRect clip(x, rc.top, x + std::max(0, width + offset), rc.bottom);
    int inner = pDC->SaveDC();
    // The clip is undone after each column; clips left in place would intersect, and the next
    // column would show nothing.
    pDC->IntersectClipRect(&clip);
    pDC->TextOut(x + offset, rc.top + 2, shown);
    pDC->RestoreDC(inner);
    // For a first column 100 wide with a 16-pixel icon at the left edge, width is 80 and x goes
    // from 16 to 100, where the second column begins.
    x += width + offset;
    if (col == 0 && row == hot) pDC->SetTextColor(old);
    // Stops after the last header column or before the first empty cell, so text beyond an empty
    // cell is not drawn.
    if (col + 1 >= (GetHeaderCtrl() ? GetHeaderCtrl()->GetItemCount() : 0) || GetItemText(row, col + 1).IsEmpty()) break;
  }
  pDC->RestoreDC(saved);
}
