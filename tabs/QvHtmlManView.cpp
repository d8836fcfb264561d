/*
 * Runs web pages as tabs under an optional address bar. Addresses come from the bar, the
 * favourites menu, a page record, the page file or a click message, and reach the active
 * CQvIEView, which EnsureBrowserPage makes when there is none. Beside the address the view keeps a
 * relation string, whose "%s" FormatRelation replaces with a code. LayoutPages places bar and page
 * together and has to run after either changes. Menu choices come back as return values and are
 * carried out by RunBrowserMenuChoice, or go on to the enclosing split unit or the frame.
 */
#include "tabs/QvHtmlManView.h"

#include "app/MainFrm.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "pageframe/QvChildFrame.h"
#include "resources/Resource.h"
#include "tabs/CoolTab.h"
#include "tabs/Favorites.h"
#include "tabs/QvIEView.h"
#include "tabs/QvSplitViewBase.h"

namespace {

constexpr char kPlaceholderCaption[] = "请稍候……";
constexpr int kAddressBarHeight = 30;
// Lives only inside the context menu: OnContextMenuView handles it before other choices are passed
// on to the unit or the frame, where the number could mean something else.
constexpr UINT kRelationCommand = 100;
// Field sizes of a page record, in order: the address at byte 0, the relation's name at 256 and
// the relation at 384, so a record must have 640 readable bytes.
constexpr int kAddressBytes = 256, kRelationNameBytes = 128, kRelationBytes = 256;

// A field filled to its last byte has no terminating null, so the length is bounded by the field
// size.
CString FieldText(const BYTE* field, int size) {
  const char* text = reinterpret_cast<const char*>(field);
  return CString(text, (int)strnlen(text, size));
}

// The program's own start page, when the settings folder has one.
CString HomeAddress() {
  const CString file = GetSpecialPath(SF_SETTING) + "default.htm";
  if (GetFileAttributes(file) == INVALID_FILE_ATTRIBUTES) return "about:blank";
  return "file:\\" + file;
}

}  // namespace

UINT HtmlClickUrlMessage() { return g_nMsgHtmlClickUrl; }

// ---- address bar

BEGIN_MESSAGE_MAP(CHtmlAddressBar, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_RBUTTONUP()
  ON_BN_CLICKED(ID_ADDRESS_GO, OnGo)
END_MESSAGE_MAP()

BOOL CHtmlAddressBar::CreateBar(CWnd* parent, UINT id) {
  // The width of 10 is only a start; the view's LayoutPages stretches the bar across the page
  // area.
  return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 10, kAddressBarHeight), parent,
                      id);
}

int CHtmlAddressBar::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  CFont* font = CFont::FromHandle((HFONT)GetStockObject(DEFAULT_GUI_FONT));
  m_label.Create("地址：", WS_CHILD | WS_VISIBLE | SS_LEFT | WS_GROUP, CRect(6, 8, 44, 24), this, (UINT)-1);
  m_go.Create("转到", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(50, 4, 100, 26), this, ID_ADDRESS_GO);
  // The height given to a drop-down combo box includes its opened list, hence 120 here and in
  // OnSize although the bar is 30 high.
  m_combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_AUTOHSCROLL, CRect(0, 0, 10, 120), this, ID_ADDRESS_COMBO);
  for (CWnd* control : {(CWnd*)&m_label, (CWnd*)&m_go, (CWnd*)&m_combo})
    if (control->m_hWnd) control->SetFont(font);
  return 0;
}

void CHtmlAddressBar::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // Without both child windows there is nothing to line up.
  if (!m_go.m_hWnd || !m_combo.m_hWnd) return;
  CRect go;
  m_go.GetWindowRect(&go);
  ScreenToClient(&go);
  // The combo box fills the space right of the button. With the button ending at 100 and cx = 500,
  // it starts at 110 and is 389 wide, which leaves one pixel at the right edge; a narrow bar still
  // gets a width of 10.
  m_combo.MoveWindow(go.right + 10, go.top, std::max(10, cx - 1 - (go.right + 10)), 120, TRUE);
}

