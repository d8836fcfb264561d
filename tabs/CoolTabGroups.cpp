// What the strip's group tabs, right items and buttons do: market, sector and ranking menus, the
// tab list, and the classification menu that switches the report between its tab sets.
#include "app/MainFrm.h"
#include "tabs/CoolTab.h"
#include "tabs/ReportTabs.h"
#include "tabs/BlockWizard.h"
#include "tabs/CoolTabButton.h"
#include "foundation/IniAccess.h"
#include "market/PageFrameState.h"
#include "pageframe/QvChildFrame.h"
#include "pages/SuperTitle.h"
#include "platform/win32/Dialogs.h"
#include "tabs/TabManageSet.h"
#include "tabs/SectorMenus.h"
#include "tabs/TableBaseWnd.h"
#include "uikit/TevButton.h"

namespace {

// The section of this name is left out of the tab-set menu.
constexpr char kHiddenSection[] = "股票风格";
// Each key of this section becomes a menu text, and its value the link opened by that entry.
constexpr char kOrderSection[] = "外部委托设置";
constexpr UINT kPagesMenu = 10192;
constexpr UINT kTabSetMenu = 10281;

using namespace platform::menu_flags;

const platform::MenuEntry kPagesMenuEntries[] = {
    {P, 0, "页面"},
    {T, 40502, "新建(&N)"},
    {T, 40504, "保存(&S)"},
    {T, 40505, "另存为(&A)..."},
    {S, 0, nullptr},
    {T, 40506, "打开/删除(&O)..."},
    {S, 0, nullptr},
    {T, 29115, "无"},
    {E, 0, nullptr},
    {E, 0, nullptr},
};

const platform::MenuEntry kTabSetMenuEntries[] = {
    {P, 0, "tab设置"},
    {T, ID_TABSET_DEFINE, "设置"},
    {E, 0, nullptr},
    {E, 0, nullptr},
};

// A menu resource in the executable takes precedence; the built-in tables are registered only when
// it has none under that id. Called before each LoadMenu of these ids.
void RegisterStripMenus() {
  if (!::FindResource(nullptr, MAKEINTRESOURCE(kPagesMenu), RT_MENU)) platform::RegisterMenu(kPagesMenu, kPagesMenuEntries);
  if (!::FindResource(nullptr, MAKEINTRESOURCE(kTabSetMenu), RT_MENU))
    platform::RegisterMenu(kTabSetMenu, kTabSetMenuEntries);
}

}  // namespace

// Acts on a click by the item's image value, which serves as a key here: a menu of child records,
// a sector menu, nothing, or a market menu. Returns 1 when the parent was told and 0 otherwise,
// also when there is no parent.
int CoolTabItem::OnClick(CWnd* parent, CoolTabNotify* notice) {
  CPoint at;
  GetCursorPos(&at);
  CWnd* frame = GetActiveChildFrame();
  // Only the first two cases below use data as a record, and both allow for null.
  auto* record = reinterpret_cast<ReportTabRecord*>(data);
  auto tell = [&]() {
    if (!parent) return 0;
    // Through the strip, which may tell its parent in a form of its own.
    if (notice && notice->sender && parent == notice->sender->GetParent())
      notice->sender->Tell(CoolTabChangeMessage(), (WPARAM)this, notice->code);
    else
      parent->SendMessage(CoolTabChangeMessage(), (WPARAM)this, (LPARAM)notice);
    return 1;
  };
  switch (image) {
    case REPORTTAB_KEY_CHILDREN: {
      if (!record || !record->owner || record->children.GetSize() == 0) return 0;
      CTevMenu menu;
      menu.CreatePopupMenu();
      for (INT_PTR i = 0; i < record->children.GetSize(); ++i) {
        auto* child = static_cast<ReportTabRecord*>(record->children[i]);
        // Ids start at 1 because TrackPopupMenu returns 0 when the menu is dismissed. The name is
        // read up to 32 characters, so a full field needs no terminator.
        menu.AppendMenu(MF_STRING, (UINT)(i + 1), CString(child->name, (int)strnlen(child->name, 32)).Trim());
      }
      const int chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, record->owner);
      if (chosen > 0 && chosen <= record->children.GetSize()) {
        // Copied by value, so ShowItem works on an item of its own rather than on one inside the
        // children list.
        const StockItemInfo item = static_cast<ReportTabRecord*>(record->children[chosen - 1])->item;
        record->owner->ShowItem(&item, 0, TRUE);
      }
      // The choice has already gone to the record's owner, so the parent is not told as well.
      return 0;
    }
    case REPORTTAB_KEY_SECTORS: {
      if (record) {
        CDWordArray markets, excluded;
        markets.Add(record->item.code.wMarketType);
        ShowSectorMenu(0, at.x, at.y, frame, markets, excluded, "");
      }
      return tell();
    }
    case 0x40000000: return 0;
    default:
      ShowGroupMarketMenu(frame, at.x, at.y, image, mask, text);
      return tell();
  }
}

