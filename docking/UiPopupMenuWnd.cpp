// The popup menu's items: building from Win32 menus and commands, measuring, and which items show.
#include "docking/UiPopupMenuWnd.h"

#include <algorithm>

#include "docking/PaintManager.h"
#include "docking/UiPopupMenuCommands.h"

IMPLEMENT_DYNCREATE(CUiPopupMenuWnd, CUiPopupBaseWnd)

bool CUiPopupMenuWnd::g_bMenuShadowsEnabled = true;
bool CUiPopupMenuWnd::g_bMenuHideRarelyUsed = true;
bool CUiPopupMenuWnd::g_bMenuExpandOnHover = true;
bool CUiPopupMenuWnd::g_bMenuHighlightRarelyUsed = true;
bool CUiPopupMenuWnd::g_bMenuTipsEnabled = true;
bool CUiPopupMenuWnd::g_bMenuExpandAnimated = true;
bool CUiPopupMenuWnd::g_bMenuFitToWorkArea = true;
// ResetState copies this into each menu's m_nAnimationKind, so a new value reaches a menu only
// when that menu is constructed or reset afterwards.
int CUiPopupMenuWnd::g_nMenuDefaultAnimation = CUiPopupBaseWnd::AnimFade;

// Windows hands out these ids at run time, giving the same id for the same string to every caller.
// They are therefore not compile-time constants and cannot be case labels in a switch.
const UINT CUiPopupMenuWnd::g_nMsgPrepareMenu = ::RegisterWindowMessage("CUiPopupMenuWnd::g_nMsgPrepareMenu");
const UINT CUiPopupMenuWnd::g_nMsgPopupNext = ::RegisterWindowMessage("CUiPopupMenuWnd::g_nMsgPopupNext");
const UINT CUiPopupMenuWnd::g_nMsgPopupPrev = ::RegisterWindowMessage("CUiPopupMenuWnd::g_nMsgPopupPrev");
const UINT CUiPopupMenuWnd::g_nMsgNotifyMenuExpanded =
    ::RegisterWindowMessage("CUiPopupMenuWnd::g_nMsgNotifyMenuExpanded");
const UINT CUiPopupMenuWnd::g_nMsgNotifyMenuClosed =
    ::RegisterWindowMessage("CUiPopupMenuWnd::g_nMsgNotifyMenuClosed");
const UINT CUiPopupMenuWnd::g_nMsgPopupDrawItem = ::RegisterWindowMessage("CUiPopupMenuWnd::g_nMsgPopupDrawItem");
const UINT CUiPopupMenuWnd::g_nMsgPopupDrawLeftArea =
    ::RegisterWindowMessage("CUiPopupMenuWnd::g_nMsgPopupDrawLeftArea");
const UINT CUiPopupMenuWnd::g_nMsgCreateInplaceEdit =
    ::RegisterWindowMessage("CUiPopupMenuWnd::g_nMsgCreateInplaceEdit");

namespace {
// Both ends are included, so sixteen ids match. BuildItems skips such entries and puts the whole
// group in later, at the place of the first one.
bool IsRecentFileId(UINT id) { return id >= 0xE110 && id <= 0xE11F; }
}  // namespace

// ---- items

bool PopupMenuItem::IsEnabled() const {
  // The kind of item decides before any state bit is read: a separator is never enabled and a
  // submenu always is. Only commands depend on the two flags below.
  if (IsSeparator()) return false;
  if (IsSubMenu()) return true;
  return (m_bDisplay & DispAlwaysEnabled) || (m_bState & StateEnabled);
}

// Splits at the first tab: "Open\tCtrl+O" gives the text "Open" and the accelerator "Ctrl+O". Text
// without a tab leaves the previous accelerator in place, so a caller that wants none must clear
// it first. The item's kind must already be set, because a separator ignores the call.
void PopupMenuItem::SetText(LPCSTR sText) {
  if (IsSeparator()) return;
  CString text = sText ? sText : "";
  const int tab = text.Find('\t');
  if (tab >= 0) {
    m_sAccelText = text.Mid(tab + 1);
    text = text.Left(tab);
  }
  m_sText = text;
}

// Takes the character after the first '&' and stores it in upper case, as FindMnemonic compares
// it: "E&xit" gives 'X'. Zero means no mnemonic, which is also the result when '&' is the last
// character.
void PopupMenuItem::ExtractMnemonic() {
  m_cMnemonic = 0;
  if (IsSeparator()) return;
  const int amp = m_sText.Find('&');
  if (amp < 0 || amp + 1 >= m_sText.GetLength()) return;
  char buf[2] = {m_sText[amp + 1], 0};
  ::CharUpper(buf);
  m_cMnemonic = (BYTE)buf[0];
}