void CHtmlAddressBar::OnRButtonUp(UINT, CPoint point) {
  ClientToScreen(&point);
  if (auto* view = DYNAMIC_DOWNCAST(CQvHtmlManView, GetParent())) view->OnContextMenuView(this, point);
}

void CHtmlAddressBar::GoToTyped() {
  CString text;
  if (m_combo.m_hWnd) m_combo.GetWindowText(text);
  text.Trim();
  if (text.IsEmpty()) return;
  if (auto* view = DYNAMIC_DOWNCAST(CQvHtmlManView, GetParent())) view->GoToAddress(text);
}

BOOL CHtmlAddressBar::PreTranslateMessage(MSG* msg) {
  // The typed key goes to the edit inside the combo box, so its children are tested as well as the
  // combo itself. With text present, Enter is used up here; with blank text it is left to go its
  // normal way.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_combo.m_hWnd &&
      (msg->hwnd == m_combo.m_hWnd || ::IsChild(m_combo.m_hWnd, msg->hwnd))) {
    CString text;
    m_combo.GetWindowText(text);
    if (text.Trim().IsEmpty()) return FALSE;
    GoToTyped();
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

// ---- the view

IMPLEMENT_DYNCREATE(CQvHtmlManView, CQvTabManagerView)

BEGIN_MESSAGE_MAP(CQvHtmlManView, CQvTabManagerView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_MESSAGE(WM_TABVIEW_LAST_PAGE_CLOSED, OpenPlaceholderPage)
  ON_REGISTERED_MESSAGE(g_nMsgHtmlClickUrl, OnClickUrl)
  ON_REGISTERED_MESSAGE(g_nMsgRButtonUpActiveTab, OnTabRButtonUp)
  ON_COMMAND_RANGE(ID_BROWSER_BACK, ID_BROWSER_REFRESH, OnBrowserCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_BROWSER_BACK, ID_BROWSER_REFRESH, OnUpdateBrowserCommand)
  ON_COMMAND(ID_BROWSER_FAVOURITES_MENU, OnFavouritesMenu)
  ON_COMMAND(ID_BROWSER_ADD_FAVOURITE, OnAddFavourite)
  ON_COMMAND(ID_BROWSER_FAVOURITES_DIALOG, OnFavouritesDialog)
  ON_COMMAND(ID_BROWSER_CONTEXT_MENU, OnContextCommand)
END_MESSAGE_MAP()

CQvHtmlManView::CQvHtmlManView() { m_nStyle &= ~TABVIEW_STRIP_SHOWN; }

CQvHtmlManView::~CQvHtmlManView() = default;

int CQvHtmlManView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CQvTabManagerView::OnCreate(lpcs) == -1) return -1;
  m_bar.CreateBar(this, 30878);
  return 0;
}

// A scroll view needs its mapping mode and sizes set before it draws; a size of zero leaves it
// without scroll bars, as the pages do their own scrolling.
void CQvHtmlManView::OnInitialUpdate() { SetScrollSizes(MM_TEXT, CSize(0, 0)); }

CQvIEView* CQvHtmlManView::GetBrowserPage() const { return DYNAMIC_DOWNCAST(CQvIEView, GetActivePage()); }

// Returns the active browser page, or makes one with a placeholder caption. Null means that the
// page could not be made, so callers have to test the result.
CQvIEView* CQvHtmlManView::EnsureBrowserPage() {
  if (CQvIEView* page = GetBrowserPage()) return page;
  auto* page = DYNAMIC_DOWNCAST(CQvIEView, CreatePage(RUNTIME_CLASS(CQvIEView)));
  if (!page) return nullptr;
  AddPageTab(kPlaceholderCaption, page, -1, 1, TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM, nullptr);
  return page;
}

