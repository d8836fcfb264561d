/*
 * Keeps the one function-group bar of the process and turns menus, block names and a plug-in
 * window into its folders. ShowFunctionGroupBar is the way in: it gets or makes the bar, runs
 * FillFolders while folder 2 cannot be found, then shows or hides it. OnCreate must have built the
 * folder bar and the trees before folders are added. Tree items carry a command id as their data,
 * or -1 for a plain group, and CFunctionTreeCtrl sends that id to the active page frame on a
 * double click.
 */
#include "app/FunctionGroupBar.h"

#include "app/BarServices.h"
#include "app/CompanionDlls.h"
#include "app/MainFrm.h"
#include "chartbase/PublicData.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/ProgramPaths.h"
#include "uikit/QvCoolOutBarCtrl.h"
#include "win32/Dialogs.h"

BEGIN_MESSAGE_MAP(CFunctionTreeCtrl, CTreeCtrl)
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CFunctionGroupBar, CDlgToolBarBase)
  ON_WM_MOUSEMOVE()
  ON_WM_CTLCOLOR()
  ON_WM_GETMINMAXINFO()
  ON_MESSAGE(WM_USER + 1, OnDockQuery)
END_MESSAGE_MAP()

namespace {

constexpr UINT IDD_FUNCTION_GROUP = 30848;
constexpr UINT IDB_CLOSE_BOX = 31000;
constexpr UINT IDR_FUNCTION_MENU = 26026;
constexpr DWORD kTreeStyle = 0x50800023;
const char kBarTitle[] = "功能导航";

CFunctionGroupBar* g_bar = nullptr;

// Skips a tree that is null or has no window yet. Missing colour items fall back to white and the
// system button text colour; a missing font leaves the tree's font unchanged.
void ColourTree(CTreeCtrl* tree) {
  if (tree == nullptr || !::IsWindow(AfxHwndOf(tree))) return;
  CPublicData* pd = GetPublicData();
  ColorSetting* back = pd->GetColorItem(69);
  ColorSetting* text = pd->GetColorItem(70);
  tree->SetBkColor(back ? back->color : RGB(255, 255, 255));
  tree->SetTextColor(text ? text->color : ::GetSysColor(COLOR_BTNTEXT));
  if (CFontItem* font = pd->GetFontItem(2009); font && font->font) tree->SetFont(font->font);
}

HTREEITEM InsertTreeItem(CTreeCtrl* tree, LPCSTR text, int image, int selected, DWORD_PTR data, HTREEITEM parent) {
  HTREEITEM item = tree->InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, text, image, selected,
                                    0, 0, (LPARAM)data, parent ? parent : TVI_ROOT, TVI_LAST);
  return item;
}

const platform::DialogTemplate kTemplates[] = {
    {IDD_FUNCTION_GROUP, WS_CHILD | DS_SETFONT, 0, 0, 120, 200, "", nullptr, 0, "宋体", 9},
};

}  // namespace

FunctionGroupMenus& GetFunctionGroupMenus() {
  static FunctionGroupMenus menus;
  return menus;
}

void CFunctionTreeCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
  // The tree's own handling runs first, so a group still opens or closes on a double click even
  // when no command follows.
  Default();
  CWnd* frame = BarActiveChildFrame();
  if (frame == nullptr) return;
  UINT hit = 0;
  HTREEITEM item = HitTest(point, &hit);
  if (item == nullptr || !(hit & TVHT_ONITEMLABEL)) return;
  const DWORD_PTR data = GetItemData(item);
  if (data == 0 || data == (DWORD_PTR)-1) return;
  const UINT id = GetDlgCtrlID();
  if (id == CFunctionGroupBar::kFunctionTreeId) {
    if (data != 1) frame->SendMessage(WM_COMMAND, (WPARAM)data, 0);
  } else if (id == CFunctionGroupBar::kStockTreeId) {
    frame->SendMessage(WM_COMMAND, (WPARAM)data, 0);
    // The command goes out before the refill, which deletes the item's children and reads the
    // names again, so the branch follows later changes.
    if ((data == 241 || data == 242) && refillBranch) refillBranch(this, (int)data, item);
  }
}