// Works out the row's size from its own text and icon alone. This discards the shared icon column
// that SyncItems had added to the width, so SyncItems has to run again after a row is measured.
void PopupMenuItem::MeasureItem() {
  ExtractMnemonic();
  m_nIconAreaWidth = 16;
  if (IsSeparator()) {
    // Zero width keeps a separator from influencing the menu's width; only its height of 4 counts.
    m_nWidth = 0;
    m_nHeight = 4;
    return;
  }
  CString measured = m_sText;
  if (!IsEditItem()) measured += m_sAccelText;
  // The '&' marks the mnemonic and is not drawn as a character, so it must not add to the width.
  measured.Remove('&');
  int tw = 0, th = 0;
  {
    HDC hdc = ::GetDC(nullptr);
    // The previous font is remembered so that it can be selected back before the screen DC is
    // released.
    HGDIOBJ old = ::SelectObject(hdc, GetPaintManager()->m_FontNormal.GetSafeHandle());
    SIZE sz{0, 0};
    ::GetTextExtentPoint32(hdc, measured, measured.GetLength(), &sz);
    // An empty string has no extent, so the font's own height is used and a row without text is as
    // tall as one with text.
    if (measured.IsEmpty()) {
      TEXTMETRIC tm{};
      ::GetTextMetrics(hdc, &tm);
      sz.cy = tm.tmHeight;
    }
    ::SelectObject(hdc, old);
    ::ReleaseDC(nullptr, hdc);
    tw = sz.cx;
    th = sz.cy;
  }
  m_nWidth = tw;
  m_nHeight = th + 4;
  int iconW = 0, iconCandidate = 0;
  bool hasIcon = false;
  if ((m_bDisplay & DispFlatButton) == 0) {
    if (CUiCommandIcon* pIcon = GetIcon(); pIcon != nullptr && !pIcon->IsEmpty()) {
      CSize sz = pIcon->GetSize();
      int w = std::max<int>(sz.cx, 16), h = std::max<int>(sz.cy, 16);
      // Small icons get a square cell: an 18 by 16 icon is treated as 18 by 18 and asks for a row
      // height of 22.
      if (w <= 18 && h < w) h = w;
      iconW = w;
      iconCandidate = h + 4;
      hasIcon = true;
    }
  }
  // Text 13 high asks for 17 and a 16 by 16 icon for 20, so the minimum of 22 wins. The icon area
  // then becomes 22, and with text 60 wide the row is 60 + 22 + 37 = 119. Without an icon the row
  // is 97 wide, and SyncItems adds the missing 22 later.
  m_nHeight = std::max({m_nHeight, iconCandidate, 22});
  if (m_bDisplay & DispFlatButton) m_nHeight -= 2;
  m_nIconAreaWidth = hasIcon ? std::max(m_nHeight, iconW) : 0;
  // A toggle row needs room for two cells and a gap: an icon area of 22 becomes 22 * 2 + 4 = 48.
  if (IsCommand() && m_pfnToggle != nullptr) m_nIconAreaWidth = m_nIconAreaWidth * 2 + 4;
  if (IsEditItem())
    m_nWidth = m_nEditWidth + tw + 33;
  else if (m_bDisplay & DispFlatButton)
    m_nWidth = tw + 31;
  else
    m_nWidth = tw + m_nIconAreaWidth + 37;
  // Added last on purpose: the icon area above is derived from the height without this extra
  // pixel.
  if (!IsEditItem()) m_nHeight += 1;
}

// Reads one Win32 menu entry by position. False means that the entry could not be read or that its
// id has no registered command; BuildItems then turns the item into a separator. A submenu item
// gets an empty menu object here, which BuildItems fills, since it knows the parent.
bool PopupMenuItem::FillFromMenuEntry(HWND hTarget, HMENU hMenu, int nPos) {
  char text[1024] = {};
  MENUITEMINFO mii{};
  mii.cbSize = sizeof(mii);
  mii.fMask = MIIM_TYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_DATA;
  mii.dwTypeData = text;
  // One less than the buffer, so the last character of the zero-filled array stays as terminator
  // even for a very long entry.
  mii.cch = sizeof(text) - 1;
  if (!::GetMenuItemInfo(hMenu, (UINT)nPos, TRUE, &mii)) return false;
  m_nIndex = nPos;
  if (mii.fType & MFT_SEPARATOR) {
    m_sText.Empty();
    m_nCmdID = 0;
    MeasureItem();
    return true;
  }
  CString sText = text;
  if (mii.hSubMenu != nullptr) {
    m_pSubMenu = new CUiPopupMenuWnd;
    m_pSubMenu->m_hCmdTarget = hTarget;
    // The id encodes the kind of item: 0 is a separator, -1 a submenu, and a positive value a
    // command. It has to be set before SetText and MeasureItem, which both act on the kind.
    m_nCmdID = -1;
  } else {
    if ((int)mii.wID <= 0) return false;
    CUiCommandItem* pCmd = menucmd::Find(hTarget, (int)mii.wID);
    if (pCmd == nullptr) return false;
    m_nCmdID = (int)mii.wID;
    // The entry's own text wins; the command's menu text and then its toolbar text are fallbacks
    // for an entry without any.
    if (sText.IsEmpty()) sText = menucmd::MenuText(pCmd);
    if (sText.IsEmpty()) sText = menucmd::ToolbarText(pCmd);
  }
  SetText(sText);
  MeasureItem();
  return true;
}

// Fills the item from a registered command. A null command or an id that is not positive leaves a
// cleared item with index -100 and returns false. A negative nPos keeps the present index. The
// target window is left as it is, so the caller sets m_hTarget.
bool PopupMenuItem::FillFromCommand(CUiCommandItem* pCmd, int nPos) {
  m_sText.Empty();
  m_sAccelText.Empty();
  m_nCmdID = pCmd ? menucmd::CmdId(pCmd) : 0;
  if (m_nCmdID <= 0) {
    m_nCmdID = 0;
    m_nIndex = -100;
    return false;
  }
  if (nPos >= 0) m_nIndex = nPos;
  m_sText = menucmd::MenuText(pCmd);
  if (m_sText.IsEmpty()) m_sText = menucmd::StatusText(pCmd);
  if (m_sText.IsEmpty()) m_sText = menucmd::TipText(pCmd);
  m_sAccelText = menucmd::AccelText(pCmd);
  ExtractMnemonic();
  MeasureItem();
  return true;
}

void PopupMenuItem::MakeSeparator(int nPos) {
  // Must come before the id is cleared, because DestroySubMenu looks at the item's present kind to
  // decide whether to empty the icon.
  DestroySubMenu();
  m_sText.Empty();
  m_nCmdID = 0;
  m_nIndex = nPos;
  MeasureItem();
}

// With pExisting the item adopts that menu instead of creating one. DestroySubMenu later calls
// delete on it, so it must have been allocated with new and must not be freed by the caller as
// well.
void PopupMenuItem::MakeSubMenu(int nPos, LPCSTR sText, HICON hIcon, CUiPopupMenuWnd* pExisting) {
  if (pExisting != nullptr) {
    m_pSubMenu = pExisting;
    pExisting->m_hCmdTarget = m_hTarget;
  } else {
    m_pSubMenu = new CUiPopupMenuWnd;
    m_pSubMenu->m_hCmdTarget = m_hTarget;
  }
  m_nCmdID = -1;
  m_sText.Empty();
  // Cleared explicitly, since SetText below replaces the accelerator only when the new text holds
  // a tab.
  m_sAccelText.Empty();
  m_nIndex = nPos;
  m_icon.Empty();
  if (hIcon != nullptr) m_icon.AssignIcon(hIcon, true);
  SetText(sText);
  MeasureItem();
}