void CQvHtmlManView::OpenUrl(LPCSTR address, DWORD flags, LPCSTR targetFrame, LPCSTR headers, const void* postData,
                             DWORD postLength) {
  CQvIEView* page = EnsureBrowserPage();
  if (!page) return;
  CString target = address ? address : "";
  // An empty address stands for the page already loaded. If there is one, the comparison below
  // finds it equal and nothing is loaded again; if there is none, the home address opens.
  if (target.IsEmpty()) target = page->GetLocationURL();
  if (target.IsEmpty()) {
    page->NavigateTo(HomeAddress());
    return;
  }
  if (target.CompareNoCase(page->GetLocationURL()) == 0) return;
  // The page is given the address before the navigation starts, an order kept before each
  // Navigate2 call here.
  page->SetOwnAddress(target);
  page->Navigate2(target, flags, targetFrame, headers, postData, postLength);
  SetAddressText(target);
}

void CQvHtmlManView::OpenUrl(LPCSTR address) {
  // Only this overload records the address that GetAddress reports; the longer one, GoToAddress
  // and clicks inside a page leave it as it was.
  m_strGivenAddress = address ? address : "";
  OpenUrl(address, 0, nullptr, nullptr, nullptr, 0);
}

// The relation wins only when it has a "%s" to fill, and it is returned with the "%s" still in it.
CString CQvHtmlManView::GetAddress() { return m_strRelation.Find("%s") >= 0 ? m_strRelation : m_strGivenAddress; }

CHtmlView* CQvHtmlManView::GetHtmlView() { return GetBrowserPage(); }

void CQvHtmlManView::GoToAddress(LPCSTR address) {
  if (CQvIEView* page = EnsureBrowserPage()) page->NavigateTo(address);
}

void CQvHtmlManView::LoadPageRecord(const BYTE* record) {
  if (!record) return;
  // Both relation fields are replaced even when the record's address is empty; in that case the
  // page shown stays as it is.
  m_strRelationName = FieldText(record + kAddressBytes, kRelationNameBytes);
  m_strRelation = FieldText(record + kAddressBytes + kRelationNameBytes, kRelationBytes);
  const CString address = FieldText(record, kAddressBytes);
  if (!address.IsEmpty()) OpenUrl(address);
}

void CQvHtmlManView::SetRelation(LPCSTR name, LPCSTR relation) {
  m_strRelationName = name ? name : "";
  m_strRelation = relation ? relation : "";
}

// Only the first "%s" takes the code; other "%" sequences of the address (URL escapes) stay as
// they are, so the address is never used as a format.
CString CQvHtmlManView::FormatRelation(LPCSTR code) const {
  // For "q=%s&x=%20" and the code "600000", at is 2 and the result is "q=600000&x=%20". A null
  // code just takes the "%s" out, and a relation without "%s" gives an empty string.
  const int at = m_strRelation.Find("%s");
  if (at < 0) return CString();
  return m_strRelation.Left(at) + (code ? code : "") + m_strRelation.Mid(at + 2);
}

void CQvHtmlManView::ShowAddressBar(BOOL show) {
  m_bShowAddressBar = show ? 1 : 0;
  // Hiding destroys the bar's window here, whereas SetAddressBar keeps the window and can show it
  // again.
  if (!show && m_bar.m_hWnd) m_bar.DestroyWindow();
  if (m_hWnd) LayoutPages();
}

void CQvHtmlManView::SetAddressBar(BOOL show) {
  m_bShowAddressBar = show ? 1 : 0;
  if (m_bar.m_hWnd) m_bar.ShowWindow(show ? SW_SHOWNA : SW_HIDE);
  if (m_hWnd) LayoutPages();
}

// Loaded addresses show in the address bar; the relation string stays what the user set.
void CQvHtmlManView::SetAddressText(LPCSTR address) {
  if (!m_bar.m_hWnd || !address || !*address) return;
  if (CComboBox* combo = m_bar.GetCombo(); combo->m_hWnd) combo->SetWindowText(address);
}

void CQvHtmlManView::SetTabText(CWnd* page, LPCSTR title) { SetPageCaption(BrowserTabCaption(title ? title : ""), page); }

// ---- placeholder pages and clicked addresses

