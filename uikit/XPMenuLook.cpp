/*
 * Turns ordinary menus into owner-drawn ones with a flat look, then measures, draws and matches
 * mnemonics for them. UpdateMenuItems must run on a menu first: it saves labels and tool-bar
 * pictures in side tables, marks the items owner-drawn and packs their sizes into the item data.
 * MeasureItem unpacks those sizes; DrawItem rebuilds an XPMenuItem from the menu and the tables
 * and paints it off screen. The low byte of the item data links them: zero means a menu-bar item,
 * anything else is a popup item's height.
 */
#include "uikit/XPMenuLook.h"

#include <cctype>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "uikit/TevBaseDialog.h"
#include "uikit/ToolBarEx.h"
#include "uikit/XPDraw.h"

CToolBarEx* g_pMainToolBar = nullptr;

namespace {

const char kPropMenuXP[] = "XPWndProp_MenuXP";
const int kIconBand = 22;
const int kTextLeft = 30;

// An owner-drawn item no longer hands out its text, so label and picture are kept here: by popup
// handle for items that open a submenu, by command id for the others. Menus sharing a command id
// therefore share its text and picture.
struct SideTables {
  std::unordered_map<UINT, CString> textByCommand;
  std::unordered_map<HMENU, CString> textBySubmenu;
  std::unordered_map<UINT, XPMenuImage> imageByCommand;
  std::unordered_map<HMENU, XPMenuImage> imageBySubmenu;
};

SideTables& Tables() {
  static SideTables t;
  return t;
}

CRect g_openItemRect(0, 0, 0, 0);
BYTE g_drawCounter = 0;

template <class Map, class Key, class Value>
bool Find(const Map& map, const Key& key, Value& value) {
  auto it = map.find(key);
  if (it == map.end()) return false;
  value = it->second;
  return true;
}

// The label as the menu shows it: the first '&' is a mnemonic mark, not a character.
CString WithoutFirstAmpersand(const CString& label) {
  CString s = label;
  int amp = s.Find('&');
  if (amp >= 0) s.Delete(amp, 1);
  return s;
}

int TextWidth(HDC dc, const CString& text) {
  SIZE sz{0, 0};
  if (!text.IsEmpty()) ::GetTextExtentPoint32(dc, text, text.GetLength(), &sz);
  return sz.cx;
}

// Looks the command up on the main tool bar; only a button of that very id with an image counts.
bool ToolBarImageOf(UINT command, XPMenuImage& image) {
  HWND bar = g_pMainToolBar ? AfxHwndOf(g_pMainToolBar) : nullptr;
  if (!bar || !::IsWindow(bar)) return false;
  TBBUTTONINFO info{};
  info.cbSize = sizeof(info);
  info.dwMask = TBIF_IMAGE | TBIF_COMMAND;
  if ((int)::SendMessage(bar, TB_GETBUTTONINFO, command, (LPARAM)&info) == -1) return false;
  if ((UINT)info.idCommand != command || info.iImage == -1) return false;
  image.imageList = (HIMAGELIST)::SendMessage(bar, TB_GETIMAGELIST, 0, 0);
  image.index = info.iImage;
  return true;
}

// Darkens the four columns right of an open menu-bar item: the outermost keeps 93 % of the
// brightness, the innermost 78 %, and the top corner fades in.
void ShadeOpenItemStrip(HDC dc, const RECT& r) {
  int height = r.bottom - r.top - 4;
  for (int c = 0; c < 4; ++c) {
    int x = r.right - 1 - c;
    int stop = c == 0 ? height - c - 2 : height - c - 1;
    for (int j = std::max(2 - c, 0); j < stop; ++j) {
      // k counts the steps of darkness, 5 percent each. The innermost column, c = 3, runs through
      // k = 0, 1, 2 and then stays at 3, so its rows keep 93, 88, 83 and 78 percent; the outermost
      // starts at j = 2 and stays at 0.
      int k = j == 0 ? 0 : j == 1 ? (c >= 2 ? 1 : 0) : j == 2 ? (c >= 2 ? 2 : c) : c;
      int y = r.top + 4 + j;
      if (y >= r.bottom) break;
      COLORREF px = ::GetPixel(dc, x, y);
      int f = 93 - 5 * k;
      ::SetPixel(dc, x, y, RGB(GetRValue(px) * f / 100, GetGValue(px) * f / 100, GetBValue(px) * f / 100));
    }
  }
}

struct RenderState {
  bool selected, menuBar, hot, inactive, noAccel;
};

// Draws the item and tells whether it is a menu-bar item whose popup is open.
bool RenderItem(HDC dc, const XPMenuItem& item, const RECT& rc, const RenderState& st, RECT& openRect) {
  // Paints in layers, each over the last: background, then a separator line or the text, then
  // check box and icon or mark. Bar items return after their text, so boxes and icons appear in
  // popups alone. openRect is written just when the result is true.
  bool open = false;
  // a. background
  if (st.menuBar && st.selected) {
    {
      CXPPenSelector pen(dc, ::GetSysColor(COLOR_3DDKSHADOW));
      CXPBrushSelector brush(dc, AdjustSysColor(COLOR_BTNFACE, 20, 0));
      openRect = {rc.left, rc.top, rc.right - 4, rc.bottom};
      ::Rectangle(dc, rc.left, rc.top, rc.right - 4, rc.bottom);
    }
    // The strip has to be filled before it is shaded: ShadeOpenItemStrip reads the pixels back and
    // darkens them, and would otherwise work on whatever the bitmap held.
    RECT strip{rc.right - 4, rc.top, rc.right, rc.bottom};
    ::FillRect(dc, &strip, ::GetSysColorBrush(COLOR_BTNFACE));
    ShadeOpenItemStrip(dc, rc);
    open = true;
  } else if ((!st.menuBar && st.selected) || (st.hot && !st.inactive)) {
    CXPPenSelector pen(dc, ::GetSysColor(COLOR_HIGHLIGHT));
    CXPBrushSelector brush(dc, item.IsDisabled() ? AdjustSysColor(COLOR_BTNFACE, 73, 0)
                                                 : AdjustSysColor(COLOR_HIGHLIGHT, 70, -57));
    if (st.menuBar) {
      ::Rectangle(dc, rc.left, rc.top, rc.right - 4, rc.bottom);
      RECT strip{rc.right - 4, rc.top, rc.right, rc.bottom};
      ::FillRect(dc, &strip, ::GetSysColorBrush(COLOR_BTNFACE));
    } else {
      ::Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
    }
  } else if (st.menuBar) {
    ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
  } else {
    RECT band{rc.left, rc.top, kIconBand, rc.bottom};
    RECT rest{kIconBand, rc.top, rc.right, rc.bottom};
    HBRUSH b1 = ::CreateSolidBrush(AdjustSysColor(COLOR_BTNFACE, 20, 0));
    HBRUSH b2 = ::CreateSolidBrush(AdjustSysColor(COLOR_BTNFACE, 75, 0));
    ::FillRect(dc, &band, b1);
    ::FillRect(dc, &rest, b2);
    ::DeleteObject(b1);
    ::DeleteObject(b2);
  }

  // b. separator
  if (item.IsSeparator()) {
    int middle = (rc.top + rc.bottom) / 2;
    CXPPenSelector pen(dc, AdjustSysColor(COLOR_BTNFACE, -18, 0));
    ::MoveToEx(dc, rc.left + kTextLeft, middle, nullptr);
    ::LineTo(dc, rc.right - 1, middle);
    return open;
  }

  // c. text
  CString label = item.Label();
  // An item without a saved label stops here and shows its background alone, even if it is checked
  // or has a picture.
  if (label.IsEmpty()) return open;
  COLORREF textColor = st.inactive ? ::GetSysColor(COLOR_BTNSHADOW)
                       : item.IsDisabled() ? AdjustSysColor(COLOR_BTNFACE, -18, 0)
                                           : ::GetSysColor(COLOR_MENUTEXT);
  ::SetTextColor(dc, textColor);
  ::SetBkMode(dc, TRANSPARENT);
  UINT hide = 0;
  if (st.noAccel) {
    BOOL cues = TRUE;
    ::SystemParametersInfo(SPI_GETKEYBOARDCUES, 0, &cues, 0);
    if (!cues) hide = DT_HIDEPREFIX;
  }
  if (st.menuBar) {
    RECT r{rc.left, rc.top, rc.right - 4, rc.bottom};
    ::DrawText(dc, label, label.GetLength(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | hide);
    return open;
  }
  {
    // Label and shortcut are both drawn in this font, and UpdateMenuItems measures both with the
    // same selector; a change to one needs the other.
    CXPBoldFontSelector bold(dc, item.IsDefault());
    RECT r{rc.left + kTextLeft, rc.top, rc.right, rc.bottom};
    ::DrawText(dc, label, label.GetLength(), &r, DT_VCENTER | DT_SINGLELINE | hide);
    CString shortcut = item.Shortcut();
    if (!shortcut.IsEmpty()) {
      RECT s{rc.left, rc.top, rc.right - 12, rc.bottom};
      ::DrawText(dc, shortcut, shortcut.GetLength(), &s, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
  }

  // d. check box
  COLORREF boxColor = 0;
  if (item.IsChecked()) {
    boxColor = item.IsDisabled() ? AdjustSysColor(COLOR_BTNFACE, 73, 0)
               : st.selected     ? AdjustSysColor(COLOR_HIGHLIGHT, 50, -50)
                                 : AdjustSysColor(COLOR_HIGHLIGHT, 70, -57);
    CXPPenSelector pen(dc, ::GetSysColor(COLOR_HIGHLIGHT));
    CXPBrushSelector brush(dc, boxColor);
    ::Rectangle(dc, rc.left + 1, rc.top + 1, rc.left + 20, rc.bottom - 1);
  }

  // e. icon
  bool hasImage = item.ImageList() && item.ImageIndex() != -1;
  if (hasImage) {
    bool raised = st.selected && !item.IsDisabled();
    if (item.IsDisabled() || (st.selected && !item.IsChecked())) {
      HICON icon = ImageList_GetIcon(item.ImageList(), item.ImageIndex(), ILD_NORMAL);
      // A selected, enabled, unchecked item looks raised: a one-colour shadow at offset 4 under
      // the icon at offset 2. A disabled item gets the silhouette alone at 3, and an enabled
      // checked one the plain icon at 3.
      int d = raised ? 4 : 3;
      HBRUSH brush = ::CreateSolidBrush(raised ? AdjustSysColor(COLOR_HIGHLIGHT, 50, -66)
                                               : AdjustSysColor(COLOR_BTNFACE, -27, 0));
      XPDrawIconState(dc, icon, rc.left + d, rc.top + d, 16, 16, DSS_MONO, brush);
      ::DeleteObject(brush);
      if (icon) ::DestroyIcon(icon);
    }
    if (!item.IsDisabled()) {
      int off = (st.selected && !item.IsChecked()) ? 2 : 3;
      ImageList_Draw(item.ImageList(), item.ImageIndex(), dc, rc.left + off, rc.top + off, ILD_TRANSPARENT);
    }
  } else if (item.IsChecked()) {
    // f. check mark
    int cx = (rc.left + 5 + rc.left + 20) / 2, cy = (rc.top + rc.bottom) / 2;
    if (item.IsRadioCheck()) {
      COLORREF c = item.IsDisabled() ? AdjustSysColor(COLOR_BTNFACE, -27, 0) : ::GetSysColor(COLOR_MENUTEXT);
      CXPPenSelector pen(dc, c);
      CXPBrushSelector brush(dc, c);
      ::Ellipse(dc, cx - 4, cy - 3, cx + 3, cy + 4);
      ::SetPixel(dc, cx + 1, cy + 2, boxColor);
    } else {
      HBITMAP check = ::LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_CHECK));
      // The mark's bitmap is monochrome and takes its ground from the DC's background colour, so
      // that is set to the box's colour and put back afterwards.
      COLORREF oldBk = ::SetBkColor(dc, boxColor);
      XPDrawBitmapState(dc, check, rc.left + 5, rc.top + 3, 15, rc.bottom - rc.top, 0);
      ::SetBkColor(dc, oldBk);
      if (check) ::DeleteObject(check);
    }
  }
  return open;
}

}  // namespace

// ---- XPMenuItem

XPMenuItem::XPMenuItem(HMENU menu, UINT item, bool byPosition) {
  memset(&m_info, 0, sizeof(m_info));
  m_info.cbSize = sizeof(m_info);
  m_info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_TYPE | MIIM_DATA;
  if (!::GetMenuItemInfo(menu, item, byPosition, &m_info)) {
    // Separators carry no command: drawn by id 0, they are found by none.
    if (!byPosition && item == 0) m_info.fType = MFT_SEPARATOR;
    return;
  }
  if (IsSeparator()) return;
  SideTables& t = Tables();
  XPMenuImage image;
  // The comma operator runs both searches but hands on the result of the second: the text goes
  // straight into m_text, and found tells whether a picture was there. An item without a picture
  // still gets its text.
  bool found = m_info.hSubMenu ? (Find(t.textBySubmenu, m_info.hSubMenu, m_text), Find(t.imageBySubmenu, m_info.hSubMenu, image))
                               : (Find(t.textByCommand, m_info.wID, m_text), Find(t.imageByCommand, m_info.wID, image));
  if (found) {
    m_imageList = image.imageList;
    m_imageIndex = image.index;
  }
}

CString XPMenuItem::Label() const {
  // With "&Open\tCtrl+O" the label is "&Open" and Shortcut returns "Ctrl+O".
  int tab = m_text.Find('\t');
  return tab < 0 ? m_text : m_text.Left(tab);
}

CString XPMenuItem::Shortcut() const {
  int tab = m_text.Find('\t');
  return tab < 0 ? CString() : m_text.Mid(tab + 1);
}

// ---- CXPMenuLook

void CXPMenuLook::SetXPLook(HWND window, bool on) {
  if (!window) return;
  if (on)
    ::SetProp(window, kPropMenuXP, (HANDLE)1);
  else
    ::RemoveProp(window, kPropMenuXP);
}

bool CXPMenuLook::IsXPLook(HWND window) { return window && ::GetProp(window, kPropMenuXP) != nullptr; }

// Works in two passes for popups: the first saves the texts and turns items owner-drawn, the
// second measures them all, since each item carries the width of the widest. A menu bar needs the
// first alone, as its items have their own widths.
void CXPMenuLook::UpdateMenuItems(HWND, HMENU menu, bool enabled, bool menuBarMode) {
  if (!enabled || !::IsMenu(menu)) return;
  SideTables& t = Tables();
  // Popup handles are keys, and the system may give a destroyed menu's handle to a new one, so
  // dead entries go first.
  for (auto it = t.textBySubmenu.begin(); it != t.textBySubmenu.end();)
    it = ::IsMenu(it->first) ? std::next(it) : t.textBySubmenu.erase(it);
  for (auto it = t.imageBySubmenu.begin(); it != t.imageBySubmenu.end();)
    it = ::IsMenu(it->first) ? std::next(it) : t.imageBySubmenu.erase(it);

  CWnd* main = AfxGetMainWnd();
  HWND dcWnd = main ? AfxHwndOf(main) : nullptr;
  HDC dc = ::GetDC(dcWnd);
  HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRIC tm{};
  ::GetTextMetrics(dc, &tm);
  // A font 13 pixels high gives max(15, 16) + 4 = 20 for items and 13 / 2 + 2 = 8 for separators.
  // Neither may be zero in the low byte, which marks a menu-bar item.
  int itemHeight = std::max((int)tm.tmHeight + 2, 16) + 4;
  int separatorHeight = tm.tmHeight / 2 + 2;

  int count = ::GetMenuItemCount(menu);
  for (int pos = 0; pos < count; ++pos) {
    char text[256] = {0};
    MENUITEMINFO mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_TYPE;
    mii.dwTypeData = text;
    mii.cch = 255;
    if (!::GetMenuItemInfo(menu, pos, TRUE, &mii)) continue;
    // Items converted by an earlier call are passed over: their text can't be read back, and
    // storing the result would wipe the saved label. Calling again therefore picks up new items.
    if (mii.fType & MFT_OWNERDRAW) continue;
    if (menuBarMode && (mii.fType & MFT_BITMAP)) continue;
    mii.fType |= MFT_OWNERDRAW;
    if (menuBarMode) {
      RECT r{0, 0, 1000, 0};
      ::DrawText(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
      // The low byte stays 0 to mark a bar item. A text 37 pixels wide is stored as 0x250000, from
      // which MeasureItem makes 41, the extra 4 being the strip right of the item.
      mii.dwItemData = (ULONG_PTR)((DWORD)(r.right - r.left) << 16);
      mii.fMask |= MIIM_DATA;
    }
    ::SetMenuItemInfo(menu, pos, TRUE, &mii);
    if (mii.fType & MFT_SEPARATOR) continue;
    if (mii.hSubMenu)
      t.textBySubmenu[mii.hSubMenu] = text;
    else
      t.textByCommand[mii.wID] = text;
    XPMenuImage image;
    if (ToolBarImageOf(mii.wID, image)) {
      if (mii.hSubMenu)
        t.imageBySubmenu[mii.hSubMenu] = image;
      else
        t.imageByCommand[mii.wID] = image;
    }
  }

  if (!menuBarMode) {
    int widestLabel = 0, widestShortcut = 0;
    for (int pos = 0; pos < count; ++pos) {
      XPMenuItem item(menu, pos, true);
      if (item.IsSeparator()) continue;
      CXPBoldFontSelector bold(dc, item.IsDefault());
      CString label = item.Label();
      if (!label.IsEmpty()) widestLabel = std::max(widestLabel, TextWidth(dc, WithoutFirstAmpersand(label)));
      widestShortcut = std::max(widestShortcut, TextWidth(dc, item.Shortcut()));
    }
    for (int pos = 0; pos < count; ++pos) {
      MENUITEMINFO mii{};
      mii.cbSize = sizeof(mii);
      mii.fMask = MIIM_TYPE;
      ::GetMenuItemInfo(menu, pos, TRUE, &mii);
      MENUITEMINFO set{};
      set.cbSize = sizeof(set);
      set.fMask = MIIM_DATA;
      if (mii.fType & MFT_SEPARATOR)
        set.dwItemData = (ULONG_PTR)separatorHeight;
      else
        set.dwItemData = (ULONG_PTR)(((DWORD)widestLabel << 16) | (((DWORD)widestShortcut & 0xFF) << 8) |
                                     ((DWORD)itemHeight & 0xFF));
      ::SetMenuItemInfo(menu, pos, TRUE, &set);
    }
  }
  ::SelectObject(dc, oldFont);
  ::ReleaseDC(dcWnd, dc);
}

void CXPMenuLook::MeasureItem(MEASUREITEMSTRUCT* mis) {
  if (!mis || mis->CtlType != ODT_MENU) return;
  DWORD data = (DWORD)mis->itemData;
  // Undoes the packing: label 90, shortcut 40 and height 20 arrive as 0x5A2814 and give 90 + 40 +
  // 42 = 172 by 20. The 42 are the 30 left of the text and the 12 right of the shortcut.
  mis->itemHeight = data & 0xFF;
  if (mis->itemHeight == 0)
    mis->itemWidth = (data >> 16) + 4;
  else
    mis->itemWidth = (data >> 16) + ((data >> 8) & 0xFF) + 42;
}

bool CXPMenuLook::DrawItem(DRAWITEMSTRUCT* dis, HWND owner) {
  if (!dis || dis->CtlType != ODT_MENU || !::IsMenu((HMENU)dis->hwndItem)) return false;
  HMENU menu = (HMENU)dis->hwndItem;
  RECT openRect{0, 0, 0, 0};
  bool open;
  {
    // The block's end matters: the font selector is destroyed before mem, so the font is out of
    // the memory DC before that DC copies the finished item to the target and is deleted.
    CXPMemDC mem(dis->hDC, dis->rcItem);
    XPMenuItem item(menu, dis->itemID, false);
    CXPFontSelector font(mem.GetSafeHdc(), DEFAULT_GUI_FONT);
    RenderState st{(dis->itemState & ODS_SELECTED) != 0, (dis->itemData & 0xFF) == 0,
                   (dis->itemState & ODS_HOTLIGHT) != 0, (dis->itemState & ODS_INACTIVE) != 0,
                   (dis->itemState & ODS_NOACCEL) != 0};
    open = RenderItem(mem.GetSafeHdc(), item, dis->rcItem, st, openRect);
  }
  if (open && owner) {
    RECT first{0, 0, 0, 0};
    ::GetMenuItemRect(owner, menu, 0, &first);
    POINT a{openRect.left, 0}, b{openRect.right, 0};
    ::ClientToScreen(owner, &a);
    ::ClientToScreen(owner, &b);
    // A base dialog's menu bar sits one pixel further right.
    CWnd* ownerWnd = CWnd::FromHandlePermanent(owner);
    int shift = ownerWnd && ownerWnd->IsKindOf(RUNTIME_CLASS(CTevBaseDialog)) ? 1 : 0;
    g_openItemRect.SetRect(a.x + shift, first.top, b.x + shift, first.bottom);
  }
  // A byte that wraps from 255 to 0, so compare it for change, not for order.
  ++g_drawCounter;
  return true;
}

bool CXPMenuLook::IsOwnerDrawMenu(HMENU menu) {
  MENUITEMINFO mii{};
  mii.cbSize = sizeof(mii);
  mii.fMask = MIIM_TYPE;
  // Judged by the first item alone; an empty menu fails the query and gives false.
  return ::GetMenuItemInfo(menu, 0, TRUE, &mii) && (mii.fType & MFT_OWNERDRAW);
}

LRESULT CXPMenuLook::OnMenuChar(HMENU menu, UINT character, UINT flags) {
  if (!(flags == 0 || ((flags & MF_POPUP) && !(flags & MF_SYSMENU)))) return 0;
  // The system cannot match mnemonics in owner-drawn items, so it is done here from the saved
  // labels. Both sides are upper-cased: 'o' finds "&Open". The first matching position wins, and 0
  // tells the system that nothing matched.
  int wanted = toupper((unsigned char)character);
  int count = ::GetMenuItemCount(menu);
  for (int pos = 0; pos < count; ++pos) {
    XPMenuItem item(menu, pos, true);
    CString label = item.Label();
    const char* s = label;
    // The mnemonic is the character after the last '&' that is not itself escaped by '&'.
    for (int i = label.GetLength() - 2; i >= 0; --i) {
      if (s[i] != '&' || (i > 0 && s[i - 1] == '&')) continue;
      if (toupper((unsigned char)s[i + 1]) == wanted) return MAKELRESULT(pos, MNC_EXECUTE);
      break;
    }
  }
  return 0;
}

void CXPMenuLook::Install() {}
void CXPMenuLook::Uninstall() {}

void CXPMenuLook::ApplyToWindowMenu(CWnd* window) {
  if (!window || !IsXPLook(window)) return;
  HMENU bar = ::GetMenu(AfxHwndOf(window));
  if (bar) UpdateMenuItems(window, bar, true, true);
}

// Returned by reference, so a caller can also reset it; DrawItem writes it when a bar item opens
// and does not clear it afterwards.
CRect& CXPMenuLook::OpenItemRect() { return g_openItemRect; }
BYTE CXPMenuLook::DrawCounter() { return g_drawCounter; }

bool CXPMenuLook::LookupText(UINT command, HMENU subMenu, CString& text) {
  // A non-null submenu takes precedence and the command is then ignored; on a miss text stays as
  // it was.
  SideTables& t = Tables();
  return subMenu ? Find(t.textBySubmenu, subMenu, text) : Find(t.textByCommand, command, text);
}
