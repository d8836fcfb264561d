#include "join/SettingsDialogs.h"

#include "grid/table/ColumnDialogs.h"
#include "grid/table/QvGridTable.h"
#include "pageframe/QvChildFrame.h"
#include "resources/Resource.h"
#include "settings/ColumnFormatDlg.h"
#include "settings/TableColGroupDlg.h"

namespace terminal {

namespace {

CWnd* DialogParent(CWnd* preferred) {
  if (preferred && ::IsWindow(preferred->m_hWnd)) return preferred;
  return AfxGetMainWnd();
}

BOOL EditColumnGroup(CQvGridTable* table, CString* chosen) {
  CTableColGroupDlg dialog(DialogParent(table), IDD_TABLE_COL_GROUP);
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
}

BOOL HasSettingsDialogCommand(UINT id) { return id == ID_REPORT_FIELD_GROUPS || id == ID_STAR_FIELD_PARAMETERS; }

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
    default:
      return FALSE;
  }
}

}  // namespace terminal