void PopupMenuItem::DestroySubMenu() {
  // Only submenus and own-text items draw from m_icon; other commands get their icon from the
  // command itself, as GetIcon shows.
  if (IsSubMenu() || IsOwnText()) m_icon.Empty();
  if (m_pSubMenu == nullptr) return;
  // The window goes before the object that handles its messages. Clearing the pointer afterwards
  // lets a second call return early.
  if (m_pSubMenu->m_hWnd != nullptr && ::IsWindow(m_pSubMenu->m_hWnd)) m_pSubMenu->DestroyWindow();
  delete m_pSubMenu;
  m_pSubMenu = nullptr;
}

// Looks the command up on each call instead of caching it. Null is a normal answer for separators,
// submenus, own-text items and ids that are not registered, so callers have to test for it.
CUiCommandItem* PopupMenuItem::GetCommandItem() const {
  if (!IsCommand() || IsOwnText()) return nullptr;
  return menucmd::Find(m_hTarget, m_nCmdID);
}

// The result points either into this item or to an icon found through the command, so the caller
// must not delete it. Null means there is nothing to draw.
CUiCommandIcon* PopupMenuItem::GetIcon() {
  if (IsSeparator()) return nullptr;
  if (IsSubMenu() || IsOwnText()) return m_icon.IsEmpty() ? nullptr : &m_icon;
  return menucmd::FindIcon(m_hTarget, m_nCmdID);
}

CString PopupMenuItem::GetTipText() const {
  CUiCommandItem* pCmd = GetCommandItem();
  return pCmd ? menucmd::StatusText(pCmd) : CString();
}

// ---- menu

CUiPopupMenuWnd::CUiPopupMenuWnd() {
  m_rcScrollUp.SetRectEmpty();
  m_rcScrollDown.SetRectEmpty();
  m_rcExpand.SetRectEmpty();
  m_rcClientArea.SetRectEmpty();
  ResetState();
}

CUiPopupMenuWnd::~CUiPopupMenuWnd() {
  Dismiss(true);
  if (m_bMenuFlags & MenuTopLevel) BuildItems(nullptr, true);
  FreeItems();
  m_rgnWindow.DeleteObject();
  // The tracking state is shared by all menus and outlives this one. Pointers that still name this
  // menu are cleared, or IsAnyMenuOpen and GetTrackedMenu would go on using a deleted object.
  MenuTrackingState& st = GetTrackingState();
  if (st.m_pActive == this) st.m_pActive = nullptr;
  if (st.m_pAnimating == this) st.m_pAnimating = nullptr;
  if (st.m_pTop == this) st.m_pTop = nullptr;
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) CWnd::DestroyWindow();
}

void CUiPopupMenuWnd::FreeItems() {
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) delete m_items[i];
  m_items.RemoveAll();
}

// Returns the menu to its untracked state but keeps the items, the command target and the parent.
// The top-level and expanded flags are dropped too, while the items' shown bits stay as they were
// until SyncItems runs. An index of -1 means no item.
void CUiPopupMenuWnd::ResetState() {
  m_nAnimStep = m_nAnimPrevStep = 0;
  m_nAnimationKind = g_nMenuDefaultAnimation;
  m_bAnimFlags |= 1;
  m_bMenuFlags &= ~(MenuTopLevel | MenuScrolling | MenuHasHidden | MenuExpanded);
  m_nScrollOffset = 0;
  m_nTrackFlags = 0;
  m_nExpandHoverCounter = 0;
  m_nCurIndex = m_nPendingIndex = -1;
  m_nScrollStep = 0;
  m_rcScrollUp.SetRectEmpty();
  m_rcScrollDown.SetRectEmpty();
  m_rcExpand.SetRectEmpty();
  m_nJoinedSide = 0;
  m_lCookie = 0;
  m_pfnCombinedAreaPainter = nullptr;
  m_bCookieIsObject = 0;
}

// A bad index throws here, whereas most other accessors answer with a neutral value. Items are
// allocated one by one, so the reference survives insertions and ends when the item is removed or
// the menu rebuilt.
PopupMenuItem& CUiPopupMenuWnd::GetItem(int nIndex) {
  if (nIndex < 0 || nIndex >= GetItemCount()) AfxThrowNotSupportedException();
  return *m_items[nIndex];
}

const PopupMenuItem& CUiPopupMenuWnd::GetItem(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetItemCount()) AfxThrowNotSupportedException();
  return *m_items[nIndex];
}

LPCSTR CUiPopupMenuWnd::GetProfileName() const { return menucmd::ProfileOf(m_hCmdTarget); }

// Starts a menu that is to be filled by the Insert methods. It refuses a menu that is already top
// level, has a parent or holds items, so a second call in a row fails.
bool CUiPopupMenuWnd::CreateEmpty(HWND hCmdTarget) {
  if ((m_bMenuFlags & MenuTopLevel) || m_pParentMenu != nullptr || GetItemCount() > 0) return false;
  m_nContentWidth = m_nContentHeight = 1;
  m_bMenuFlags |= MenuTopLevel;
  m_pParentMenu = nullptr;
  m_hCmdTarget = hCmdTarget;
  return true;
}

bool CUiPopupMenuWnd::BuildFromResource(HWND hCmdTarget, UINT nResourceId, bool bPopupMenu) {
  HMENU hMenu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(nResourceId));
  if (hMenu == nullptr) return false;
  // The items keep their own copies of texts and ids, so the loaded menu can be destroyed as soon
  // as the build returns, whether or not it worked.
  const bool ok = BuildFromMenu(hCmdTarget, hMenu, bPopupMenu, true);
  ::DestroyMenu(hMenu);
  return ok;
}

