/*
 * Runs a toolbar control as a docking bar: buttons come from a resource or an id array, images
 * from one bitmap strip, and rows from wrap marks that the bar computes itself. Changes that may
 * move buttons set m_bDelayedButtonLayout, and painting or asking for an item's rectangle then
 * runs the pending layout. Layout works on copies of the buttons: it marks the wraps, measures the
 * result and writes the marks back to the control only on a commit, so a docking drag can ask for
 * sizes freely. Most calls go through DefWindowProc, which reaches the control without passing the
 * bar's own message map. The rest shows command prompts for the button under the mouse and lets
 * update handlers enable and check buttons.
 */
#include "mfc/ToolBar.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "mfc/GdiObject.h"
#include "mfc/ImageList.h"

IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

namespace {

const int kArrowWidth = 14;          // a drop-down button's arrow part, as the control draws it
// Pixels of exactly this light grey in the bitmap become transparent when SetBitmap builds the
// image list.
const COLORREF kImageFace = RGB(192, 192, 192);

}  // namespace

// ---- CToolBarCtrl

BOOL CToolBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (!CWnd::Create(TOOLBARCLASSNAME, nullptr, dwStyle, rect, pParentWnd, nID)) return FALSE;
  // The control must know the size of TBBUTTON before it is given bitmaps or buttons.
  SetButtonStructSize(sizeof(TBBUTTON));
  return TRUE;
}

int CToolBarCtrl::AddBitmap(int nNumButtons, UINT nBitmapID) {
  // With a module handle the second field is a resource id; the overload below passes a null
  // module, which makes the control read that field as a bitmap handle.
  TBADDBITMAP tbab{AfxGetResourceHandle(), nBitmapID};
  return (int)SendMessage(TB_ADDBITMAP, nNumButtons, (LPARAM)&tbab);
}

int CToolBarCtrl::AddBitmap(int nNumButtons, CBitmap* pBitmap) {
  TBADDBITMAP tbab{nullptr, (UINT_PTR)(pBitmap != nullptr ? pBitmap->m_hObject : nullptr)};
  return (int)SendMessage(TB_ADDBITMAP, nNumButtons, (LPARAM)&tbab);
}

void CToolBarCtrl::SaveState(HKEY hKeyRoot, LPCSTR lpszSubKey, LPCSTR lpszValueName) {
  TBSAVEPARAMS tbs{hKeyRoot, lpszSubKey, lpszValueName};
  // The same message saves and restores: TRUE in wParam writes the state to the registry, FALSE
  // reads it back.
  SendMessage(TB_SAVERESTORE, TRUE, (LPARAM)&tbs);
}

void CToolBarCtrl::RestoreState(HKEY hKeyRoot, LPCSTR lpszSubKey, LPCSTR lpszValueName) {
  TBSAVEPARAMS tbs{hKeyRoot, lpszSubKey, lpszValueName};
  SendMessage(TB_SAVERESTORE, FALSE, (LPARAM)&tbs);
}

CImageList* CToolBarCtrl::SetImageList(CImageList* pImageList) {
  // The control answers with the list it used before, which it does not destroy.
  return CImageList::FromHandle((HIMAGELIST)SendMessage(TB_SETIMAGELIST, 0, (LPARAM)AfxHandleOf(pImageList)));
}

CImageList* CToolBarCtrl::GetImageList() const {
  return CImageList::FromHandle((HIMAGELIST)SendMessage(TB_GETIMAGELIST));
}

CImageList* CToolBarCtrl::SetHotImageList(CImageList* pImageList) {
  return CImageList::FromHandle((HIMAGELIST)SendMessage(TB_SETHOTIMAGELIST, 0, (LPARAM)AfxHandleOf(pImageList)));
}

CImageList* CToolBarCtrl::SetDisabledImageList(CImageList* pImageList) {
  return CImageList::FromHandle(
      (HIMAGELIST)SendMessage(TB_SETDISABLEDIMAGELIST, 0, (LPARAM)AfxHandleOf(pImageList)));
}

// ---- CToolBar

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_WINDOWPOSCHANGING()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_MESSAGE(TB_SETBUTTONSIZE, OnSetButtonSize)
  ON_MESSAGE(TB_SETBITMAPSIZE, OnSetBitmapSize)
