// Profiles fill themselves from the program's menus, tool bar controls and tool bar resources.
#include <vector>

#include "docking/CommandManager.h"
#include "docking/PaintManager.h"
#include "docking/UiCommandIcon.h"

namespace {

// Splits a menu item's text at its last tab: the menu text and the accelerator text.
void SplitMenuText(CString text, CUiCommandItem& item) {
  text.Remove('\n');
  text.Remove('\r');
  // Trimming comes before the search, so a tab at the very end is not taken for a separator. In
  // "&Open...\tCtrl+O" the tab is at index 8: Left(8) gives "&Open..." and Mid(9) gives "Ctrl+O".
  text.Trim();
  int tab = text.ReverseFind('\t');
  if (tab < 0) {
    item.m_sMenuText = text;
    return;
  }
  item.m_sAccelText = text.Mid(tab + 1);
  item.m_sAccelText.Trim();
  item.m_sMenuText = text.Left(tab);
  item.m_sMenuText.Trim();
}

// One tool bar resource and its bitmap, read while registering.
class CUiToolBarResource {
public:
  CUiToolBarResource(COLORREF clrTransparent) : m_clrTransparent(clrTransparent) {}
  ~CUiToolBarResource() {
    if (m_hBitmap) ::DeleteObject(m_hBitmap);
  }
  // A copy would hold the same bitmap handle, and two destructors would delete it.
  CUiToolBarResource(const CUiToolBarResource&) = delete;
  CUiToolBarResource& operator=(const CUiToolBarResource&) = delete;

  bool IsEmpty() const { return m_allIds.empty(); }
  int GetImageCount() const { return (int)m_imageIds.size(); }
  UINT GetImageId(int i) const { return i >= 0 && i < GetImageCount() ? m_imageIds[i] : 0; }

  // m_allIds keeps the zero ids of separators and m_imageIds drops them, so an index into
  // m_imageIds is also the picture's index in the bitmap strip.
  std::vector<UINT> m_allIds, m_imageIds;
  COLORREF m_clrTransparent;
  HBITMAP m_hBitmap = nullptr;
  int m_nImageWidth = 0, m_nImageHeight = 0;
  WORD m_nVersion = 0;

};

}  // namespace

bool CUiCommandProfile::RegisterMenuResource(UINT nResourceID, bool bReplace, bool bLoadTexts) {
  HMENU menu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(nResourceID & 0xFFFF));
  if (!menu) return false;
  bool ok = RegisterMenu(menu, bReplace, true, bLoadTexts);
  ::DestroyMenu(menu);
  return ok;
}

// False means that hMenu is no menu; an item that cannot be read or stored is passed over and the
// walk goes on.
bool CUiCommandProfile::RegisterMenu(HMENU hMenu, bool bReplace, bool bRecursive, bool bLoadTexts) {
  if (!hMenu || !::IsMenu(hMenu)) return false;
  int count = ::GetMenuItemCount(hMenu);
  for (int i = 0; i < count; ++i) {
    // Both are set up afresh for each item, because GetMenuItemInfo overwrites cch with the length
    // it found.
    char text[1024] = {};
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_TYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
    mii.dwTypeData = text;
    mii.cch = sizeof text - 1;
    if (!::GetMenuItemInfo(hMenu, i, TRUE, &mii)) continue;
    if (mii.fType & MFT_SEPARATOR) continue;
    if (mii.hSubMenu) {
      if (bRecursive) RegisterMenu(mii.hSubMenu, bReplace, true, true);
      continue;
    }
    // The id is tested as a signed number, so 0 and values from 0x80000000 up, such as -1, are
    // skipped.
    if ((int)mii.wID <= 0) continue;
    CUiCommandItem item(mii.wID);
    SplitMenuText(text, item);
    if (bLoadTexts) item.LoadTextsFromResource();
    SetupCommand(item, bReplace);
  }
  return true;
}