bool CUiPopupMenuWnd::BuildFromMenu(HWND hCmdTarget, HMENU hMenu, bool bPopupMenu, bool bTopLevel) {
  if (hCmdTarget != nullptr) m_hCmdTarget = hCmdTarget;
  if (!::IsMenu(hMenu)) return false;
  if (bPopupMenu) {
    // Popup resources are wrapped in a menu bar, so the real menu is its first entry. GetSubMenu
    // answers null when that entry is no popup, which the next check catches.
    hMenu = ::GetSubMenu(hMenu, 0);
    if (!::IsMenu(hMenu)) return false;
  }
  // Registration has to precede the build: FillFromMenuEntry looks up every command id, and an id
  // that is not found would end up as a separator.
  if (!menucmd::RegisterMenu(m_hCmdTarget, hMenu)) return false;
  return BuildItems(hMenu, bTopLevel);
}

// Replaces all items with those of hMenu, recursing into submenus. A null hMenu just empties the
// menu and leaves its flags and content size alone, so a caller that keeps using the menu has to
// call SyncItems itself, as RemoveItem does.
bool CUiPopupMenuWnd::BuildItems(HMENU hMenu, bool bTopLevel) {
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) {
    PopupMenuItem* it = m_items[i];
    if (it->IsSubMenu() && it->m_pSubMenu != nullptr) {
      it->m_pSubMenu->m_hCmdTarget = m_hCmdTarget;
      // Each submenu is closed, emptied and destroyed while its item still exists, because
      // FreeItems below deletes the items and their pointers.
      it->m_pSubMenu->Dismiss(false);
      it->m_pSubMenu->BuildItems(nullptr, false);
      it->DestroySubMenu();
    }
  }
  FreeItems();
  if (hMenu == nullptr) return true;
  if (bTopLevel) {
    m_bMenuFlags |= MenuTopLevel;
    m_pParentMenu = nullptr;
  } else {
    m_bMenuFlags &= ~MenuTopLevel;
  }
  int recentPos = -1;
  const int count = ::GetMenuItemCount(hMenu);
  for (int pos = 0; pos < count; ++pos) {
    const UINT id = ::GetMenuItemID(hMenu, pos);
    // A popup entry reports the id -1, which lies outside the range and so is never taken for a
    // recent file.
    if (IsRecentFileId(id)) {
      // Counted in m_items rather than in hMenu, because skipped entries and dropped separators
      // make the two positions differ. With three items kept so far, the files go in at 3.
      if (recentPos < 0) recentPos = GetItemCount();
      continue;
    }
    auto* it = new PopupMenuItem;
    it->m_hTarget = m_hCmdTarget;
    // An entry that cannot be used does not stop the build. It becomes a separator, and the check
    // below drops it if it follows another one.
    if (!it->FillFromMenuEntry(m_hCmdTarget, hMenu, pos)) {
      it->m_nCmdID = 0;
      it->m_sText.Empty();
      it->MeasureItem();
    }
    if (it->IsSeparator() && GetItemCount() > 0 && m_items[GetItemCount() - 1]->IsSeparator()) {
      delete it;
      continue;
    }
    if (it->IsSubMenu() && it->m_pSubMenu != nullptr) {
      it->m_pSubMenu->m_hCmdTarget = m_hCmdTarget;
      // Passing false clears the top-level flag of the submenu, and the parent link is set
      // afterwards. InsertItemCopy relies on both to decide which menu to sync.
      it->m_pSubMenu->BuildItems(::GetSubMenu(hMenu, pos), false);
      it->m_pSubMenu->m_pParentMenu = this;
    }
    if (it->IsCommand() && (::GetMenuState(hMenu, (UINT)it->m_nCmdID, MF_BYCOMMAND) & MF_CHECKED))
      it->m_bDisplay |= PopupMenuItem::DispChecked;
    m_items.Add(it);
  }
  if (recentPos >= 0) {
    bool failed = false;
    // Done after the loop, when the neighbours are in place, and before SyncItems, so that the new
    // rows take part in the layout. A failure returns false but leaves the items built so far.
    InsertRecentFiles(recentPos, failed);
    if (failed) return false;
  }
  SyncItems();
  return true;
}

// Builds a new Win32 menu that the caller has to destroy; DestroyMenu takes the nested popups with
// it. Text and accelerator are joined by a tab, the reverse of SetText. Hidden items are exported
// too, but check marks and icons are not. Without bRecursive, submenus come out as empty popups.
HMENU CUiPopupMenuWnd::ExportMenu(bool bRecursive) {
  HMENU hMenu = ::CreatePopupMenu();
  if (hMenu == nullptr) return nullptr;
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) {
    const PopupMenuItem& it = *m_items[i];
    CString text = it.m_sText;
    if (!it.m_sAccelText.IsEmpty()) text += "\t" + it.m_sAccelText;
    if (it.IsSeparator()) {
      ::AppendMenu(hMenu, MF_SEPARATOR, 0, nullptr);
    } else if (it.IsSubMenu()) {
      HMENU hSub = (bRecursive && it.m_pSubMenu) ? it.m_pSubMenu->ExportMenu(true) : ::CreatePopupMenu();
      ::AppendMenu(hMenu, MF_POPUP | MF_STRING, (UINT_PTR)hSub, text);
    } else {
      ::AppendMenu(hMenu, MF_STRING, (UINT_PTR)it.m_nCmdID, text);
    }
  }
  return hMenu;
}

int CUiPopupMenuWnd::SetCommandTarget(HWND hTarget, bool bThisLevelOnly) {
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) {
    PopupMenuItem& it = *m_items[i];
    if (it.IsCommand()) it.m_hTarget = hTarget;
    if (it.IsSubMenu() && it.m_pSubMenu != nullptr && !bThisLevelOnly) it.m_pSubMenu->SetCommandTarget(hTarget, true);
  }
  return GetItemCount();
}

// 0 answers an index out of range. Separators and submenus both give -1, so this value alone
// cannot tell them apart.
int CUiPopupMenuWnd::GetItemCommand(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetItemCount()) return 0;
  const PopupMenuItem& it = *m_items[nIndex];
  return it.IsCommand() ? it.m_nCmdID : -1;
}

