#pragma once
// The column dialogs a report's header menu opens (the field groups and the column format) belong
// to the settings layer above the grid; it fills these in when the terminal starts. While one is
// empty its header entry is grayed.
#include "mfc/Afx.h"

class CQvGridTable;

struct ColumnDialogServices {
  // The field-group dialog over the table, preset to its current column set; TRUE on OK, with the
  // group chosen (empty when none was named).
  BOOL (*editColumnGroup)(CQvGridTable* table, CString* chosen) = nullptr;
  // The column format dialog for one column of a catalogue group; TRUE on OK.
  BOOL (*editColumnProperties)(CQvGridTable* table, LPCSTR group, int columnId) = nullptr;
};
ColumnDialogServices& GetColumnDialogServices();