// Walks the menu by position and calls itself for each popup, so the tree gets the menu's nesting.
// The tree keeps its own texts and ids, so the menu may be destroyed afterwards.
void CopyMenuToTree(CMenu* menu, CTreeCtrl* tree, HTREEITEM parent) {
  if (menu == nullptr || tree == nullptr) return;
  const int count = menu->GetMenuItemCount();
  for (int i = 0; i < count; ++i) {
    const UINT id = menu->GetMenuItemID(i);
    if (id == 0) continue;  // a separator
    CString text;
    menu->GetMenuString(i, text, MF_BYPOSITION);
    if (text.GetLength() > 1024) text = text.Left(1024);
    if (CMenu* sub = menu->GetSubMenu(i)) {
      const int image = parent == TVI_ROOT || parent == nullptr ? 29 : 30;
      HTREEITEM folder = InsertTreeItem(tree, text, image, image, (DWORD_PTR)-1, parent);
      CopyMenuToTree(sub, tree, folder);
    } else {
      InsertTreeItem(tree, text, 42, 65, id, parent);
    }
  }
}

CFunctionGroupBar::CFunctionGroupBar() {
  m_sizeDefault = CSize(180, 200);
  m_savedWidth = 180;
  m_savedHeight = 200;
}

// Whatever OnCreate did not get to make is still null, and deleting null does nothing, so a bar
// that failed half way can be deleted too.
CFunctionGroupBar::~CFunctionGroupBar() {
  delete m_functionTree;
  delete m_stockTree;
  delete m_thirdTree;
  delete m_folderBar;
  delete m_toolTip;
  if (g_bar == this) g_bar = nullptr;
}

LPCSTR CFunctionGroupBar::FolderTitle(int folderId) {
  switch (folderId) {
    case 1: return "功能";
    case 2: return "公式";
    case 3: return "股票";
    default: return "";
  }
}

// Returning -1 makes the window creation fail; objects made so far stay in the members for the
// destructor. The trees start empty and without size as children of the folder bar.
int CFunctionGroupBar::OnCreate(LPCREATESTRUCT cs) {
  if (CDlgToolBarBase::OnCreate(cs) == -1) return -1;
  m_toolTip = new CToolTipCtrl;
  if (m_toolTip->Create(this)) {
    CRect client;
    GetClientRect(client);
    m_toolTip->AddTool(this, kBarTitle, client, 1);
    m_toolTip->Activate(TRUE);
  }
  m_folderBar = new CQvCoolOutBarCtrl;
  if (!m_folderBar->Create(WS_CHILD, CRect(0, 0, 0, 0), this, kFolderBarId, 508)) return -1;
  m_folderBar->SetImageList(GetPublicData()->GetImageList(), 1);
  m_folderBar->SetImageList(GetPublicData()->GetImageList(), 2);
  m_folderBar->ModifyFlag(0, 1);
  const UINT ids[3] = {kThirdTreeId, kFunctionTreeId, kStockTreeId};
  CFunctionTreeCtrl** trees[3] = {&m_thirdTree, &m_functionTree, &m_stockTree};
  for (int i = 0; i < 3; ++i) {
    *trees[i] = new CFunctionTreeCtrl;
    (*trees[i])->Create(kTreeStyle, CRect(0, 0, 0, 0), m_folderBar, ids[i]);
    (*trees[i])->refillBranch = &CFunctionGroupBar::FillSectorBranch;
    if (CImageList* images = GetPublicData()->GetImageList()) (*trees[i])->SetImageList(images, TVSIL_NORMAL);
    ColourTree(*trees[i]);
  }
  SetBorders(0, 0, 0, 0);
  return 0;
}

void CFunctionGroupBar::OnSize(UINT type, int cx, int cy) {
  CDlgToolBarBase::OnSize(type, cx, cy);
  LayoutChild();
}