HICON CUiPopupMenuWnd::GetItemIcon(int nIndex) {
  if (nIndex < 0 || nIndex >= GetItemCount()) return nullptr;
  CUiCommandIcon* pIcon = m_items[nIndex]->GetIcon();
  return (pIcon && !pIcon->IsEmpty()) ? pIcon->GetIconHandle(true) : nullptr;
}

CString CUiPopupMenuWnd::GetItemText(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetItemCount() || m_items[nIndex]->IsSeparator()) return CString();
  return m_items[nIndex]->m_sText;
}

CString CUiPopupMenuWnd::GetItemAccelText(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetItemCount() || m_items[nIndex]->IsSeparator()) return CString();
  return m_items[nIndex]->m_sAccelText;
}

// The search starts after nStart, so passing the last result finds the next match: with matches at
// 2 and 5, -1 gives 2, 2 gives 5 and 5 gives -1. It does not wrap round.
int CUiPopupMenuWnd::FindCommandItem(int nCmdID, int nStart) const {
  for (int i = nStart < 0 ? 0 : nStart + 1; i < GetItemCount(); ++i)
    if (GetItemCommand(i) == nCmdID) return i;
  return -1;
}

bool CUiPopupMenuWnd::SetSubMenuIcon(int nIndex, HICON hIcon) {
  if (nIndex < 0 || nIndex >= GetItemCount()) return false;
  PopupMenuItem& it = *m_items[nIndex];
  // An ordinary command shows the icon of its registered command, so GetIcon would never look at
  // one stored in the item.
  if (it.IsCommand() && !it.IsOwnText()) return false;
  it.m_icon.Empty();
  if (hIcon != nullptr) it.m_icon.AssignIcon(hIcon, true);
  return true;
}

bool CUiPopupMenuWnd::SetItemText(int nIndex, LPCSTR sText) {
  if (nIndex < 0 || nIndex >= GetItemCount()) return false;
  m_items[nIndex]->SetText(sText);
  m_items[nIndex]->MeasureItem();
  return true;
}

bool CUiPopupMenuWnd::SetItemAccelText(int nIndex, LPCSTR sText) {
  if (nIndex < 0 || nIndex >= GetItemCount()) return false;
  m_items[nIndex]->m_sAccelText = sText ? sText : "";
  return true;
}

CUiPopupMenuWnd* CUiPopupMenuWnd::GetSubMenu(int nIndex) {
  if (nIndex < 0 || nIndex >= GetItemCount() || !m_items[nIndex]->IsSubMenu()) return nullptr;
  return m_items[nIndex]->m_pSubMenu;
}

bool CUiPopupMenuWnd::IsItemShown(int nIndex) const {
  return nIndex >= 0 && nIndex < GetItemCount() && m_items[nIndex]->IsShown();
}

void CUiPopupMenuWnd::SetItemAlwaysShown(int nIndex, bool bAlways) {
  if (nIndex < 0 || nIndex >= GetItemCount()) AfxThrowInvalidArgException();
  if (bAlways)
    m_items[nIndex]->m_bDisplay |= PopupMenuItem::DispAlwaysShown;
  else
    m_items[nIndex]->m_bDisplay &= ~PopupMenuItem::DispAlwaysShown;
  SyncItems();
}

// Appends for a negative nPos and inserts otherwise; a position equal to the count is still valid.
// The copy takes over the submenu pointer, so the caller must clear it in its own item afterwards.
bool CUiPopupMenuWnd::InsertItemCopy(const PopupMenuItem& item, int nPos) {
  if (nPos > GetItemCount()) return false;
  auto* it = new PopupMenuItem(item);
  if (nPos < 0)
    m_items.Add(it);
  else
    m_items.InsertAt(nPos, it);
  // Syncing starts at the parent because its row for this submenu may be shown or hidden depending
  // on what the submenu now shows.
  CUiPopupMenuWnd* top = (m_bMenuFlags & MenuTopLevel) || m_pParentMenu == nullptr ? this : m_pParentMenu;
  top->SyncItems();
  return true;
}

bool CUiPopupMenuWnd::InsertItem(int nCmdID, int nPos, LPCSTR sText, HICON hIcon, HWND hTarget) {
  // Tested before anything is created. InsertItemCopy refuses the same positions, and a submenu
  // made by then would be left without an owner.
  if (nPos > GetItemCount()) return false;
  if (hTarget == nullptr) hTarget = m_hCmdTarget;
  PopupMenuItem it;
  it.m_hTarget = hTarget;
  const int index = nPos < 0 ? GetItemCount() : nPos;
  if (nCmdID == 0) {
    it.MakeSeparator(index);
  } else if (nCmdID == -1) {
    it.MakeSubMenu(index, sText, hIcon, nullptr);
    it.m_pSubMenu->m_pParentMenu = this;
  } else {
    CUiCommandItem* pCmd = menucmd::Find(hTarget, nCmdID);
    if (pCmd == nullptr || !it.FillFromCommand(pCmd, index)) return false;
  }
  const bool ok = InsertItemCopy(it, nPos);
  it.m_pSubMenu = nullptr;  // the copy owns it now
  return ok;
}

// Inserts an item that carries its own text and icon, so no command has to be registered for
// nCmdID. SyncItems does not hide such commands and submenus as rarely used. For a command, nMark
// 1 sets the check, 2 the indeterminate and 3 the radio bit; other values set none.
bool CUiPopupMenuWnd::InsertOwnItem(int nCmdID, int nPos, LPCSTR sText, LPCSTR sAccelText,
                                    const CUiCommandIcon* pIcon, int nMark, HWND hTarget) {
  if (nPos > GetItemCount()) return false;
  if (hTarget == nullptr) hTarget = m_hCmdTarget;
  PopupMenuItem it;
  it.m_hTarget = hTarget;
  const int index = nPos < 0 ? GetItemCount() : nPos;
  // Set before the item is measured, because GetIcon uses m_icon for a command only when this bit
  // is on.
  it.m_bState |= PopupMenuItem::StateOwnText;
  if (nCmdID == 0) {
    it.MakeSeparator(index);
  } else if (nCmdID == -1) {
    it.MakeSubMenu(index, sText, nullptr, nullptr);
    it.m_pSubMenu->m_pParentMenu = this;
    if (pIcon != nullptr) it.m_icon = *pIcon;
    // MakeSubMenu measured the row while its icon was still empty, so it is measured again with
    // the icon in place.
    it.MeasureItem();
  } else {
    it.m_nCmdID = nCmdID;
    it.m_nIndex = index;
    it.m_sText = sText ? sText : "";
    it.m_sAccelText = sAccelText ? sAccelText : "";
    if (pIcon != nullptr) it.m_icon = *pIcon;
    if (nMark == 1) it.m_bDisplay |= PopupMenuItem::DispChecked;
    if (nMark == 2) it.m_bState |= PopupMenuItem::StateIndeterminate;
    if (nMark == 3) it.m_bState |= PopupMenuItem::StateRadio;
    it.MeasureItem();
  }
  it.m_bDisplay |= PopupMenuItem::DispShown;
  const bool ok = InsertItemCopy(it, nPos);
  it.m_pSubMenu = nullptr;
  return ok;
}

