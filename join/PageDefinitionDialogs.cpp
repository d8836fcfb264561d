/*
 * Runs the dialogs that create, choose and edit pages, the popup of indicator combinations, and
 * the cost distribution and replay dialogs. The property editor and the popup are handed to the
 * page layers as function pointers, so they work only after BindPageDefinitionDialogs has run; the
 * others are called directly or by command id. A page definition is edited as a copy in the dialog
 * and reaches the registry and the page only after OK.
 */
#include "join/PageDefinitionDialogs.h"

#include "app/PageFrameLink.h"
#include "info/browse/IndicatorGroup.h"
#include "pageframe/FrameServices.h"
#include "pageframe/HostRoles.h"
#include "pageframe/QvChildFrame.h"
#include "pages/PageFrameLink.h"
#include "pages/PageSettings.h"
#include "pages/QvDocManager.h"
#include "resources/Resource.h"
#include "settings/MoveCostDlg.h"
#include "settings/ReplayDlg.h"
#include "settings/SystemSetProSheet.h"
#include "settings/TevDlgNewPage.h"

namespace terminal {

namespace {

// The menu ids of the combination popup: one a stored combination, then the settings page.
constexpr UINT kGroupMenuFirst = 1;
// Stays clear of the combination ids while fewer than 1000 are stored: ids start at 1, so the
// 999th combination takes 999.
constexpr UINT kGroupMenuSettings = 1000;

// Falls back to the main window when the preferred one is null or its window no longer exists.
CWnd* ParentOf(CWnd* preferred) {
  if (preferred && ::IsWindow(preferred->m_hWnd)) return preferred;
  return AfxGetMainWnd();
}

BOOL PageFileExists(const PageSetting& page) {
  const CString path = page.GetFilePath(".qte");
  return !path.IsEmpty() && ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

// 页面属性 of a page: its definition edited, renamed when the name changed, and given back to the
// page. The dialog has refused names the registry would not take.
BOOL EditPageProperties(CFrameWnd* frame, CString& oldName, CString& newName) {
  auto* link = dynamic_cast<CPageFrameLink*>(frame);
  const PageSetting* current = link ? link->GetPageSetting() : nullptr;
  CPageSettings* registry = GetPageSettings();
  if (!current || current->m_strName.IsEmpty() || !registry) return FALSE;
  CTevDlgNewPage dialog(ParentOf(frame));
  dialog.m_nMode = NEW_PAGE_PROPERTIES;
  dialog.m_strCaption = "页面属性";
  dialog.SetPage(*current);
  if (dialog.DoModal() != IDOK) return FALSE;
  // Both names are filled before the rename is tried, so a failed rename returns FALSE with them
  // already set; only the return value tells success.
  oldName = current->m_strName;
  newName = dialog.m_page.m_strName;
  const PageSetting edited(dialog.m_page);
  // The comparison ignores case: changing "Trend" to "TREND" skips the rename and goes straight to
  // writing the edited definition.
  if (oldName.CompareNoCase(newName) != 0) {
    PageSetting stored;
    const BOOL known = registry->ReadPage(oldName, &stored) > 0;
    if (known && PageFileExists(stored)) {
      if (!registry->RenamePage(oldName, newName)) return FALSE;
    } else if (known) {
      // A page never saved to a file has only its definition to move.
      registry->DeletePageByName(oldName);
    }
    UnregisterOpenPage(oldName);
  }
  registry->WritePage(&edited, TRUE);
  registry->LoadPages(&edited);
  link->SetPageDescriptor(&edited, 1);
  return TRUE;
}

void ShowIndicatorGroupMenu(int x, int y, CFrameWnd* frame) {
  CStringArray names;
  GetIndicatorGroupNames(names);
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) menu.AppendMenu(MF_STRING, kGroupMenuFirst + (UINT)i, names[i]);
  if (names.GetSize() > 0) menu.AppendMenu(MF_SEPARATOR, 0, (LPCSTR) nullptr);
  menu.AppendMenu(MF_STRING, kGroupMenuSettings, "指标组合设置...");
  CWnd* owner = ParentOf(frame);
  // TPM_RETURNCMD makes the call return the chosen id instead of posting a command. With three
  // combinations the ids are 1 to 3, and id 2 applies names[1]. Dismissing the menu returns 0,
  // which matches neither branch below, so nothing happens.
  const UINT chosen = (UINT)menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, x, y, owner);
  menu.DestroyMenu();
  if (chosen == kGroupMenuSettings) {
    ShowSystemSettingsSheet(DYNAMIC_DOWNCAST(CQvChildFrame, frame), IDD_SETTINGS_INDICATOR_GROUPS);
  } else if (chosen >= kGroupMenuFirst && chosen < kGroupMenuFirst + (UINT)names.GetSize()) {
    ApplyIndicatorGroup(names[chosen - kGroupMenuFirst]);
  }
}

}  // namespace