// Leaves the top 19 pixels for the title strip: a client of 180 by 200 gives a folder bar of 180
// by 181 at y 19. Below 19 pixels the height becomes 0 instead of negative. The first check is
// needed because OnSize can arrive before OnCreate has made the folder bar.
void CFunctionGroupBar::LayoutChild() {
  if (m_folderBar == nullptr || !::IsWindow(AfxHwndOf(m_folderBar))) return;
  CRect client;
  GetClientRect(client);
  m_folderBar->MoveWindow(0, 19, client.Width(), std::max(0, client.Height() - 19));
  InvalidateRect(CRect(0, 0, client.right, 19), FALSE);
  if (!m_folderBar->IsWindowVisible()) m_folderBar->ShowWindow(SW_SHOW);
}

CRect CFunctionGroupBar::GetCloseBox() const {
  CRect client;
  GetClientRect(client);
  return CRect(client.right - 21, 0, client.right - 7, 21);
}

void CFunctionGroupBar::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(client);
  dc.FillSolidRect(CRect(client.left, client.top, client.right, client.top + 128), ::GetSysColor(COLOR_SCROLLBAR));
  CBitmap closeBox;
  // Attach fails on a null handle, so a missing bitmap leads to the drawn X instead. A loaded
  // bitmap is deleted with closeBox.
  if (closeBox.Attach(::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(IDB_CLOSE_BOX)))) {
    BITMAP info{};
    closeBox.GetBitmap(&info);
    DrawTransparentBitmap(&dc, &closeBox, client.right - info.bmWidth, 1, RGB(0xD6, 0xD3, 0xCE));
  } else {
    CRect box(client.right - 15, 2, client.right, 19);
    const COLORREF old = dc.SetTextColor(RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText("X", box, DT_SINGLELINE);
    dc.SetTextColor(old);
  }
  dc.SelectStockObject(DEFAULT_GUI_FONT);
  dc.SetBkMode(TRANSPARENT);
  ColorSetting* dotItem = GetPublicData()->GetColorItem(91);
  const COLORREF dot = dotItem ? dotItem->color : ::GetSysColor(COLOR_BTNSHADOW);
  // Dots on every second pixel in four rows, ending short of the close box: at width 180, x runs
  // from 4 to 154.
  for (int x = 4; x - 4 < client.Width() - 8 - 20; x += 2)
    for (int y = 4; y <= 7; ++y) dc.SetPixel(x, y, dot);
}

void CFunctionGroupBar::OnLButtonDown(UINT flags, CPoint point) {
  if (GetCloseBox().PtInRect(point)) {
    ShowFunctionGroupBar(0, IsWindowVisible() ? 0 : 5, 0);
    return;
  }
  CDlgToolBarBase::OnLButtonDown(flags, point);
}

void CFunctionGroupBar::OnMouseMove(UINT flags, CPoint point) {
  if (m_toolTip && ::IsWindow(AfxHwndOf(m_toolTip)))
    m_toolTip->UpdateTipText(GetCloseBox().PtInRect(point) ? "关闭" : kBarTitle, this, 1);
  CDlgToolBarBase::OnMouseMove(flags, point);
}

BOOL CFunctionGroupBar::PreTranslateMessage(MSG* msg) {
  if (m_toolTip && ::IsWindow(AfxHwndOf(m_toolTip))) m_toolTip->RelayEvent(msg);
  return CDlgToolBarBase::PreTranslateMessage(msg);
}

LRESULT CFunctionGroupBar::OnDockQuery(WPARAM wParam, LPARAM) { return wParam == 2 || wParam == 3; }

void CFunctionGroupBar::OnGetMinMaxInfo(MINMAXINFO* info) {
  info->ptMinTrackSize.x = 120;
  info->ptMinTrackSize.y = 120;
}