END_MESSAGE_MAP()

CToolBar::CToolBar()
    : m_hbmImageWell(nullptr), m_hImageList(nullptr), m_hInstImageWell(nullptr), m_hRsrcImageWell(nullptr),
      m_bDelayedButtonLayout(TRUE), m_sizeButton(23, 22), m_sizeImage(16, 15), m_nFlyByID(0) {}

CToolBar::~CToolBar() {
  DestroyWindow();  // the control lets go of the image list before it goes
  if (m_hImageList != nullptr) ImageList_Destroy(m_hImageList);
  if (m_hbmImageWell != nullptr) ::DeleteObject(m_hbmImageWell);
}

BOOL CToolBar::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CControlBar::PreCreateWindow(cs)) return FALSE;
  // The bar lays the control out; the control neither moves nor sizes itself.
  cs.style |= CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE;
  return TRUE;
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  // The rectangle is only a carrier for four border widths, here the ones the bar already has, so
  // CreateEx leaves them as they are.
  return CreateEx(pParentWnd, 0, dwStyle, CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder),
                  nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID) {
  SetBorders(rcBorders);
  // The CBRS_ bits belong to the bar, not to the window. They are kept in m_dwStyle and taken out
  // of the style, where the same bits would be read as window or control styles.
  m_dwStyle = dwStyle & CBRS_ALL;
  dwStyle &= ~CBRS_ALL;
  dwStyle |= dwCtrlStyle;
  if (m_dwStyle & CBRS_TOOLTIPS) dwStyle |= TBSTYLE_TOOLTIPS;
  if (!CWnd::Create(TOOLBARCLASSNAME, nullptr, dwStyle | WS_CHILD, CRect(0, 0, 0, 0), pParentWnd, nID)) return FALSE;
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
  // The sizes set before the window existed, or the constructor's 23x22 buttons and 16x15 images,
  // reach the control here.
  SetSizes(m_sizeButton, m_sizeImage);
  return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
  m_sizeButton = sizeButton;
  m_sizeImage = sizeImage;
  // Without a window the sizes are only stored; CreateEx sends them later.
  if (m_hWnd == nullptr) return;
  DefWindowProc(TB_SETBITMAPSIZE, 0, MAKELPARAM(sizeImage.cx, sizeImage.cy));
  DefWindowProc(TB_SETBUTTONSIZE, 0, MAKELPARAM(sizeButton.cx, sizeButton.cy));
  m_bDelayedButtonLayout = TRUE;
  Invalidate();
}

// Catches a size sent straight to the window, for example through GetToolBarCtrl, so that
// m_sizeButton, which layout uses, stays in step with the control. The width is in the low word
// and the height in the high word.
LRESULT CToolBar::OnSetButtonSize(WPARAM, LPARAM lParam) {
  m_sizeButton = CSize(LOWORD(lParam), HIWORD(lParam));
  m_bDelayedButtonLayout = TRUE;
  return Default();
}

LRESULT CToolBar::OnSetBitmapSize(WPARAM, LPARAM lParam) {
  m_sizeImage = CSize(LOWORD(lParam), HIWORD(lParam));
  m_bDelayedButtonLayout = TRUE;
  return Default();
}

void CToolBar::SetHeight(int cyHeight) {
  // The buttons sit in the middle of the height asked for.
  CRect inside(0, 0, 0, 0);
  CalcInsideRect(inside, TRUE);
  int extra = cyHeight + inside.Height() - m_sizeButton.cy;
  if (extra < 0) extra = 0;
  m_cyTopBorder = extra / 2;
  // An odd pixel goes to the bottom: 7 spare pixels give 3 above and 4 below.
  m_cyBottomBorder = extra - m_cyTopBorder;
  Invalidate();
}

