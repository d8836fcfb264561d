/*
 * Opens the settings layer's dialogs for the grid table, the status bar and the page commands.
 * BindSettingsDialogs places the functions in the shared hook tables, and has to run before those
 * hooks are called. The page commands come in by id instead: HasSettingsDialogCommand tells
 * whether one can run now, and RunSettingsDialogCommand opens its dialog.
 */
#include "join/SettingsDialogs.h"

#include "grid/table/ColumnCatalogue.h"
#include "grid/table/ColumnDialogs.h"
#include "grid/table/QvGridTable.h"
#include "pageframe/QvChildFrame.h"
#include "resources/Resource.h"
#include "settings/AdvanceDlg.h"
#include "settings/ColumnFormatDlg.h"
#include "settings/StartupTipDlg.h"
#include "app/BarServices.h"
#include "app/CorvanexApp.h"
#include "app/QvStatusWnd.h"
#include "settings/DlgIndexUserDef.h"
#include "settings/DateRangeDlg.h"
#include "settings/InputMultiPeriod.h"
#include "pageframe/PageCommands.h"
#include "settings/TableColGroupDlg.h"

namespace terminal {

namespace {

// A window object can outlive its window, so the handle is tested as well as the pointer;
// otherwise the main window becomes the parent.
CWnd* DialogParent(CWnd* preferred) {
  if (preferred && ::IsWindow(preferred->m_hWnd)) return preferred;
  return AfxGetMainWnd();
}

BOOL EditColumnGroup(CQvGridTable* table, CString* chosen) {
  CTableColGroupDlg dialog(DialogParent(table), IDD_TABLE_COL_GROUP);
  // The current group has to be set before DoModal so that the dialog opens on it. After a cancel,
  // chosen keeps its old value.
  if (table) dialog.SetCurrentGroup(table->GetCurrentColumnSetName());
  if (dialog.DoModal() != IDOK) return FALSE;
  if (chosen) *chosen = dialog.GetChosenGroup();
  return TRUE;
}

BOOL EditColumnProperties(CQvGridTable* table, LPCSTR group, int columnId) {
  CColumnFormatDlg dialog(DialogParent(table));
  dialog.SetField(group, GetColumnCaption(columnId));
  return dialog.DoModal() == IDOK;
}

}  // namespace

void BindSettingsDialogs() {
  ColumnDialogServices& columns = GetColumnDialogServices();
  columns.editColumnGroup = EditColumnGroup;
  columns.editColumnProperties = EditColumnProperties;
  g_pfnShowAgreementDialog = RunAgreementDialog;
  // The dialog works with the caller's seconds pointer, while show is copied in and written back
  // only after OK, as 0 or 1. kLists must not exceed the 4 bytes of show.
  GetBarServices().editIndexSettings = [](CWnd* owner, int* seconds, BYTE show[4], CUserDefineIndex* settings) -> int {
    CDlgIndexUserDef dialog(DialogParent(owner), settings);
    dialog.m_interval = seconds;
    for (int j = 0; j < CDlgIndexUserDef::kLists; ++j) dialog.m_show[j] = show[j];
    if (dialog.DoModal() != IDOK) return 0;
    for (int j = 0; j < CDlgIndexUserDef::kLists; ++j) show[j] = dialog.m_show[j] ? 1 : 0;
    return 1;
  };
}

BOOL ConfirmMultiPeriod() {
  if (!IsMultiPeriodAsked()) return TRUE;
  CInputMultiPeriod dialog(AfxGetMainWnd());
  return dialog.DoModal() == IDOK;
}

void ShowDailyTips() {
  CStartupTipDlg dialog(AfxGetMainWnd());
  dialog.DoModal();
}

// The index command depends on the status window, so its answer can change while the program runs.
BOOL HasSettingsDialogCommand(UINT id) {
  return id == ID_REPORT_FIELD_GROUPS || id == ID_STAR_FIELD_PARAMETERS || id == ID_SEND_FEEDBACK ||
         (id == ID_INDEX_USER_DEFINE && GetStatusWindow() != nullptr) || id == ID_INTERVAL_REPORT ||
         id == ID_INTERVAL_REPORT_PAGE;
}

// For the commands that open a dialog here, TRUE means the command was handled, even if the user
// cancelled.
BOOL RunSettingsDialogCommand(UINT id, CQvChildFrame* frame) {
  switch (id) {
    case ID_REPORT_FIELD_GROUPS: {
      CTableColGroupDlg dialog(DialogParent(frame), IDD_RANKING_MENU_ITEMS);
      dialog.DoModal();
      return TRUE;
    }
    case ID_STAR_FIELD_PARAMETERS: {
      CTableColGroupDlg dialog(DialogParent(frame), IDD_STAR_FIELD_AXES);
      dialog.DoModal();
      return TRUE;
    }
    case ID_SEND_FEEDBACK: {
      CAdvance dialog(DialogParent(frame));
      CString product;
      product.LoadString(26108);
      // A fixed name stands in when the string resource is missing or empty.
      dialog.m_version = product.IsEmpty() ? CString("QvCorvanex") : product;
      dialog.DoModal();
      return TRUE;
    }
    case ID_INTERVAL_REPORT:
    case ID_INTERVAL_REPORT_PAGE: {
      CDateRangeDlg dialog(DialogParent(frame));
      dialog.DoModal();
      return TRUE;
    }
    case ID_INDEX_USER_DEFINE:
      // The same road as the status bar's own: the panels keep their switches, and the interval
      // and the settings file follow the dialog.
      return GetStatusWindow() && GetStatusWindow()->EditIndexSettings();
    default:
      return FALSE;
  }
}

}  // namespace terminal