// Stores the folder id as the folder's data, which FindFunctionGroupWindow searches. A null tree
// gives a folder without a child; -1 comes back while there is no folder bar.
int CFunctionGroupBar::AddFolder(CTreeCtrl* tree, int folderId) {
  if (m_folderBar == nullptr) return -1;
  if (tree) {
    ColourTree(tree);
    return m_folderBar->AddFolderBar(FolderTitle(folderId), tree, (DWORD)folderId);
  }
  return m_folderBar->AddFolder(FolderTitle(folderId), (DWORD)folderId);
}

int CFunctionGroupBar::ApplyDisplaySettings() {
  ColourTree(m_functionTree);
  ColourTree(m_stockTree);
  ColourTree(m_thirdTree);
  // The formula window is not a member, so it is looked up. When that folder has no window the
  // lookup gives the folder bar itself, which must not get the tree font.
  if (CWnd* formula = FindFunctionGroupWindow(2); formula && formula != m_folderBar) {
    if (CFontItem* font = GetPublicData()->GetFontItem(2009); font && font->font) formula->SetFont(font->font);
    formula->Invalidate();
  }
  return 0;
}

// Appends without clearing, so a second call would double the items. If the menu resource does not
// load, only the entry for 28912 is added.
void CFunctionGroupBar::AddTradingItems() {
  CMenu menu;
  if (menu.LoadMenu(IDR_FUNCTION_MENU)) CopyMenuToTree(&menu, m_functionTree, TVI_ROOT);
  InsertTreeItem(m_functionTree, "交易委托", 42, 65, 28912, TVI_ROOT);
}

// Starts from an empty tree, so it can run again. The first two groups carry -1 and send nothing;
// the third carries 241, so a double click on it sends 241 and refills it.
void CFunctionGroupBar::FillStockFolder() {
  CTreeCtrl* tree = m_stockTree;
  if (tree == nullptr) return;
  tree->DeleteAllItems();
  FunctionGroupMenus& menus = GetFunctionGroupMenus();
  HTREEITEM categories = InsertTreeItem(tree, "系统分类", 29, 29, (DWORD_PTR)-1, TVI_ROOT);
  if (menus.buildMarketCategoryMenu) {
    CMenu menu;
    menu.CreatePopupMenu();
    for (WORD type : {0x1100, 0x1200, 0x4000, 0x1140}) menus.buildMarketCategoryMenu(&menu, type);
    CopyMenuToTree(&menu, tree, categories);
  }
  HTREEITEM sectors = InsertTreeItem(tree, "系统板块", 29, 29, (DWORD_PTR)-1, TVI_ROOT);
  if (menus.buildBlockMenu) {
    CMenu menu;
    menu.CreatePopupMenu();
    CPtrArray created;
    menus.buildBlockMenu(&menu, 26265, &created);
    // The copy must come before the loop below, which destroys the listed popups and deletes their
    // CMenu objects.
    CopyMenuToTree(&menu, tree, sectors);
    for (INT_PTR i = 0; i < created.GetSize(); ++i) {
      CMenu* m = (CMenu*)created[i];
      m->DestroyMenu();
      delete m;
    }
  }
  HTREEITEM own = InsertTreeItem(tree, "自定义板块", 29, 29, 241, TVI_ROOT);
  FillSectorBranch(tree, 241, own);
}

void CFunctionGroupBar::FillSectorBranch(CTreeCtrl* tree, int kind, HTREEITEM parent) {
  if (tree == nullptr || parent == nullptr) return;
  while (HTREEITEM child = tree->GetChildItem(parent)) tree->DeleteItem(child);
  if (kind == 242) {
    const CString file = GetSpecialPath(SF_BLOCK) + "UsrDefblock.def";
    CStringArray sections;
    if (!ReadIniNames(nullptr, sections, file, nullptr)) return;
    // The ids run on across sections: with 3 keys in the first and 2 in the second, they are 26265
    // to 26267, then 26268 and 26269. A section without keys gets no group and uses no id, so the
    // order in the file decides a sector's id.
    UINT id = 26265;
    for (INT_PTR s = 0; s < sections.GetSize(); ++s) {
      CStringArray keys;
      ReadIniNames(sections[s], keys, file, nullptr);
      if (keys.GetSize() == 0) continue;
      HTREEITEM section = InsertTreeItem(tree, sections[s], 42, 42, (DWORD_PTR)-1, parent);
      for (INT_PTR k = 0; k < keys.GetSize(); ++k) InsertTreeItem(tree, keys[k], 42, 65, id++, section);
    }
    return;
  }
  CStringArray names;
  GetPublicData()->GetBlockNames(241, &names, nullptr, nullptr);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) InsertTreeItem(tree, names[i], 42, 65, 26237 + (UINT)i, parent);
}