BOOL CToolBar::LoadToolBar(LPCSTR lpszResourceName) {
  HINSTANCE hInst = AfxGetResourceHandle();
  HRSRC hRsrc = ::FindResource(hInst, lpszResourceName, RT_TOOLBAR);
  if (hRsrc == nullptr) return FALSE;
  const BYTE* data = (const BYTE*)::LockResource(::LoadResource(hInst, hRsrc));
  DWORD size = ::SizeofResource(hInst, hRsrc);
  // WORD version, image width, image height, count, then count WORD ids.
  if (data == nullptr || size < 8) return FALSE;
  // Reads a little-endian word byte by byte, so the data needs no alignment. The caller must keep
  // at + 1 inside the resource.
  auto word = [data](DWORD at) { return (WORD)(data[at] | (data[at + 1] << 8)); };
  WORD version = word(0), width = word(2), height = word(4), count = word(6);
  // The ids must fit in the resource: a count of 5 needs 8 + 10 = 18 bytes. Past this check the
  // loop below cannot read beyond the end.
  if (version != 1 || size < 8 + 2 * (DWORD)count) return FALSE;
  std::vector<UINT> ids(count);
  for (WORD i = 0; i < count; ++i) ids[i] = word(8 + 2 * (DWORD)i);
  BOOL bResult = SetButtons(ids.data(), count);
  if (bResult) {
    // The sizes must be set before the bitmap is loaded, since SetBitmap cuts the strip by
    // m_sizeImage. A button is 7 pixels larger than its image each way, so 16x15 images give 23x22
    // buttons.
    SetSizes(CSize(width + 7, height + 7), CSize(width, height));
    bResult = LoadBitmap(lpszResourceName);
  }
  return bResult;
}

BOOL CToolBar::LoadBitmap(LPCSTR lpszResourceName) {
  m_hInstImageWell = AfxGetResourceHandle();
  HBITMAP hbm = ::LoadBitmap(m_hInstImageWell, lpszResourceName);
  if (hbm == nullptr) return FALSE;
  return SetBitmap(hbm);
}

// Builds the new list completely before touching the old one, so a failure leaves the bar's images
// as they were. The strip is cut by image width: 80 pixels at 16 each make 5 images.
BOOL CToolBar::SetBitmap(HBITMAP hbmImageWell) {
  HIMAGELIST list = ImageList_Create(m_sizeImage.cx, m_sizeImage.cy, ILC_COLOR32 | ILC_MASK, 8, 8);
  if (list == nullptr || ImageList_AddMasked(list, hbmImageWell, kImageFace) < 0) {
    if (list != nullptr) ImageList_Destroy(list);
    return FALSE;
  }
  // The control gets the new list before the old one is destroyed, so it never holds a dead
  // handle.
  SendMessage(TB_SETIMAGELIST, 0, (LPARAM)list);
  if (m_hImageList != nullptr) ImageList_Destroy(m_hImageList);
  m_hImageList = list;
  // Setting the same bitmap again must not delete the handle the bar is about to keep.
  if (m_hbmImageWell != nullptr && m_hbmImageWell != hbmImageWell) ::DeleteObject(m_hbmImageWell);
  m_hbmImageWell = hbmImageWell;
  Invalidate();
  return TRUE;
}

// Ids {100, 0, 101} give a button with image 0, a separator and a button with image 1. A null
// array gives nIDCount plain buttons with command 0 and image 0, to be filled in later with
// SetButtonInfo. If the control refuses a button, those added before it stay and m_nCount keeps
// its old value.
BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
  // Old buttons go; the new ones number their images from 0, separators taking none.
  for (int n = (int)DefWindowProc(TB_BUTTONCOUNT, 0, 0); n > 0; --n) DefWindowProc(TB_DELETEBUTTON, 0, 0);
  const int sepWidth = (GetStyle() & TBSTYLE_FLAT) ? 6 : 8;
  int iImage = 0;
  for (int i = 0; i < nIDCount; ++i) {
    TBBUTTON button{};
    button.fsState = TBSTATE_ENABLED;
    button.idCommand = lpIDArray != nullptr ? (int)lpIDArray[i] : 0;
    if (lpIDArray != nullptr && button.idCommand == 0) {
      button.fsStyle = TBSTYLE_SEP;
      // For a separator iBitmap is not an image but the width in pixels, which ItemWidth reads
      // back.
      button.iBitmap = sepWidth;
    } else {
      button.fsStyle = TBSTYLE_BUTTON;
      button.iBitmap = lpIDArray != nullptr ? iImage++ : 0;
    }
    if (!DefWindowProc(TB_ADDBUTTONS, 1, (LPARAM)&button)) return FALSE;
  }
  m_nCount = nIDCount;
  m_bDelayedButtonLayout = TRUE;
  return TRUE;
}