LRESULT CQvHtmlManView::OpenPlaceholderPage(WPARAM wParam, LPARAM) {
  // The selection is read before the new page is made, since adding a tab may move it. If tabs
  // exist but none is selected, the first one counts as selected.
  CTevCoolTab* strip = GetTabStrip();
  int selected = strip ? strip->GetCurSel() : -1;
  if (selected == -1 && strip && strip->GetItemCount() > 0) selected = 0;
  auto* page = DYNAMIC_DOWNCAST(CQvIEView, CreatePage(RUNTIME_CLASS(CQvIEView)));
  if (!page) return 0;
  const int activate = wParam || m_nActivateNew ? 1 : 0;
  AddPageTab(kPlaceholderCaption, page, activate, 1, TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM, nullptr);
  // A page opened in the background must not take over the view, so the earlier page and its tab
  // are both put back. An empty strip has no earlier tab, and then this step is skipped.
  if (!activate && selected != -1) {
    ActivatePageAt(selected);
    if (strip) strip->SetCurSel(selected, FALSE);
  }
  // The sender gets the new page as the message result, and 0 when none was made.
  return (LRESULT)page;
}

// A page address followed by "&ZEZOZUZIZOD&name" asked the program to fetch the page as a text
// file named by the page and open that file. The name and the text come from the web: here the
// address is shown in the page as any other web page, and nothing is written to the disk.
LRESULT CQvHtmlManView::OnClickUrl(WPARAM wParam, LPARAM lParam) {
  // The message's own number as wParam is a request to close the page; lParam is not read then.
  if (wParam == g_nMsgHtmlClickUrl) {
    CloseActivePage();
    return 0;
  }
  if (!lParam) return 1;
  const CString address = reinterpret_cast<LPCSTR>(lParam);
  CString upper = address;
  upper.MakeUpper();
  // The search runs on an upper-case copy, so the marker matches in any case, while the address
  // itself keeps its spelling. Upper-casing keeps the length, so the position fits both strings.
  const int at = upper.Find(kKeywordAddress);
  if (at < 2) return 1;
  if (address.Find('&') < 0) return 0;
  // Cuts the marker together with the "&" before it: when the marker starts at 3 in "ab&...", the
  // page is "ab". The test for at least 2 above makes sure that one character or more remains.
  const CString page = address.Left(at - 1);
  // The address comes from page content, so it must pass the content check, and "file:" addresses
  // are refused besides.
  if (!IsAddressAllowedFromContent(page) || page.Left(5).CompareNoCase("file:") == 0) return 0;
  CQvIEView* browser = GetBrowserPage();
  if (!browser) return 0;
  browser->SetOwnAddress(page);
  browser->Navigate2(page);
  return 1;
}

int CQvHtmlManView::CloseActivePage() {
  const int activated = CQvTabManagerView::CloseActivePage();
  // When the base class reports 0 and a browser page is still active, that page is blanked, so the
  // closed content does not stay on view.
  if (!activated)
    if (CQvIEView* page = GetBrowserPage()) {
      page->SetOwnAddress("about:blank");
      page->Navigate2("about:blank");
    }
  return activated;
}

// ---- commands

void CQvHtmlManView::OnBrowserCommand(UINT id) {
  CQvIEView* page = GetBrowserPage();
  if (!page) return;
  switch (id) {
    case ID_BROWSER_BACK: page->GoBack(); break;
    case ID_BROWSER_FORWARD: page->GoForward(); break;
    case ID_BROWSER_STOP: page->Stop(); break;
    case ID_BROWSER_REFRESH: page->Refresh(); break;
    default: break;
  }
}

void CQvHtmlManView::OnUpdateBrowserCommand(UINT, CCmdUI* ui) {
  CQvIEView* page = GetBrowserPage();
  if (!page) return;
  // Only back and forward depend on the page's history; stop and refresh keep the state the
  // framework gives them.
  if (ui->m_nID == ID_BROWSER_BACK) ui->Enable(page->CanGoBack());
  if (ui->m_nID == ID_BROWSER_FORWARD) ui->Enable(page->CanGoForward());
}