bool CUiPopupMenuWnd::InsertOwnItem(int nCmdID, int nPos, LPCSTR sText, LPCSTR sAccelText, HICON hIcon, bool bCopy,
                                    int nMark, HWND hTarget) {
  CUiCommandIcon icon(hIcon, bCopy);
  return InsertOwnItem(nCmdID, nPos, sText, sAccelText, &icon, nMark, hTarget);
}

// On success this menu owns pMenu and will delete it; when the call is refused, the caller still
// owns it. Clearing the top-level flag and setting the parent make later inserts into pMenu sync
// from here.
bool CUiPopupMenuWnd::InsertSubMenu(CUiPopupMenuWnd* pMenu, int nPos, LPCSTR sText, HICON hIcon) {
  if (pMenu == nullptr || nPos > GetItemCount()) return false;
  PopupMenuItem it;
  it.m_hTarget = m_hCmdTarget;
  it.MakeSubMenu(nPos < 0 ? GetItemCount() : nPos, sText, hIcon, pMenu);
  pMenu->m_bMenuFlags &= ~MenuTopLevel;
  pMenu->m_pParentMenu = this;
  it.m_bDisplay |= PopupMenuItem::DispShown;
  const bool ok = InsertItemCopy(it, nPos);
  it.m_pSubMenu = nullptr;
  return ok;
}

bool CUiPopupMenuWnd::RemoveItem(int nIndex) {
  // Any negative index removes all items, and succeeds even on an empty menu. SyncItems is needed
  // because emptying alone does not reset the content size.
  if (nIndex < 0) {
    BuildItems(nullptr, false);
    SyncItems();
    return true;
  }
  if (nIndex >= GetItemCount()) return false;
  PopupMenuItem* it = m_items[nIndex];
  if (it->IsSubMenu() && it->m_pSubMenu != nullptr) {
    it->m_pSubMenu->Dismiss(false);
    it->m_pSubMenu->BuildItems(nullptr, false);
    it->DestroySubMenu();
  }
  delete it;
  m_items.RemoveAt(nIndex);
  // The rows after the removed one move up, so an old current index could name a different item.
  m_nCurIndex = -1;
  SyncItems();
  return true;
}

// Searches the items after nStart first, then wraps to those before it: with six items and nStart
// 3 the order is 4, 5, 0, 1, 2. The start item itself is never returned, so a lone match there
// gives -1. A negative nStart covers all items in the first pass.
int CUiPopupMenuWnd::FindMnemonic(UINT nChar, int nStart) const {
  if (nChar == '0') return -1;
  char buf[2] = {(char)nChar, 0};
  ::CharUpper(buf);
  const BYTE c = (BYTE)buf[0];
  // Zero is what ExtractMnemonic stores for "no mnemonic", so searching for it would match every
  // item without one.
  if (c == 0) return -1;
  const int n = GetItemCount();
  const int from = nStart < 0 ? 0 : nStart + 1;
  for (int pass = 0; pass < 2; ++pass) {
    const int lo = pass == 0 ? from : 0, hi = pass == 0 ? n : std::min(std::max(nStart, 0), n);
    for (int i = lo; i < hi; ++i)
      if (i != nStart && m_items[i]->IsSelectable() && m_items[i]->m_cMnemonic == c) return i;
  }
  return -1;
}

// Uses the search order of FindMnemonic but compares the whole text exactly, including case and
// any '&'. Separators count as empty text, and empty searches are refused above the loop, so a
// separator cannot match.
int CUiPopupMenuWnd::FindText(LPCSTR sText, int nStart) const {
  if (sText == nullptr || *sText == 0) return -1;
  const int n = GetItemCount();
  const int from = nStart < 0 ? 0 : nStart + 1;
  for (int pass = 0; pass < 2; ++pass) {
    const int lo = pass == 0 ? from : 0, hi = pass == 0 ? n : std::min(std::max(nStart, 0), n);
    for (int i = lo; i < hi; ++i) {
      if (i == nStart) continue;
      const CString& t = m_items[i]->IsSeparator() ? CString() : m_items[i]->m_sText;
      if (t == sText) return i;
    }
  }
  return -1;
}

// Reads the shown bits left by the last SyncItems, so a submenu must be synced before it is asked.
// Toggle rows count as visible, and a menu without items counts as hidden.
bool CUiPopupMenuWnd::IsEverythingHidden() const {
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    if (m_items[i]->IsShown() || m_items[i]->m_pfnToggle != nullptr) return false;
  return true;
}