void CToolBar::GetButton(int nIndex, TBBUTTON* pButton) const {
  *pButton = TBBUTTON{};
  // The button was cleared first, so an index the control rejects reads as all zeros, with command
  // 0.
  const_cast<CToolBar*>(this)->DefWindowProc(TB_GETBUTTON, (WPARAM)nIndex, (LPARAM)pButton);
}

void CToolBar::SetButton(int nIndex, const TBBUTTON& button) {
  TBBUTTONINFO info{};
  info.cbSize = sizeof(info);
  info.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_IMAGE | TBIF_STATE | TBIF_STYLE;
  info.idCommand = button.idCommand;
  info.iImage = button.iBitmap;
  info.fsState = button.fsState;
  info.fsStyle = button.fsStyle;
  TBBUTTON now;
  GetButton(nIndex, &now);
  // An unchanged button is not sent to the control, so update passes that repeat the same state
  // cost no redraw.
  if (now.idCommand == button.idCommand && now.iBitmap == button.iBitmap && now.fsState == button.fsState &&
      now.fsStyle == button.fsStyle)
    return;
  DefWindowProc(TB_SETBUTTONINFO, (WPARAM)nIndex, (LPARAM)&info);
  // A change of kind or width moves the buttons after it.
  if ((now.fsStyle ^ button.fsStyle) & (TBSTYLE_SEP | TBSTYLE_DROPDOWN) ||
      ((button.fsStyle & TBSTYLE_SEP) && now.iBitmap != button.iBitmap) ||
      ((now.fsState ^ button.fsState) & (TBSTATE_HIDDEN | TBSTATE_WRAP)))
    m_bDelayedButtonLayout = TRUE;
}

int CToolBar::CommandToIndex(UINT nIDFind) const {
  // Gives -1 when no button has the command.
  return (int)const_cast<CToolBar*>(this)->DefWindowProc(TB_COMMANDTOINDEX, nIDFind, 0);
}

UINT CToolBar::GetItemID(int nIndex) const {
  TBBUTTON button;
  GetButton(nIndex, &button);
  return (UINT)button.idCommand;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  // Wrap marks still pending would give a rectangle from the old rows, so the layout is done
  // first, even though this method is const.
  if (m_bDelayedButtonLayout) const_cast<CToolBar*>(this)->Layout();
  if (!const_cast<CToolBar*>(this)->DefWindowProc(TB_GETITEMRECT, (WPARAM)nIndex, (LPARAM)lpRect))
    ::SetRectEmpty(lpRect);
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
  TBBUTTON button;
  GetButton(nIndex, &button);
  // Turning the enabled bit round makes an ordinary enabled button come out as plain TBBS_BUTTON:
  // state 4 becomes 0, while a disabled button's 0 becomes 4, which is TBBS_DISABLED.
  return MAKELONG(button.fsStyle, button.fsState ^ TBSTATE_ENABLED);
}

// The reverse of GetButtonStyle: the enabled bit is turned back, and the command and image stay.
// Both halves are cut to a byte, the width of the fields in TBBUTTON.
void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
  TBBUTTON button;
  GetButton(nIndex, &button);
  button.fsStyle = (BYTE)LOWORD(nStyle);
  button.fsState = (BYTE)(HIWORD(nStyle) ^ TBSTATE_ENABLED);
  SetButton(nIndex, button);
  // The whole bar is redrawn only when a layout is pending, since buttons may then move.
  if (m_bDelayedButtonLayout) Invalidate();
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
  TBBUTTON button;
  GetButton(nIndex, &button);
  nID = (UINT)button.idCommand;
  nStyle = MAKELONG(button.fsStyle, button.fsState ^ TBSTATE_ENABLED);
  iImage = button.iBitmap;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
  TBBUTTON button;
  GetButton(nIndex, &button);
  button.idCommand = (int)nID;
  // With TBBS_SEPARATOR this is a width: 100 reserves a gap of 100 pixels, for instance for a
  // child control placed on the bar.
  button.iBitmap = iImage;
  button.fsStyle = (BYTE)LOWORD(nStyle);
  button.fsState = (BYTE)(HIWORD(nStyle) ^ TBSTATE_ENABLED);
  SetButton(nIndex, button);
  Invalidate();
}

