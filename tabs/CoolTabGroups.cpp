// What the strip's group tabs, right items and buttons do: market, sector and ranking menus, the
// tab list, and the classification menu that switches the report between its tab sets.
#include "app/MainFrm.h"
#include "tabs/CoolTab.h"
#include "tabs/ReportTabs.h"
#include "tabs/BlockWizard.h"
#include "tabs/TabManageSet.h"
#include "tabs/SectorMenus.h"
#include "tabs/TableBaseWnd.h"
#include "uikit/TevButton.h"

namespace {

constexpr char kHiddenSection[] = "股票风格";

}  // namespace

int CoolTabItem::OnClick(CWnd* parent, CoolTabNotify* notice) {
  CPoint at;
  GetCursorPos(&at);
  CWnd* frame = GetActiveChildFrame();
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
        menu.AppendMenu(MF_STRING, (UINT)(i + 1), CString(child->name, (int)strnlen(child->name, 32)).Trim());
      }
      const int chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, record->owner);
      if (chosen > 0 && chosen <= record->children.GetSize()) {
        const StockItemInfo item = static_cast<ReportTabRecord*>(record->children[chosen - 1])->item;
        record->owner->ShowItem(&item, 0, TRUE);
      }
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

BOOL CTevCoolTab::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id == ID_COOLTAB_LIST || id == ID_COOLTAB_LIST_HIDDEN) {
    OnListButton();
    return TRUE;
  }
  if (id == ID_COOLTAB_NOTIFY) {
    Tell(CoolTabChangeMessage(), (WPARAM)m_nCurrent, COOLTAB_NOTIFY_PRESSED);
    return TRUE;
  }
  if (id == ID_COOLTAB_SETTINGS) {
    OnSettingsButton();
    return TRUE;
  }
  if (id >= ID_TABSET_FIRST && id <= ID_TABSET_WIZARD) {
    OnMenuCommand(id);
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

void CTevCoolTab::OnListButton() {
  if (GetItemCount() == 0) return;
  CTevMenu menu;
  menu.CreatePopupMenu();
  for (int i = 0; i < GetItemCount(); ++i)
    menu.AppendMenu(MF_STRING | (i == m_nCurrent ? MF_CHECKED : 0), (UINT)(i + 1), GetItemPtr(i)->text);
  CRect button(0, 0, 0, 0);
  if (m_pListButton) m_pListButton->GetWindowRect(&button);
  const int chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, button.left,
                                         button.top, this);
  if (chosen <= 0 || chosen > GetItemCount()) return;
  m_nCurrent = (short)(chosen - 1);
  m_nFirstVisible = 0;
  EnsureVisible(m_nCurrent);
  Invalidate(FALSE);
  Tell(CoolTabChangeMessage(), (WPARAM)m_nCurrent, COOLTAB_CHOSEN);
}

void CTevCoolTab::OnSettingsButton() {
  auto* bar = DYNAMIC_DOWNCAST(CTableBaseWnd, GetParent());
  CStringArray sections;
  // The user's file is read, never replaced: without sections the installation's are offered.
  ReadReportTabSections(sections);
  CString current;
  if (bar) current = bar->GetOwnerRecord() ? ReportTabSectionOf(*bar->GetOwnerRecord()) : CString();
  CTevMenu menu;
  menu.CreatePopupMenu();
  UINT id = ID_TABSET_FIRST;
  for (INT_PTR i = 0; i < sections.GetSize() && id <= ID_TABSET_LAST; ++i) {
    if (sections[i] == kHiddenSection) continue;
    CString present;
    if (!m_commandTexts.Lookup((WORD)id, present)) m_commandTexts.SetAt((WORD)id, sections[i]);
    const CString section = m_commandTexts[(WORD)id];
    menu.AppendMenu(MF_STRING | (section.CompareNoCase(current) == 0 ? MF_CHECKED : 0), id, ReportTabSectionTitle(section));
    ++id;
  }
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | (bar ? 0 : MF_GRAYED), ID_TABSET_DEFINE, "设置Tab标签...");
  menu.AppendMenu(MF_STRING | (bar ? 0 : MF_GRAYED), ID_TABSET_WIZARD, "设置商品分类...");
  CRect button(0, 0, 0, 0);
  if (m_pSettingsButton) m_pSettingsButton->GetWindowRect(&button);
  const int chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, button.left, button.top, this);
  if (chosen >= (int)ID_TABSET_FIRST && chosen <= (int)ID_TABSET_WIZARD) OnMenuCommand((UINT)chosen);
}

void CTevCoolTab::OnMenuCommand(UINT id) {
  if (id == ID_TABSET_DEFINE) {
    DefineTabSet();
    return;
  }
  if (id == ID_TABSET_WIZARD) {
    RunSectorWizard();
    return;
  }
  if (id < ID_TABSET_FIRST || id > ID_TABSET_LAST) return;
  CString section;
  if (!m_commandTexts.Lookup((WORD)id, section)) return;
  if (auto* bar = DYNAMIC_DOWNCAST(CTableBaseWnd, GetParent())) bar->LoadTabSet(ReportTabSectionOfTitle(section));
}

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
  const int index = shown.IsEmpty() ? -1 : FindItemByText(shown);
  if (index >= 0 && SetCurSel(index, TRUE) >= 0 && ::IsWindow(m_hWnd)) Invalidate(FALSE);
  return loaded;
}

int CTevCoolTab::RunSectorWizard() {
  auto* bar = DYNAMIC_DOWNCAST(CTableBaseWnd, GetParent());
  if (!bar) return 0;
  PAKBlockWIZDlg wizard(GetParent());
  if (wizard.DoModal() != IDOK || wizard.m_strBlockName.IsEmpty()) return 0;
  // The sector joins the bar's tabs (once) and becomes the shown tab.
  const CString name = wizard.m_strBlockName;
  CStringArray lines;
  lines.Copy(bar->GetDefinitions());
  BOOL listed = FALSE;
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    const int eq = lines[i].Find('=');
    if (eq >= 0 && lines[i].Left(eq).CompareNoCase(name) == 0) listed = TRUE;
  }
  if (!listed) lines.Add(name + "=82;" + (name.CompareNoCase("自选板块") == 0 ? "300;" : "200;") + "1101;" + name);
  const int first = 0;
  if (!bar->LoadTabs(bar->GetOwnerRecord(), 1, "", &lines, &first)) return 0;
  const int index = FindItemByText(name);
  if (index < 0) return 1;
  SetCurSel(index, TRUE);
  CoolTabNotify notice{COOLTAB_CHOSEN, this};
  bar->OnTabChanged((WPARAM)index, (LPARAM)&notice);
  return 1;
}