void BindPageDefinitionDialogs() {
  GetPageTemplateLink().editPageProperties = EditPageProperties;
  GetPageLayerServices().showIndicatorGroupMenu = ShowIndicatorGroupMenu;
}

BOOL RunNewPageDialog(CQvChildFrame* frame) {
  CTevDlgNewPage dialog(ParentOf(frame));
  dialog.m_nMode = NEW_PAGE_CREATE;
  if (dialog.DoModal() != IDOK) return FALSE;
  const PageSetting page(dialog.m_page);
  CQvMultiDocTemplate* pageTemplate = LookupPageTemplate((SHORT)page.GetPageId());
  CPageSettings* registry = GetPageSettings();
  if (!pageTemplate || !registry) return FALSE;
  if (registry->PageExists(&page)) {
    CString question;
    question.Format("页面\" %s \"已经存在，是否覆盖？", (LPCSTR)page.m_strName);
    // The second button is the default, so pressing Enter answers No and leaves before a page is
    // opened.
    if (Host<CDialogHost>().Ask(question, "提示", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return FALSE;
  }
  CFrameWnd* opened = pageTemplate->OpenNewPage(nullptr);
  auto* link = dynamic_cast<CPageFrameLink*>(opened);
  if (!link) return FALSE;
  link->SetPageDescriptor(&page, 1);
  return TRUE;
}

CString ChoosePageToOpen() {
  CTevDlgNewPage dialog(AfxGetMainWnd());
  dialog.m_nMode = NEW_PAGE_OPEN;
  dialog.m_strCaption = "打开页面";
  // Cancelling gives an empty string, which callers must take as no choice.
  return dialog.DoModal() == IDOK ? dialog.m_strPageName : CString();
}

// Keep these ids in step with the switch in RunChartSettingsDialogCommand, which returns FALSE for
// others.
BOOL HasChartSettingsDialogCommand(UINT id) { return id == ID_DAYS_TODAY || id == ID_REPLAY || id == ID_PAGE_NEW; }

// For the cost and replay dialogs TRUE means the command was handled, even if the user cancelled.
// For a new page the result is that of RunNewPageDialog, so FALSE can also mean a cancelled dialog
// or a refused overwrite.
BOOL RunChartSettingsDialogCommand(UINT id, CQvChildFrame* frame) {
  switch (id) {
    case ID_DAYS_TODAY: {
      // Esc on the cost distribution: its settings.
      CMoveCostDlg dialog(ParentOf(frame));
      dialog.DoModal();
      return TRUE;
    }
    case ID_REPLAY: {
      CReplayDlg dialog(frame ? frame->GetDataView() : nullptr, ParentOf(frame));
      dialog.DoModal();
      return TRUE;
    }
    case ID_PAGE_NEW:
      return RunNewPageDialog(frame);
    default:
      return FALSE;
  }
}

}  // namespace terminal