BOOL CToolBar::SetButtonText(int nIndex, LPCSTR lpszText) {
  TBBUTTONINFO info{};
  info.cbSize = sizeof(info);
  info.dwMask = TBIF_BYINDEX | TBIF_TEXT;
  info.pszText = (LPSTR)lpszText;
  return (BOOL)DefWindowProc(TB_SETBUTTONINFO, (WPARAM)nIndex, (LPARAM)&info);
}

CString CToolBar::GetButtonText(int nIndex) const {
  char buf[256] = {0};
  TBBUTTONINFO info{};
  info.cbSize = sizeof(info);
  info.dwMask = TBIF_BYINDEX | TBIF_TEXT;
  info.pszText = buf;
  info.cchText = (int)sizeof(buf);
  const_cast<CToolBar*>(this)->DefWindowProc(TB_GETBUTTONINFO, (WPARAM)nIndex, (LPARAM)&info);
  // The buffer starts zeroed, so a failed query gives an empty string; it has room for 255
  // characters and the terminator.
  return CString(buf);
}

// ---- layout

int CToolBar::ItemWidth(int nIndex, const TBBUTTON& button) const {
  CToolBar* self = const_cast<CToolBar*>(this);
  // A separator without a positive width of its own gets the same default as in SetButtons.
  if (button.fsStyle & TBSTYLE_SEP) {
    const int sepDefault = (GetStyle() & TBSTYLE_FLAT) ? 6 : 8;
    return button.iBitmap > 0 ? button.iBitmap : sepDefault;
  }
  TBBUTTONINFO info{};
  info.cbSize = sizeof(info);
  info.dwMask = TBIF_BYINDEX | TBIF_SIZE;
  // The control's own width wins when it reports one, as for buttons sized to their text; the
  // message returns -1 on failure.
  if (self->DefWindowProc(TB_GETBUTTONINFO, (WPARAM)nIndex, (LPARAM)&info) >= 0 && info.cx > 0) return (int)info.cx;
  const BOOL bArrows = (self->DefWindowProc(TB_GETEXTENDEDSTYLE, 0, 0) & TBSTYLE_EX_DRAWDDARROWS) != 0;
  // The fallback is the bar's button width, plus the arrow part if the control draws it
  // separately: 23 + 14 = 37.
  return m_sizeButton.cx + ((button.fsStyle & TBSTYLE_DROPDOWN) && bArrows ? kArrowWidth : 0);
}

CSize CToolBar::CalcSize(const TBBUTTON* pData, int nCount) const {
  CToolBar* self = const_cast<CToolBar*>(this);
  // Button texts make the control's buttons larger than the bar's button size; it knows by how much.
  const DWORD cell = (DWORD)self->DefWindowProc(TB_GETBUTTONSIZE, 0, 0);
  // Rows are measured with the larger of the two sizes, so texts are not cut off.
  const CSize button(std::max<int>(m_sizeButton.cx, LOWORD(cell)), std::max<int>(m_sizeButton.cy, HIWORD(cell)));
  // Walks the buttons with a pen at x, y and keeps the largest extent reached. Two 23x22 buttons,
  // a separator of 8 and a third button make 77x22. With a wrap mark on the separator the pen goes
  // down to 22 + 8 = 30 and the third button ends at 52, giving 46x52. Only items placed in a row
  // raise the height, so a wrapped separator at the very end adds none.
  CSize size(0, 0);
  int x = 0, y = 0;
  for (int i = 0; i < nCount; ++i) {
    const TBBUTTON& b = pData[i];
    if (b.fsState & TBSTATE_HIDDEN) continue;
    bool sep = (b.fsStyle & TBSTYLE_SEP) != 0;
    int w = ItemWidth(i, b);
    if (sep && (b.fsState & TBSTATE_WRAP)) {
      // As the control does: a gap of the separator's width below its row, or alone the gap itself.
      bool alone = x == 0;
      if (alone && button.cx > size.cx) size.cx = button.cx;
      y += alone ? w : button.cy + w;
      x = 0;
      continue;
    }
    if (x + w > size.cx) size.cx = x + w;
    if (y + button.cy > size.cy) size.cy = y + button.cy;
    x += w;
    if (b.fsState & TBSTATE_WRAP) {
      y += button.cy;
      x = 0;
    }
  }
  return size;
}