void CQvHtmlManView::OnFavouritesMenu() {
  CMenu menu;
  menu.CreatePopupMenu();
  CStringArray addresses;
  BuildFavoritesMenu(GetFavoritesFolder(), 0, &menu, &addresses);
  // The grey entry only keeps the menu from being empty. Its id lies far above the entry limit, so
  // it could not pass the range test below either.
  if (menu.GetMenuItemCount() == 0) menu.AppendMenu(MF_STRING | MF_GRAYED, (UINT_PTR)0xFFFF, "(收藏夹为空)");
  CPoint at;
  GetCursorPos(&at);
  const UINT chosen = TrackFrameworkPopupMenu(this, &menu, at.x, at.y, 0xE81);
  // Ids start at 1, so id 3 takes addresses[2]; 0 means that the menu was dismissed.
  if (chosen >= 1 && (INT_PTR)chosen <= addresses.GetSize()) GoToAddress(addresses[chosen - 1]);
}

BrowserPageHooks& GetBrowserPageHooks() {
  // One set of hooks is shared by all views. Code outside this view fills it in; while a hook is
  // unset, its command does nothing and its menu entry is grey.
  static BrowserPageHooks hooks;
  return hooks;
}

void CQvHtmlManView::OnFavouritesDialog() {
  if (GetBrowserPageHooks().openFavouritesDialog) GetBrowserPageHooks().openFavouritesDialog(this, GetFavoritesFolder());
}

void CQvHtmlManView::EditRelation() {
  if (!GetBrowserPageHooks().editRelation) return;
  // The hook edits copies, so a cancelled dialog leaves the relation untouched.
  CString name = m_strRelationName, relation = m_strRelation;
  if (GetBrowserPageHooks().editRelation(this, name, relation)) SetRelation(name, relation);
}

BOOL CQvHtmlManView::AddFavorite() {
  CQvIEView* page = GetBrowserPage();
  if (!page) return FALSE;
  const CString address = page->GetLocationURL();
  // A blank page has no address worth keeping, so nothing is written for it.
  if (address.IsEmpty() || address.CompareNoCase("about:blank") == 0) return FALSE;
  // A page without a title is filed under its address; WriteFavoriteFile drops the characters that
  // a file name cannot hold.
  return WriteFavoriteFile(GetFavoritesFolder(), page->GetTitle().IsEmpty() ? address : page->GetTitle(), address);
}

void CQvHtmlManView::OnContextCommand() {
  CPoint at;
  GetCursorPos(&at);
  OnContextMenuView(this, at);
}

// ---- menus

void CQvHtmlManView::BuildBrowserMenu(CMenu& menu, CMenu& sizes) {
  CQvIEView* page = GetBrowserPage();
  // Without a page the value stays -1, which matches no entry, so no size is checked.
  int zoom = -1;
  if (page) page->ExecWB(OLECMDID_ZOOM, -1, &zoom);
  sizes.CreatePopupMenu();
  static const char* const kSizes[] = {"最大(&G)", "较大(&L)", "中(&M)", "较小(&S)", "最小(&A)"};
  // Zoom runs from 0 (smallest) to 4 (largest) and is worked out from the id's last digit: an id
  // ending in 5 gives 0, one ending in 1 gives 4. The five ids must therefore stay consecutive and
  // keep their last digits; RunBrowserMenuChoice uses the same sum.
  for (UINT id = BROWSER_MENU_SMALLEST; id >= BROWSER_MENU_LARGEST; --id)
    sizes.AppendMenu(MF_STRING | (5 - (int)(id % 10) == zoom ? MF_CHECKED : 0), id, kSizes[id - BROWSER_MENU_LARGEST]);
  menu.CreatePopupMenu();
  const UINT back = page && page->CanGoBack() ? 0 : MF_DISABLED | MF_GRAYED;
  const UINT forward = page && page->CanGoForward() ? 0 : MF_DISABLED | MF_GRAYED;
  menu.AppendMenu(MF_STRING | back, BROWSER_MENU_BACK, "后退(&B)");
  menu.AppendMenu(MF_STRING | forward, BROWSER_MENU_FORWARD, "前进(&F)");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, BROWSER_MENU_STOP, "停止(&P)");
  menu.AppendMenu(MF_STRING, BROWSER_MENU_REFRESH, "刷新(&R)");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, BROWSER_MENU_COPY, "复制(&C)");
  menu.AppendMenu(MF_STRING, BROWSER_MENU_FAVOURITES, "收藏夹(&V)...");
  menu.AppendMenu(MF_STRING, BROWSER_MENU_ADD_FAVOURITE, "添加到收藏夹(&D)");
  menu.AppendMenu(MF_STRING | (GetBrowserPageHooks().openFavouritesDialog ? 0 : MF_GRAYED), BROWSER_MENU_FAVOURITES_DIALOG,
                  "收藏夹和历史(&H)...");
  menu.AppendMenu(MF_STRING | (page ? 0 : MF_GRAYED), BROWSER_MENU_PRINT, "打印");
  // The layer's browser control does not save its pages.
  menu.AppendMenu(MF_STRING | MF_GRAYED, BROWSER_MENU_SAVE_AS, "另存为(&A)...");
  menu.AppendMenu(MF_SEPARATOR);
  // From here both menu and sizes hold this handle, so ReleaseSizeMenu has to be called before the
  // two objects end.
  menu.AppendMenu(MF_POPUP, (UINT_PTR)sizes.m_hMenu, "字体大小(&X)");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | (m_nActivateNew ? MF_CHECKED : 0), BROWSER_MENU_ACTIVATE_NEW, "总是激活最后一个窗口(&W)");
  if (TestStyle(TABVIEW_STRIP_SHOWN)) {
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, BROWSER_MENU_CLOSE, "关闭(&C)");
  }
}