// Receives the WM_COMMAND of the strip's buttons, including those CCoolTabButton sends itself from
// its drop-down part and the list arrows. Ids it doesn't know go on to CWnd.
BOOL CTevCoolTab::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  switch (id) {
    case ID_COOLTAB_LIST:
    case ID_COOLTAB_LIST_HIDDEN:
      OnListButton();
      return TRUE;
    case ID_COOLTAB_NOTIFY:
      Tell(CoolTabChangeMessage(), (WPARAM)m_nCurrent, COOLTAB_NOTIFY_PRESSED);
      return TRUE;
    case ID_COOLTAB_PAGES:
      OnPagesButton();
      return TRUE;
    case ID_COOLTAB_ORDER:
      OnOrderButton();
      return TRUE;
    case ID_COOLTAB_PHONE:
      if (CCoolTabButton* button = GetButton(ID_COOLTAB_PHONE)) button->Execute();
      return TRUE;
    case ID_COOLTAB_SETTINGS:
      OnSettingsButton();
      return TRUE;
    default:
      break;
  }
  // Lets tab-set commands arrive as messages too; OnMenuCommand decides what each id in the range
  // does.
  if (id >= ID_TABSET_FIRST && id <= ID_TABSET_WIZARD) {
    OnMenuCommand(id);
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

// With an active page frame the full page menu is shown and that frame is its owner; without one,
// a short menu offers only the two commands that make sense then, sent to the main window.
void CTevCoolTab::OnPagesButton() {
  RegisterStripMenus();
  // Stays at zero when the button doesn't exist, which puts the menu at the top left corner of the
  // screen.
  CRect button(0, 0, 0, 0);
  if (CCoolTabButton* pages = GetButton(ID_COOLTAB_PAGES)) pages->GetWindowRect(&button);
  if (CQvChildFrame* frame = GetActivePageFrame(); frame && ::IsWindow(frame->m_hWnd)) {
    // The page frame's own page commands, enabled as the frame says; the frame runs the choice.
    CMenu menu;
    if (!menu.LoadMenu(kPagesMenu)) return;
    if (CMenu* popup = menu.GetSubMenu(0)) UpdateMenuItemsUI(popup, frame, TRUE);
    TrackFrameworkPopupMenu(frame, &menu, button.left, button.bottom, 0x801);
    return;
  }
  CMenu menu;
  menu.CreatePopupMenu();
  CMenu items;
  items.CreatePopupMenu();
  items.AppendMenu(MF_STRING, 40502, "新建");
  items.AppendMenu(MF_STRING, 40506, "打开");
  // Detach hands the popup's handle to the outer menu, which destroys it with itself. Without it
  // both CMenu objects would destroy the same handle.
  menu.AppendMenu(MF_POPUP, (UINT_PTR)items.Detach(), "页面");
  const UINT chosen = TrackFrameworkPopupMenu(this, &menu, button.left, button.bottom, 0xE81);
  // Without a page there is nothing to save: 新建 starts a page, 打开 the list of pages.
  CWnd* main = AfxGetMainWnd();
  if ((chosen == 40502 || chosen == 40506) && main) main->SendMessage(WM_COMMAND, chosen, 0);
}

void CTevCoolTab::OnOrderButton() {
  CQvChildFrame* frame = GetActivePageFrame();
  // The chosen link is opened by the page frame, so without one no menu is shown.
  if (!frame || !::IsWindow(frame->m_hWnd)) return;
  CStringArray keys, values;
  ReadProfileSectionKeys(kOrderSection, keys, GetAppProfilePath());
  CMenu menu;
  menu.CreatePopupMenu();
  CMenu items;
  items.CreatePopupMenu();
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    CString value;
    if (!ReadProfileString(kOrderSection, keys[i], value, GetAppProfilePath())) continue;
    values.Add(value);
    // The id is the number of values so far, which keeps ids and values in step when a key is
    // skipped: if the second of three keys can't be read, the third gets id 2 and opens values[1].
    items.AppendMenu(MF_STRING, (UINT)values.GetSize(), keys[i]);
  }
  // Nothing readable means no menu; the popup not yet attached is destroyed by its CMenu.
  if (values.GetSize() == 0) return;
  menu.AppendMenu(MF_POPUP, (UINT_PTR)items.Detach(), "下单");
  CRect button(0, 0, 0, 0);
  if (CCoolTabButton* order = GetButton(ID_COOLTAB_ORDER)) order->GetWindowRect(&button);
  const UINT chosen = TrackFrameworkPopupMenu(this, &menu, button.left, button.bottom, 0xE86);
  if (chosen >= 1 && chosen <= (UINT)values.GetSize()) frame->OpenInfoLink(values[chosen - 1], nullptr, nullptr, TRUE);
}