// Brings the rows to a common icon column, decides which of them show, and adds up the content
// size. It must run after items are added, removed or measured. Repeated calls do not widen the
// rows further, since only the missing part of the column is added.
void CUiPopupMenuWnd::SyncItems() {
  int iconArea = 22;
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) iconArea = std::max(iconArea, m_items[i]->m_nIconAreaWidth);
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) {
    PopupMenuItem& it = *m_items[i];
    if ((it.m_bDisplay & PopupMenuItem::DispFlatButton) == 0 && it.m_nIconAreaWidth < iconArea) {
      // With a widest area of 48, a row 119 wide with an area of 22 grows by 26 to 145. Separators
      // take over the area but keep their width of 0.
      if (!it.IsSeparator()) it.m_nWidth += iconArea - it.m_nIconAreaWidth;
      it.m_nIconAreaWidth = iconArea;
    }
  }
  m_nContentWidth = m_nContentHeight = 1;
  m_bMenuFlags &= ~MenuHasHidden;
  const bool expanded = (m_bMenuFlags & MenuExpanded) != 0;
  bool anyDisplayed = false;
  int waiting = -1;  // a shown separator still waiting for an anchor after it
  bool lastWasAnchor = false;
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) {
    PopupMenuItem& it = *m_items[i];
    it.m_nIndex = (int)i;
    bool shown = true;
    bool anchor = false;
    if (expanded) {
      shown = true;
      anchor = !it.IsSeparator();
    } else if (it.IsSubMenu()) {
      // The submenu has to settle its own rows first, because the next line asks whether any of
      // them is visible.
      if (it.m_pSubMenu != nullptr) it.m_pSubMenu->SyncItems();
      shown = it.IsOwnText() || it.m_pSubMenu == nullptr || !it.m_pSubMenu->IsEverythingHidden();
      anchor = shown;
    } else if (it.IsCommand()) {
      CUiCommandItem* pCmd = it.IsOwnText() ? nullptr : menucmd::Find(it.m_hTarget, it.m_nCmdID);
      if (it.IsOwnText() || pCmd == nullptr || it.m_pfnToggle != nullptr)
        shown = true;
      else
        shown = !menucmd::IsRarelyUsed(pCmd);
      // An anchor is a row that justifies a separator next to it. A command that cannot be found
      // is still shown but is no anchor, unless the line below makes it one as an own-text or
      // toggle row.
      anchor = shown && pCmd != nullptr && !menucmd::IsRarelyUsed(pCmd);
      if (it.IsOwnText() || it.m_pfnToggle != nullptr) anchor = shown;
    } else {
      // A separator shows directly after an anchor; otherwise it needs a displayed row above and
      // no other separator waiting. For New, separator, a rarely used command, separator, Exit,
      // the first separator shows and waits, the command is hidden, the second separator is hidden
      // because one is waiting, and Exit ends the wait. New, separator, Exit remain.
      if (lastWasAnchor)
        shown = true;
      else
        shown = waiting < 0 && anyDisplayed;
    }
    if (shown)
      it.m_bDisplay |= PopupMenuItem::DispShown;
    else
      it.m_bDisplay &= ~PopupMenuItem::DispShown;
    if (!it.IsSeparator()) {
      lastWasAnchor = anchor;
      if (anchor) waiting = -1;
    } else if (shown && !expanded) {
      waiting = (int)i;
    }
    if (it.IsShown()) {
      m_nContentHeight += it.m_nHeight;
      m_nContentWidth = std::max(m_nContentWidth, it.m_nWidth);
      anyDisplayed = true;
    } else {
      // Separators count here too, so the flag can be set when the only hidden row is a separator.
      m_bMenuFlags |= MenuHasHidden;
    }
  }
  // A separator still waiting at the end has no anchor below it, so it is hidden and its height
  // taken back. New, separator, hidden command adds up to 1 + 23 + 4 = 28 and ends at 24. The
  // always-shown bit exempts it.
  if (waiting >= 0 && !expanded) {
    PopupMenuItem& sep = *m_items[waiting];
    if ((sep.m_bDisplay & PopupMenuItem::DispAlwaysShown) == 0) {
      sep.m_bDisplay &= ~PopupMenuItem::DispShown;
      m_nContentHeight -= sep.m_nHeight;
    }
  }
  m_nContentWidth = std::max(m_nContentWidth, 80);
}

// ---- command states

namespace {

// The command-UI object of a menu: changes the current item's display and state bits.
class CMenuItemCmdUI : public CCmdUI {
public:
  CUiPopupMenuWnd* m_pMenu = nullptr;
  PopupMenuItem* m_pItem = nullptr;
  HWND m_hTarget = nullptr;

  void Enable(BOOL bOn = TRUE) override {
    // Tells CCmdUI::DoUpdate that the handler has decided. Otherwise DoUpdate would go on to
    // enable or disable the item by whether a command handler exists. It is set even when there is
    // no item to change.
    m_bEnableChanged = TRUE;
    if (m_pItem == nullptr || !m_pItem->IsCommand()) return;
    if (bOn || (m_pItem->m_bDisplay & PopupMenuItem::DispAlwaysEnabled))
      m_pItem->m_bState |= PopupMenuItem::StateEnabled;
    else
      m_pItem->m_bState &= ~PopupMenuItem::StateEnabled;
  }
  void SetCheck(int nCheck = 1) override {
    if (m_pItem == nullptr || m_pItem->IsSubMenu()) return;
    // Any nonzero value counts as checked, including 2, which MFC uses for the indeterminate
    // state. The radio bit is separate, and SetRadio leaves the check alone.
    if (nCheck != 0)
      m_pItem->m_bDisplay |= PopupMenuItem::DispChecked;
    else
      m_pItem->m_bDisplay &= ~PopupMenuItem::DispChecked;
  }
  void SetRadio(BOOL bOn = TRUE) override {
    if (m_pItem == nullptr || m_pItem->IsSubMenu()) return;
    if (bOn)
      m_pItem->m_bState |= PopupMenuItem::StateRadio;
    else
      m_pItem->m_bState &= ~PopupMenuItem::StateRadio;
  }
  void SetText(LPCSTR lpszText) override {
    if (lpszText == nullptr || m_pItem == nullptr || m_pItem->IsSubMenu()) return;
    if (!m_pItem->IsSeparator()) m_pItem->m_sText = lpszText;
    // Measuring also refreshes the mnemonic for the new text. The row loses the shared icon column
    // by this, which the SyncItems at the end of UpdateCommandStates restores.
    m_pItem->MeasureItem();
  }
};

// Both ends are included. UpdateCommandStates neither refreshes the accelerators of these ids nor
// sends them to update handlers.
bool IsSystemMenuCommand(int id) { return id >= 0xF000 && id <= 0xF1EF; }

}  // namespace