// Takes the size popup out of the menu without destroying it, leaving sizes its only owner;
// otherwise both objects would destroy the same handle. The popup is found by its handle, so
// entries may be added before it.
void CQvHtmlManView::ReleaseSizeMenu(CMenu& menu, CMenu& sizes) {
  for (int i = 0; i < (int)menu.GetMenuItemCount(); ++i)
    if (CMenu* sub = menu.GetSubMenu(i); sub && sub->m_hMenu == sizes.m_hMenu) {
      menu.RemoveMenu(i, MF_BYPOSITION);
      return;
    }
}

// Carries out one choice of the browser menu. The result is 1 for the activation switch and the
// text sizes, and 0 for everything else, including a dismissed menu.
int CQvHtmlManView::RunBrowserMenuChoice(UINT choice) {
  if (choice == BROWSER_MENU_ACTIVATE_NEW) {
    m_nActivateNew = m_nActivateNew ? 0 : 1;
    // The switch is saved at once in the user's profile, not when the view closes.
    WriteProfileInt("TevViewTab", "ActiveNewWnd", m_nActivateNew, GetProfileIniPath());
    return 1;
  }
  CQvIEView* page = GetBrowserPage();
  if (choice >= BROWSER_MENU_LARGEST && choice <= BROWSER_MENU_SMALLEST) {
    if (page) page->ExecWB(OLECMDID_ZOOM, 5 - (int)(choice % 10), nullptr);
    return 1;
  }
  if (choice == BROWSER_MENU_FAVOURITES) {
    OnFavouritesMenu();
    return 0;
  }
  if (choice == BROWSER_MENU_ADD_FAVOURITE) {
    AddFavorite();
    return 0;
  }
  if (choice == BROWSER_MENU_FAVOURITES_DIALOG) {
    OnFavouritesDialog();
    return 0;
  }
  if (choice == BROWSER_MENU_CLOSE) {
    CloseActivePage();
    return 0;
  }
  // The choices above work without a browser page or test for one themselves; those below need
  // one.
  if (!page) return 0;
  switch (choice) {
    case BROWSER_MENU_BACK: page->GoBack(); break;
    case BROWSER_MENU_FORWARD: page->GoForward(); break;
    case BROWSER_MENU_STOP: page->Stop(); break;
    case BROWSER_MENU_REFRESH: page->Refresh(); break;
    case BROWSER_MENU_COPY: page->ExecWB(OLECMDID_COPY, -1, nullptr); break;
    case BROWSER_MENU_PRINT: page->Print(); break;
    default: break;
  }
  return 0;
}

int CQvHtmlManView::ShowStripMenu() { return 0; }