// Fills rows greedily, replacing any wrap marks already in the copy. With nWidth 60 and three
// buttons of 23, the third would reach 69, so the second gets the mark and the third starts a new
// row. CalcSize must run afterwards to learn the extent.
void CToolBar::WrapButtons(TBBUTTON* pData, int nCount, int nWidth) const {
  int x = 0, last = -1;  // the row's extent so far and its last item
  for (int i = 0; i < nCount; ++i) {
    TBBUTTON& b = pData[i];
    b.fsState &= ~TBSTATE_WRAP;
    if (b.fsState & TBSTATE_HIDDEN) continue;
    const bool sep = (b.fsStyle & TBSTYLE_SEP) != 0;
    const int w = ItemWidth(i, b);
    // Testing x > 0 lets an item wider than nWidth stand alone in its row. It also guarantees that
    // last is a real index below, since x grows only where last is set.
    if (x > 0 && x + w > nWidth) {
      // A separator where the row breaks becomes the gap between the rows; otherwise the row
      // ends at the item before (a separator there turns into the gap as well).
      if (sep) {
        b.fsState |= TBSTATE_WRAP;
        x = 0;
        last = -1;
        continue;
      }
      pData[last].fsState |= TBSTATE_WRAP;
      x = 0;
    }
    if (x == 0 && sep) continue;  // no row starts with a gap
    x += w;
    last = i;
  }
}

void CToolBar::CommitWraps(const TBBUTTON* pData, int nCount) {
  for (int i = 0; i < nCount; ++i) {
    // Only the wrap mark goes back: what layout saw of the other states stays with it, so the
    // stored button is read past any subclass.
    TBBUTTON real{};
    CWnd::DefWindowProc(TB_GETBUTTON, (WPARAM)i, (LPARAM)&real);
    // Buttons whose mark is already right are not sent to the control.
    if (((real.fsState ^ pData[i].fsState) & TBSTATE_WRAP) == 0) continue;
    TBBUTTONINFO info{};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_BYINDEX | TBIF_STATE;
    info.fsState = (BYTE)((real.fsState & ~TBSTATE_WRAP) | (pData[i].fsState & TBSTATE_WRAP));
    DefWindowProc(TB_SETBUTTONINFO, (WPARAM)i, (LPARAM)&info);
  }
  // The only place that clears the flag: a layout that is merely measured leaves it pending.
  m_bDelayedButtonLayout = FALSE;
}

CSize CToolBar::CalcLayout(BOOL bHorz, BOOL bStretch, BOOL bCommit) {
  const int nCount = (int)DefWindowProc(TB_BUTTONCOUNT, 0, 0);
  std::vector<TBBUTTON> buttons((size_t)nCount);
  for (int i = 0; i < nCount; ++i) GetButton(i, &buttons[i]);
  for (TBBUTTON& b : buttons) {
    // A vertical bar puts one button on each row.
    if (bHorz) b.fsState &= ~TBSTATE_WRAP;
    else b.fsState |= TBSTATE_WRAP;
  }
  CSize size = CalcSize(buttons.data(), nCount);
  if (bCommit) CommitWraps(buttons.data(), nCount);
  CRect inside(0, 0, 0, 0);
  CalcInsideRect(inside, bHorz);
  // CalcInsideRect started from an empty rectangle, so the borders come out as a negative extent
  // and subtracting it adds them: a width of -6 makes the bar 6 wider.
  size.cx -= inside.Width();
  size.cy -= inside.Height();
  // A stretched bar asks for more length than a dock side offers.
  if (bStretch && bHorz) size.cx = 32767;
  if (bStretch && !bHorz) size.cy = 32767;
  return size;
}