void CUiPopupMenuWnd::UpdateCommandStates() {
  // A menu tracked without command updates (its choice comes back as the answer, no handler
  // runs it) keeps its entries as built, whether it is a top-level menu or a context menu.
  if ((m_nTrackFlags & TrackNoCmdUpdate) && ((m_bMenuFlags & MenuTopLevel) || m_pParentMenu == nullptr)) return;
  CMenuItemCmdUI ui;
  ui.m_pMenu = this;
  ui.m_hTarget = m_hCmdTarget;
  ui.m_nIndexMax = (UINT)GetItemCount();
  // A row measured again (a new accelerator or text) loses the common icon column: the rows are
  // laid out again afterwards.
  bool resync = false;
  for (int i = 0; i < GetItemCount(); ++i) {
    PopupMenuItem& it = *m_items[i];
    ui.m_nIndex = (UINT)i;
    ui.m_pItem = &it;
    // Separators and submenus have no command, so they carry -1 instead of an id that a handler
    // could match.
    ui.m_nID = it.IsCommand() ? (UINT)it.m_nCmdID : (UINT)-1;
    if (it.IsCommand() && !IsSystemMenuCommand(it.m_nCmdID) && !it.IsOwnText()) {
      if (CUiCommandItem* pCmd = menucmd::Find(m_hCmdTarget, it.m_nCmdID)) {
        it.m_sAccelText = menucmd::AccelText(pCmd);
        it.MeasureItem();
        resync = true;
      }
    }
    if (it.IsSubMenu()) {
      // Submenus are updated at all levels now, before this level is synced, so that the sync sees
      // their new texts and sizes.
      if (it.m_pSubMenu != nullptr) it.m_pSubMenu->UpdateCommandStates();
    } else if (it.IsCommand() && it.m_pfnToggle != nullptr) {
      resync = true;
    } else if (it.IsCommand() && !IsSystemMenuCommand(it.m_nCmdID) && !(it.m_nCmdID >= 0xFF00 && it.m_nCmdID <= 0xFF09)) {
      CWnd* pTarget = CWnd::FromHandle(it.m_hTarget ? it.m_hTarget : m_hCmdTarget);
      // FromHandle gives null for a null handle, so an item without any target window keeps its
      // present state.
      if (pTarget != nullptr && pTarget->m_hWnd != nullptr) {
        // TRUE makes MFC disable a command for which the target has neither an update handler nor
        // a command handler; the result arrives through Enable above.
        ui.DoUpdate(pTarget, TRUE);
        resync = true;
      }
    }
  }
  // One sync after the loop serves all changed rows, as the column and the content size depend on
  // every row together.
  if (resync) SyncItems();
}

// ---- process-wide

MenuTrackingState& CUiPopupMenuWnd::GetTrackingState() {
  // One state for the whole process, created on first use, so all menus see the same top, active
  // and animating menu.
  static MenuTrackingState state;
  return state;
}

bool CUiPopupMenuWnd::IsAnyMenuOpen() { return GetTrackingState().m_pTop != nullptr; }

void CUiPopupMenuWnd::CloseOpenMenus() {
  MenuTrackingState& st = GetTrackingState();
  // While a close is already under way it is not started a second time.
  if (st.m_pTop != nullptr && !st.IsClosing()) EndAllTracking();
}

CUiPopupMenuWnd* CUiPopupMenuWnd::GetTrackedMenu() {
  CUiPopupMenuWnd* top = GetTrackingState().m_pTop;
  // Stricter than IsAnyMenuOpen, which only asks whether a top menu is set: here that menu must
  // also have a living window.
  return (top != nullptr && top->m_hWnd != nullptr && ::IsWindow(top->m_hWnd)) ? top : nullptr;
}

int CUiPopupMenuWnd::GetCheckCellSize() { return GetPaintManager()->GetMenuCheckCellSize(); }

void CUiPopupMenuWnd::PumpMessages(bool) {
  MSG msg;
  // The message is only peeked at, because CWinThread::PumpMessage fetches it itself with
  // GetMessage. That call would block on an empty queue, so it is made only when something is
  // waiting.
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    CWinThread* thread = AfxGetThread();
    if (thread == nullptr) {  // no application thread object: pump as a plain loop would
      if (!::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return;
      // The quit message has been taken off the queue here, so it is posted again for the outer
      // message loop, which would otherwise never end. The branch below does the same when
      // PumpMessage reports a quit.
      if (msg.message == WM_QUIT) {
        ::PostQuitMessage(0);
        return;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    } else if (!thread->PumpMessage()) {
      ::PostQuitMessage(0);
      return;
    }
  }
}

// Looks for a window above hA that is also hB or one of its parents. The two sides differ: hB
// itself may be the match, while hA may not, as the walk starts at its parent. Null or dead
// handles give false.
bool CUiPopupMenuWnd::HaveCommonAncestor(HWND hA, HWND hB, bool bCheckEnabled, bool bCheckVisible,
                                         bool bFailWhileTracking) {
  if (bFailWhileTracking && IsAnyMenuOpen()) return false;
  if (hA == nullptr || hB == nullptr || !::IsWindow(hA) || !::IsWindow(hB)) return false;
  if (bCheckEnabled && (!::IsWindowEnabled(hA) || !::IsWindowEnabled(hB))) return false;
  // Tests each window's own style bit. Unlike IsWindowVisible, this still accepts a window whose
  // parent is hidden.
  if (bCheckVisible && (!(::GetWindowLong(hA, GWL_STYLE) & WS_VISIBLE) || !(::GetWindowLong(hB, GWL_STYLE) & WS_VISIBLE)))
    return false;
  // Windows that are neither visible nor popups cannot be the match, but the walk goes on through
  // them to their parents.
  auto counts = [](HWND h) { return (::GetWindowLong(h, GWL_STYLE) & (WS_VISIBLE | WS_POPUP)) != 0; };
  for (HWND a = ::GetParent(hA); a != nullptr; a = ::GetParent(a)) {
    if (!counts(a)) continue;
    for (HWND b = hB; b != nullptr; b = ::GetParent(b))
      if (counts(b) && b == a) return true;
  }
  return false;
}