LRESULT CQvHtmlManView::OnTabRButtonUp(WPARAM wParam, LPARAM lParam) {
  // The base class goes first; a nonzero result means it has dealt with the click, and no second
  // menu opens.
  if (CQvTabManagerView::OnTabRButtonUp(wParam, lParam)) return 0;
  if (!GetBrowserPage()) return 0;
  CMenu menu, sizes;
  BuildBrowserMenu(menu, sizes);
  CPoint at;
  GetCursorPos(&at);
  const UINT chosen = (UINT)menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, this);
  ReleaseSizeMenu(menu, sizes);
  return RunBrowserMenuChoice(chosen);
}

void CQvHtmlManView::OnContextMenuView(CWnd*, CPoint point) {
  // A context menu opened from the keyboard reports (-1, -1), so the cursor's place is used
  // instead.
  if (point.x == -1 && point.y == -1) GetCursorPos(&point);
  auto* frame = DYNAMIC_DOWNCAST(CQvChildFrame, GetActiveChildFrame());
  const BOOL list = frame && frame->ViewsFormList();
  // Without a child frame, on a tab-split page or in a frame whose views form a list, the tab
  // view's menu is shown with the favourites and relation entries added.
  if (!frame || frame->GetPageStyle() == PAGE_STYLE_TABSPLIT || list) {
    CMenu resource;
    if (!resource.LoadMenu(IDR_TAB_VIEW_MENU)) return;
    CMenu* menu = resource.GetSubMenu(0);
    if (!menu) return;
    BOOL inserted = FALSE;
    if (list) {
      // The entries that close the split or move the tabs are dropped for a list. Position 1 is
      // deleted last and counts what is left after the two deletions by id.
      menu->DeleteMenu(ID_SPLIT_CLOSE, MF_BYCOMMAND);
      menu->DeleteMenu(ID_TABS_ON_TOP, MF_BYCOMMAND);
      menu->DeleteMenu(1, MF_BYPOSITION);
    } else if (CMenu* content = BuildContentPopupMenu()) {
      menu->InsertMenu(2, MF_BYPOSITION | MF_POPUP, (UINT_PTR)content->m_hMenu, "插入内容");
      inserted = TRUE;
    }
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, BROWSER_MENU_FAVOURITES, "收藏夹(&V)...");
    menu->AppendMenu(MF_STRING | (GetBrowserPage() ? 0 : MF_GRAYED), BROWSER_MENU_ADD_FAVOURITE, "添加到收藏夹(&D)");
    menu->AppendMenu(MF_STRING | (GetBrowserPageHooks().editRelation ? 0 : MF_GRAYED), kRelationCommand, "设置关联字串...");
    const UINT chosen = (UINT)menu->TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, point.x, point.y, this);
    // The content popup is taken out before resource ends, because destroying a menu also destroys
    // the popups still in it. Later entries were appended, so it is still at position 2.
    if (inserted) menu->RemoveMenu(2, MF_BYPOSITION);
    if (chosen == BROWSER_MENU_FAVOURITES || chosen == BROWSER_MENU_ADD_FAVOURITE) {
      RunBrowserMenuChoice(chosen);
      return;
    }
    if (chosen == kRelationCommand) {
      EditRelation();
      return;
    }
    if (chosen == 0 || !frame) return;
    if (CQvSplitViewBase* unit = FindEnclosingUnit()) {
      // The unit becomes the active view first, so that the command acts on the unit around this
      // page. Split commands then go straight to it; ID_TABS_ON_TOP and all remaining ids go to
      // the frame, as does everything when no unit is found.
      frame->SetActiveView(unit, TRUE);
      if (chosen >= ID_SPLIT_CLOSE && chosen <= ID_SPLIT_COMMAND_LAST && chosen != ID_TABS_ON_TOP) {
        unit->OnSplitCommand(chosen, 0, 0);
        return;
      }
    }
    frame->SendMessage(WM_COMMAND, chosen, 0);
    return;
  }
  // On the other page styles this style bit decides between the full browser menu and a menu cut
  // down to its first entry.
  if (TestStyle(0x20000)) {
    CMenu menu, sizes;
    BuildBrowserMenu(menu, sizes);
    const UINT chosen = (UINT)menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, point.x, point.y, this);
    ReleaseSizeMenu(menu, sizes);
    RunBrowserMenuChoice(chosen);
    return;
  }
  CMenu resource;
  if (!resource.LoadMenu(IDR_TAB_VIEW_MENU)) return;
  CMenu* menu = resource.GetSubMenu(0);
  if (!menu) return;
  while (menu->GetMenuItemCount() > 1) menu->DeleteMenu(1, MF_BYPOSITION);
  const UINT chosen = (UINT)menu->TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, point.x, point.y, this);
  // Does the same as the Escape key in PreTranslateMessage.
  if (chosen == ID_BACK) OnEscape(1);
}