// Offers all items by name with the current one checked, so items scrolled out of view can be
// reached as well. The menu is aligned by its bottom edge and opens upwards from the button.
void CTevCoolTab::OnListButton() {
  if (GetItemCount() == 0) return;
  CTevMenu menu;
  menu.CreatePopupMenu();
  for (int i = 0; i < GetItemCount(); ++i)
    menu.AppendMenu(MF_STRING | (i == m_nCurrent ? MF_CHECKED : 0), (UINT)(i + 1), GetItemPtr(i)->text);
  CRect button(0, 0, 0, 0);
  if (CCoolTabButton* list = GetButton(ID_COOLTAB_LIST)) list->GetWindowRect(&button);
  const int chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, button.left,
                                         button.top, this);
  if (chosen <= 0 || chosen > GetItemCount()) return;
  m_nCurrent = (short)(chosen - 1);
  // Scrolling is worked out afresh from item 0, so as many items before the chosen one as fit are
  // shown with it.
  m_nFirstVisible = 0;
  EnsureVisible(m_nCurrent);
  Invalidate(FALSE);
  // Sent directly instead of through PickItem, so OnSelChanging is not asked for a choice from the
  // list.
  Tell(CoolTabChangeMessage(), (WPARAM)m_nCurrent, COOLTAB_CHOSEN);
}

void CTevCoolTab::OnSettingsButton() {
  auto* bar = DYNAMIC_DOWNCAST(CTableBaseWnd, GetParent());
  // A strip whose parent is not a report bar, or whose bar is not of the page style, gets the menu
  // of tab sets.
  if (!bar || !bar->TestPageStyle()) {
    ShowTabSetMenu();
    return;
  }
  // A bar of a split page keeps its own tab definitions: edit them, or add a sector as a tab.
  CMenu menu;
  menu.CreatePopupMenu();
  CMenu items;
  items.CreatePopupMenu();
  items.AppendMenu(MF_STRING, 1, "设置Tab标签");
  items.AppendMenu(MF_STRING, 2, "设置商品分类");
  menu.AppendMenu(MF_POPUP, (UINT_PTR)items.Detach(), "设置");
  CRect button(0, 0, 0, 0);
  if (CCoolTabButton* settings = GetButton(ID_COOLTAB_SETTINGS)) settings->GetWindowRect(&button);
  const UINT chosen = TrackFrameworkPopupMenu(this, &menu, button.left, button.top, 0xE86);
  // Turns entry 1 or 2 into a command id. This relies on ID_TABSET_DEFINE and ID_TABSET_WIZARD
  // following directly after ID_TABSET_LAST; renumbering them breaks the menu.
  if (chosen == 1 || chosen == 2) OnMenuCommand(ID_TABSET_LAST + chosen);
}