// The result tells whether the text was there before: TRUE for a match, ignoring case, and FALSE
// after adding it.
BOOL CFunctionGroupBar::AddUniqueString(CStringArray& array, LPCSTR text) {
  for (INT_PTR i = 0; i < array.GetSize(); ++i)
    if (array[i].CompareNoCase(text) == 0) return TRUE;
  array.Add(text);
  return FALSE;
}

void CFunctionGroupBar::FillFolders() {
  AddFolder(m_functionTree, 1);
  AddTradingItems();
  struct {
    int flags;
    HWND owner;
  } request{1024, AfxHwndOf(m_folderBar)};
  // Without the plug-in or a live window from it, folder 2 is still added, only empty. Otherwise
  // FindFunctionGroupWindow(2) would stay null and ShowFunctionGroupBar would fill the folders
  // again on its next call.
  HWND formula = g_pRuziZevDll ? g_pRuziZevDll->OpenExpress(0, &request) : nullptr;
  if (formula && ::IsWindow(formula))
    m_folderBar->AddFolderBar(FolderTitle(2), CWnd::FromHandle(formula), 2);
  else
    AddFolder(nullptr, 2);
  AddFolder(m_stockTree, 3);
  FillStockFolder();
  m_folderBar->SetSelFolder(0);
  LayoutChild();
}

// Makes a bar only once the main frame is the application's main window; before that the answer is
// null and a later call can try again.
CFunctionGroupBar* GetFunctionGroupBar(BOOL create) {
  if (g_bar || !create) return g_bar;
  CMainFrame* main = GetMainFrame();
  if (main == nullptr || main != AfxGetMainWnd()) return nullptr;
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_FUNCTION_GROUP)) == nullptr)
    platform::RegisterDialogTemplates(kTemplates);
  auto* bar = new CFunctionGroupBar;
  if (!bar->Create(main, IDD_FUNCTION_GROUP, 0x1408, 4112)) {
    delete bar;
    return nullptr;
  }
  g_bar = bar;
  return bar;
}

CWnd* FindFunctionGroupWindow(int folderId) {
  CFunctionGroupBar* bar = GetFunctionGroupBar(FALSE);
  CQvCoolOutBarCtrl* folders = bar ? bar->GetFolderBar() : nullptr;
  if (folders == nullptr) return nullptr;
  for (int i = 0; i < folders->GetFolderCount(); ++i)
    if ((int)folders->GetFolderData(i) == folderId) {
      CWnd* child = folders->GetFolderChild(i);
      return child ? child : folders;
    }
  return nullptr;
}

// Only the middle argument counts, and the bar is made even when it is to be hidden. RecalcLayout
// lets the frame share out the space taken or freed.
void ShowFunctionGroupBar(int, int show, int) {
  CFunctionGroupBar* bar = GetFunctionGroupBar(TRUE);
  if (bar == nullptr) return;
  if (FindFunctionGroupWindow(2) == nullptr && AfxGetMainWnd()) bar->FillFolders();
  CFrameWnd* main = DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd());
  if (main)
    main->ShowControlBar(bar, show == 5, FALSE);
  else
    bar->ShowWindow(show == 5 ? SW_SHOW : SW_HIDE);
  if (main) main->RecalcLayout();
}