// nLength includes the borders, while WrapButtons works on the buttons alone; wrapTo therefore
// takes the inner width and adds the borders to its answer.
CSize CToolBar::CalcWrappedLayout(int nLength, BOOL bLengthY, BOOL bCommit) {
  const int nCount = (int)DefWindowProc(TB_BUTTONCOUNT, 0, 0);
  std::vector<TBBUTTON> buttons((size_t)nCount);
  for (int i = 0; i < nCount; ++i) GetButton(i, &buttons[i]);
  CRect inside(0, 0, 0, 0);
  CalcInsideRect(inside, TRUE);
  const CSize borders(-inside.Width(), -inside.Height());
  auto wrapTo = [&](int width) {
    WrapButtons(buttons.data(), nCount, width);
    return CalcSize(buttons.data(), nCount) + borders;
  };
  CSize size;
  if (!bLengthY) {
    size = wrapTo(std::max(nLength - borders.cx, 0));
  } else {
    // The narrowest layout no taller than the length; each step tries the next narrower one.
    size = wrapTo(INT_MAX / 2);
    std::vector<TBBUTTON> best = buttons;
    // Each try is one pixel narrower than the last result, which forces an earlier break. Four
    // 23x22 buttons without borders and a length of 50 go from 92x22 to 69x44 to 46x44; the next,
    // 23x88, is too tall, so 46x44 stays. The single row is never checked against the length, so
    // it is the answer even when it is too tall.
    for (int width = size.cx - borders.cx - 1; width > 0;) {
      const CSize narrower = wrapTo(width);
      if (narrower.cy > nLength || narrower.cx >= size.cx) break;
      size = narrower;
      best = buttons;
      width = size.cx - borders.cx - 1;
    }
    // The rejected try has overwritten the marks, so the copy that belongs to size is put back
    // before a commit.
    buttons = best;
  }
  if (bCommit) CommitWraps(buttons.data(), nCount);
  return size;
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) { return CalcLayout(bHorz, bStretch, TRUE); }

CSize CToolBar::CalcDynamicLayout(int nLength, DWORD dwMode) {
  const BOOL bFloating = (m_dwStyle & CBRS_FLOATING) != 0, bDynamic = (m_dwStyle & CBRS_SIZE_DYNAMIC) != 0;
  const BOOL bDocked = (dwMode & (LM_HORZDOCK | LM_VERTDOCK)) != 0;
  const BOOL bCommit = (dwMode & LM_COMMIT) != 0;
  // Docked, or a bar of fixed size: one row, or one button a row. Only the shape the bar has where
  // it is now goes to its buttons: a drag asks for both shapes and must not turn the bar it drags.
  if ((nLength == -1 && bDocked && !(dwMode & LM_MRUWIDTH) && !bCommit) || !bDynamic) {
    // A request for a vertical dock wins over the horizontal flags; without any of these flags the
    // shape is vertical.
    const BOOL bHorz = (dwMode & LM_VERTDOCK) == 0 && ((dwMode & (LM_HORZ | LM_HORZDOCK)) != 0);
    const BOOL bHorzNow = bFloating || (m_dwStyle & CBRS_ORIENT_VERT) == 0;
    // A floating bar of dynamic size is left out of the implied commit, as its rows come from
    // CalcWrappedLayout below.
    return CalcLayout(bHorz, (dwMode & LM_STRETCH) != 0, bCommit || (bHorz == bHorzNow && !(bFloating && bDynamic)));
  }
  // Floating with a size of its own: rows as wide as the length asked for, or as the width it
  // was last given; the floating layout (no length) or a commit sets the buttons so.
  const BOOL bMRU = nLength == -1 || (dwMode & LM_MRUWIDTH) != 0;
  // A remembered length is a width, so LM_LENGTHY counts only for a length the caller gave.
  const BOOL bLengthY = !bMRU && (dwMode & LM_LENGTHY) != 0;
  const int length = bMRU ? (int)std::min<UINT>(m_nMRUWidth, 32767) : std::max(nLength, 0);
  CSize size = CalcWrappedLayout(length, bLengthY, bCommit || (nLength == -1 && bFloating));
  // The committed width, borders included, is what a later LM_MRUWIDTH request returns to.
  if (bCommit) m_nMRUWidth = (UINT)size.cx;
  return size;
}

void CToolBar::Layout() {
  // A floating bar is laid out horizontally whatever its orientation bits say.
  BOOL bHorz = (m_dwStyle & CBRS_ORIENT_VERT) == 0 || (m_dwStyle & CBRS_FLOATING) != 0;
  CalcLayout(bHorz, FALSE, TRUE);
}

void CToolBar::OnPaint() {
  // The marks must reach the control before it paints, or it would draw the old rows.
  if (m_bDelayedButtonLayout) Layout();
  Default();
}