// Builds the menu of tab sets by inserting one entry for each section ahead of those in the
// resource, marks the set the bar shows now, and passes the choice to OnMenuCommand.
void CTevCoolTab::ShowTabSetMenu() {
  RegisterStripMenus();
  auto* bar = DYNAMIC_DOWNCAST(CTableBaseWnd, GetParent());
  CMenu resource;
  if (!resource.LoadMenu(kTabSetMenu)) return;
  CMenu* menu = resource.GetSubMenu(0);
  if (!menu) return;
  CStringArray sections;
  // The user's file is read, never replaced: without sections the installation's are offered.
  ReadReportTabSections(sections);
  CString current;
  if (bar) current = bar->GetOwnerRecord() ? ReportTabSectionOf(*bar->GetOwnerRecord()) : CString();
  UINT id = ID_TABSET_FIRST;
  UINT position = 0;
  // Ids end at ID_TABSET_LAST, so sections beyond that range are not listed. A skipped section
  // uses up no id.
  for (INT_PTR i = 0; i < sections.GetSize() && id <= ID_TABSET_LAST; ++i) {
    if (sections[i] == kHiddenSection) continue;
    CString present;
    if (!m_commandTexts.Lookup((WORD)id, present)) m_commandTexts.SetAt((WORD)id, sections[i]);
    // The entry is made from the text stored for the id, the same text OnMenuCommand looks up, so
    // what is shown and what is loaded agree.
    const CString section = m_commandTexts[(WORD)id];
    menu->InsertMenu(position++, MF_BYPOSITION | MF_STRING, id, ReportTabSectionTitle(section));
    if (section.CompareNoCase(current) == 0)
      menu->CheckMenuRadioItem(ID_TABSET_FIRST, ID_TABSET_DEFINE, id, MF_BYCOMMAND);
    ++id;
  }
  // The separator is added only when there are sections above it to set off.
  if (position) menu->InsertMenu(position, MF_BYPOSITION | MF_SEPARATOR);
  // Greyed without a report bar, since editing definitions needs one.
  menu->EnableMenuItem(ID_TABSET_DEFINE, MF_BYCOMMAND | (bar ? MF_ENABLED : MF_GRAYED));
  CRect button(0, 0, 0, 0);
  if (CCoolTabButton* settings = GetButton(ID_COOLTAB_SETTINGS)) settings->GetWindowRect(&button);
  const int chosen = menu->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, button.left, button.top, this);
  // A dismissed menu returns 0, which falls outside the range and does nothing.
  if (chosen >= (int)ID_TABSET_FIRST && chosen <= (int)ID_TABSET_DEFINE) OnMenuCommand((UINT)chosen);
}

// Carries out a tab-set command from a menu or from OnCommand: edit the definitions, run the
// sector wizard, or load the set stored for the id.
void CTevCoolTab::OnMenuCommand(UINT id) {
  auto* bar = DYNAMIC_DOWNCAST(CTableBaseWnd, GetParent());
  const BOOL pageStyle = bar && bar->TestPageStyle();
  if (id == ID_TABSET_DEFINE) {
    // A split page's bar edits its own definitions; any other bar the tab set of its market.
    if (pageStyle)
      bar->EditDefinitions();
    else
      DefineTabSet();
    return;
  }
  if (id == ID_TABSET_WIZARD) {
    // Offered by the menu of a split page's bar; any bar can take a sector as a tab.
    RunSectorWizard();
    return;
  }
  if (id < ID_TABSET_FIRST || id > ID_TABSET_LAST) return;
  CString section;
  // The texts are filled in when the menu is built, so an id that has not been offered yet does
  // nothing.
  if (!m_commandTexts.Lookup((WORD)id, section)) return;
  if (auto* bar = DYNAMIC_DOWNCAST(CTableBaseWnd, GetParent())) bar->LoadTabSet(ReportTabSectionOfTitle(section));
}