BOOL CQvHtmlManView::PreTranslateMessage(MSG* msg) {
  // Escape is taken before the message is dispatched, so it leaves the view even while the web
  // page has the focus.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    OnEscape(1);
    return TRUE;
  }
  return CQvTabManagerView::PreTranslateMessage(msg);
}

// ---- layout and drawing

void CQvHtmlManView::OnSize(UINT type, int cx, int cy) {
  CQvTabManagerView::OnSize(type, cx, cy);
  LayoutPages();
}

void CQvHtmlManView::LayoutPages() {
  if (!m_hWnd) return;
  CRect page;
  GetPageRect(&page);
  int top = page.top;
  // The bar takes space only when it has a window and is switched on. For a page area from 20 to
  // 320 the bar sits at 20, and the page starts at 50 with a height of 270.
  if (m_bar.m_hWnd && m_bShowAddressBar) {
    m_bar.MoveWindow(0, page.top, page.right, kAddressBarHeight, TRUE);
    top += kAddressBarHeight;
  }
  CWnd* active = GetActivePage();
  if (active && active->m_hWnd) {
    // Only the active page is placed and shown; a height below zero, in a very small window, is
    // raised to 0.
    active->SetWindowPos(nullptr, 0, top, page.Width(), std::max<int>(0, page.bottom - top),
                         SWP_NOZORDER | SWP_SHOWWINDOW);
  }
}

void CQvHtmlManView::OnDraw(CDC* dc) {
  // A browser page covers the view, so the background is painted only when there is none; it is
  // black if no colour setting is found.
  if (GetBrowserPage()) return;
  CRect client;
  GetClientRect(&client);
  ColorSetting* back = PainterColor(4);
  dc->SetBkMode(TRANSPARENT);
  dc->FillSolidRect(&client, back ? back->color : RGB(0, 0, 0));
}

CString CQvHtmlManView::GetTitleText() {
  CQvIEView* page = GetBrowserPage();
  return page ? page->GetTitle() : CString();
}

// ---- page file

void CQvHtmlManView::SerializeFigures(CArchive& ar) {
  CQvTabManagerView::SerializeFigures(ar);
  if (ar.IsStoring()) {
    CQvIEView* page = GetBrowserPage();
    // Stores the address loaded now, which may differ from the one the view was given, then the
    // relation's name and text. Reading has to follow the same order.
    ar << (page ? page->GetLocationURL() : CString()) << m_strRelationName << m_strRelation;
    return;
  }
  CString address;
  ar >> address;
  // OpenUrl also makes the stored address the given one; an empty one opens the home address in a
  // page that has nothing loaded.
  OpenUrl(address);
  ar >> m_strRelationName >> m_strRelation;
}

CQvSplitViewBase* CQvHtmlManView::FindEnclosingUnit() const {
  // Climbs the parent windows to the nearest split unit. A splitter met first ends the search with
  // null, so a unit beyond it is not taken for this view's own.
  for (CWnd* window = GetParent(); window && ::IsWindow(window->m_hWnd); window = window->GetParent()) {
    if (auto* unit = DYNAMIC_DOWNCAST(CQvSplitViewBase, window)) return unit;
    if (window->IsKindOf(RUNTIME_CLASS(CSplitterWnd))) return nullptr;
  }
  return nullptr;
}