BOOL CToolBar::OnEraseBkgnd(CDC* pDC) { return CControlBar::OnEraseBkgnd(pDC); }

void CToolBar::OnWindowPosChanging(WINDOWPOS* lpWndPos) {
  Default();
  // A bar that changes size redraws whole: its borders move with it.
  if (!(lpWndPos->flags & SWP_NOSIZE)) Invalidate();
}

// ---- fly-by prompts

void CToolBar::SetFlyBy(UINT nID) {
  // Moving within one button sends nothing; the frame hears only of a change. Id 0 brings back the
  // idle message.
  if (nID == m_nFlyByID) return;
  m_nFlyByID = nID;
  CFrameWnd* pFrame = GetDockingFrame();
  if (pFrame != nullptr) pFrame->SendMessage(WM_SETMESSAGESTRING, nID != 0 ? nID : AFX_IDS_IDLEMESSAGE);
}

void CToolBar::OnMouseMove(UINT, CPoint point) {
  Default();
  if (!(m_dwStyle & CBRS_FLYBY)) return;
  UINT nID = 0;
  int i = (int)DefWindowProc(TB_HITTEST, 0, (LPARAM)&point);
  // The control returns a negative value for a separator or a point outside the buttons, which
  // leaves nID at 0 and clears the prompt.
  if (i >= 0) {
    TBBUTTON button;
    GetButton(i, &button);
    if (!(button.fsStyle & TBSTYLE_SEP)) nID = (UINT)button.idCommand;
  }
  if (nID != 0) {
    // Windows drops a leave request once it is delivered, so it is made again on moves over a
    // button. Without it the prompt would stay after the mouse has left.
    TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&tme);
  }
  SetFlyBy(nID);
}

void CToolBar::OnMouseLeave() {
  Default();
  SetFlyBy(0);
}

// ---- command UI

namespace {

// Lets update handlers written against CCmdUI act on one toolbar button: m_pOther is the bar and
// m_nIndex the button. Each call reads the button's style, changes its bits and writes it back,
// and SetButton drops the write if nothing changed.
class CToolCmdUI : public CCmdUI {
public:
  void Enable(BOOL bOn) override {
    // Tells DoUpdate that a handler has decided, so it does not disable the button for lack of
    // one.
    m_bEnableChanged = TRUE;
    CToolBar* pBar = (CToolBar*)m_pOther;
    UINT nStyle = pBar->GetButtonStyle((int)m_nIndex) & ~TBBS_DISABLED;
    if (!bOn) nStyle = (nStyle | TBBS_DISABLED) & ~TBBS_PRESSED;  // a disabled button never stays down
    pBar->SetButtonStyle((int)m_nIndex, nStyle);
  }
  void SetCheck(int nCheck) override {
    CToolBar* pBar = (CToolBar*)m_pOther;
    UINT nStyle = pBar->GetButtonStyle((int)m_nIndex) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
    if (nCheck == 1) nStyle |= TBBS_CHECKED;
    else if (nCheck == 2) nStyle |= TBBS_INDETERMINATE;
    // The first SetCheck also makes a plain button a check button, whatever the value. Values
    // other than 1 and 2 clear both marks.
    pBar->SetButtonStyle((int)m_nIndex, nStyle | TBBS_CHECKBOX);
  }
  // The button only looks checked; the others of the group are cleared by their own handlers, not
  // here.
  void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
  void SetText(LPCSTR) override {}
};

}  // namespace

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CToolCmdUI state;
  state.m_pOther = this;
  state.m_nIndexMax = (UINT)DefWindowProc(TB_BUTTONCOUNT, 0, 0);
  // Separators and buttons without a command are passed over, but the index still counts them,
  // since it is the button's position in the control.
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    TBBUTTON button;
    GetButton((int)state.m_nIndex, &button);
    if (button.fsStyle & TBSTYLE_SEP) continue;
    state.m_nID = (UINT)button.idCommand;
    if (state.m_nID == 0) continue;
    // The bar's own handlers first, then the frame's routing.
    if (CWnd::OnCmdMsg(state.m_nID, (int)CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;
    state.DoUpdate(pTarget, bDisableIfNoHndler);
  }
  // Dialog controls placed on the bar get their update pass after the buttons.
  UpdateDialogControls(pTarget, bDisableIfNoHndler);
}