// Lets the user edit the tab set of the bar's market and loads the tabs again. Returns 0 without a
// bar or when the dialog is cancelled, otherwise the result of LoadTabs.
int CTevCoolTab::DefineTabSet() {
  auto* bar = DYNAMIC_DOWNCAST(CTableBaseWnd, GetParent());
  if (!bar) return 0;
  // The group of the bar's market, edited in the user's file; the bar then reads it again.
  CPakTabManageSet dialog(GetParent());
  dialog.m_mode = TABSET_INI;
  if (bar->GetOwnerRecord()) dialog.m_group = ReportTabSectionTitle(ReportTabSectionOf(*bar->GetOwnerRecord()));
  // The tab shown before stays current when the new group still has it.
  const CString shown = GetCurSel() >= 0 && GetItemPtr(GetCurSel()) ? GetItemPtr(GetCurSel())->text : CString();
  if (dialog.DoModal() != IDOK) return 0;
  const int loaded = bar->LoadTabs(bar->GetOwnerRecord(), 1, "", nullptr, nullptr);
  // Searched by text, because after editing the same tab may stand at another index or be gone;
  // then the selection is left as LoadTabs set it.
  const int index = shown.IsEmpty() ? -1 : FindItemByText(shown);
  if (index >= 0 && SetCurSel(index, TRUE) >= 0 && ::IsWindow(m_hWnd)) Invalidate(FALSE);
  return loaded;
}

// Returns 0 without a bar, on cancel, for an empty name or when loading fails, and 1 once the tabs
// are loaded.
int CTevCoolTab::RunSectorWizard() {
  auto* bar = DYNAMIC_DOWNCAST(CTableBaseWnd, GetParent());
  if (!bar) return 0;
  PAKBlockWIZDlg wizard(GetParent());
  if (wizard.DoModal() != IDOK || wizard.m_strBlockName.IsEmpty()) return 0;
  // The sector joins the bar's tabs (once) and becomes the shown tab.
  const CString name = wizard.m_strBlockName;
  CStringArray lines;
  // Works on a copy, so the bar's own definitions are not touched before LoadTabs receives the new
  // list.
  lines.Copy(bar->GetDefinitions());
  BOOL listed = FALSE;
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    // The name of a definition is the part before the equals sign; it is compared without regard
    // to case, and a line without that sign is passed over.
    const int eq = lines[i].Find('=');
    if (eq >= 0 && lines[i].Left(eq).CompareNoCase(name) == 0) listed = TRUE;
  }
  // A sector named X becomes "X=82;200;1101;X"; 自选板块 gets 300 in place of 200.
  if (!listed) lines.Add(name + "=82;" + (name.CompareNoCase("自选板块") == 0 ? "300;" : "200;") + "1101;" + name);
  const int first = 0;
  if (!bar->LoadTabs(bar->GetOwnerRecord(), 1, "", &lines, &first)) return 0;
  const int index = FindItemByText(name);
  // The tabs were loaded even if none carries the name, so this still counts as success, only
  // without selecting a tab.
  if (index < 0) return 1;
  SetCurSel(index, TRUE);
  CoolTabNotify notice{COOLTAB_CHOSEN, this};
  // The bar's handler is called directly with the notice code of a chosen tab, so the bar treats
  // the new sector as if it had been picked.
  bar->OnTabChanged((WPARAM)index, (LPARAM)&notice);
  return 1;
}