bool CUiCommandProfile::RegisterToolBar(CToolBarCtrl* pToolBar, bool bReplace, bool bLoadTexts) {
  if (!pToolBar || !::IsWindow(AfxHwndOf(pToolBar))) return false;
  CImageList* images = pToolBar->GetImageList();
  if (!images || !AfxHandleOf(images)) return false;
  int count = pToolBar->GetButtonCount();
  for (int i = 0; i < count; ++i) {
    TBBUTTON button{};
    if (!pToolBar->GetButton(i, &button) || button.idCommand == 0) continue;
    char text[1024] = {};
    // This message finds the button by command id, not by position, so GetButton has to come
    // first.
    pToolBar->SendMessage(TB_GETBUTTONTEXT, button.idCommand, (LPARAM)text);
    CUiCommandItem item(button.idCommand);
    item.m_sToolbarText = text;
    if (bLoadTexts) item.LoadTextsFromResource();
    // A button with a negative image index still registers its command, but gives it no icon.
    if (!SetupCommand(item, bReplace) || button.iBitmap < 0) continue;
    // The icon index goes to the item found in the profile, as the local one ends with this pass.
    // An icon already set there is kept.
    CUiCommandItem* stored = FindCommand(button.idCommand);
    if (!stored || stored->m_nIconIndex >= 0) continue;
    HICON icon = images->ExtractIcon(button.iBitmap);
    if (icon) stored->m_nIconIndex = AddIcon(new CUiCommandIcon(icon, false));
  }
  return true;
}

bool CUiCommandProfile::RegisterToolBarResource(LPCSTR lpszResourceName, UINT** ppIds, int* pnCount, bool bReplace,
                                                bool bLoadTexts, COLORREF clrTransparent) {
  HINSTANCE inst = AfxGetResourceHandle();
  if (!lpszResourceName || !inst) return false;
  HRSRC toolbar = ::FindResource(inst, lpszResourceName, RT_TOOLBAR);
  HRSRC bitmap = ::FindResource(inst, lpszResourceName, RT_BITMAP);
  if (!toolbar || !bitmap) return false;
  CUiToolBarResource res(clrTransparent);
  HBITMAP bmp = ::LoadBitmap(inst, lpszResourceName);
  if (!bmp) return false;
  // From here on the destructor of res frees the bitmap on every return.
  res.m_hBitmap = bmp;
  {
    HGLOBAL h = ::LoadResource(inst, toolbar);
    const WORD* words = h ? (const WORD*)::LockResource(h) : nullptr;
    DWORD bytes = ::SizeofResource(inst, toolbar);
    // The data are four words (version, width, height, count) and then one word per id. The test
    // for 8 bytes comes first because the count is read from bytes 6 and 7; 5 ids need 8 + 10 = 18
    // bytes.
    if (!words || bytes < 8 || bytes < 8u + 2u * words[3]) return false;
    res.m_nVersion = words[0];
    res.m_nImageWidth = words[1];
    res.m_nImageHeight = words[2];
    for (WORD i = 0; i < words[3]; ++i) {
      res.m_allIds.push_back(words[4 + i]);
      // A separator has no picture in the strip. With ids 100, 0, 101 and a width of 16, command
      // 101 is image 1, at x from 16 to 32.
      if (words[4 + i]) res.m_imageIds.push_back(words[4 + i]);
    }
  }
  if (res.IsEmpty()) return false;
  for (int i = 0; i < res.GetImageCount(); ++i) {
    CUiCommandIcon* icon = new CUiCommandIcon;
    icon->AssignBitmapPart(res.m_hBitmap, clrTransparent,
                           CRect(i * res.m_nImageWidth, 0, (i + 1) * res.m_nImageWidth, res.m_nImageHeight));
    // An empty picture skips the whole command, not just its icon.
    UINT id = icon->IsEmpty() ? 0 : res.GetImageId(i);
    if (id == 0) {
      delete icon;
      continue;
    }
    CUiCommandItem item(id);
    if (bLoadTexts) item.LoadTextsFromResource();
    CUiCommandItem* stored = SetupCommand(item, bReplace) ? FindCommand(id) : nullptr;
    // The icon is either handed to AddIcon or deleted here, so each pass disposes of the one it
    // made.
    if (stored && stored->m_nIconIndex < 0) stored->m_nIconIndex = AddIcon(icon);
    else delete icon;
  }
  if (pnCount) *pnCount = res.GetImageCount();
  // The caller owns this array and frees it with delete[]. Its extra last element is not set, so
  // the length must be taken from pnCount.
  if (ppIds) {
    *ppIds = new UINT[res.m_imageIds.size() + 1];
    for (size_t i = 0; i < res.m_imageIds.size(); ++i) (*ppIds)[i] = res.m_imageIds[i];
  }
  return true;
}
