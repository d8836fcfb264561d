/*
 * Builds and frees report columns whose values come from functions of the formula library, takes
 * their display format from the column catalogue and starts a report's run. NewFunctionColumn
 * allocates the column and its argument nodes, and FreeFunctionColumns releases them again, so the
 * two have to stay matched. StartFunctionReport empties and rebuilds the table, then leaves the
 * run to the page frame through a posted message.
 */
#include "rightgrids/FunctionColumns.h"

#include "formula/ExpNode.h"
#include "formula/Expression.h"
#include "formula/FormulaValue.h"
#include "formula/Values.h"
#include "globals/Messages.h"
#include "grid/table/ColumnCatalogue.h"

AnalysisCaption* NewFunctionColumn(LPCSTR title, LPCSTR function, const double* argument) {
  auto* column = new AnalysisCaption;
  column->caption = title;
  CString name(function);
  name.MakeUpper();
  CFormulaNameMap* functions = GetGlobalFunctionMap();
  // A missing map, an unknown name or an entry of another type all give a null calculation; the
  // column itself is still returned.
  column->calculation = functions ? dynamic_cast<CFunExpresion*>(functions->LookupValue(name)) : nullptr;
  if (argument) {
    column->arguments = new PtrArrayHolder;
    column->arguments->Add(NewConstNode(*argument));
  }
  return column;
}

void FreeFunctionColumns(CPtrArray& columns) {
  for (INT_PTR i = 0; i < columns.GetSize(); ++i) {
    auto* column = static_cast<AnalysisCaption*>(columns[i]);
    if (column == nullptr) continue;
    if (column->arguments) {
      // The nodes are freed before the array, which holds only plain pointers to them.
      for (int a = 0; a < column->arguments->GetCount(); ++a) FreeTree(static_cast<ExpNode*>(column->arguments->GetAt(a)));
      delete column->arguments;
    }
    delete column;
  }
  columns.RemoveAll();
}

void SetColumnFormat(CGridReportAnalysisBase&, int columnId, int added) {
  if (CQvColumnDef* def = GetColumnDefinition(columnId)) def->m_flags = added;
}

void CopyCatalogueFormat(CGridReportAnalysisBase& grid, int columnId, int catalogueId, int fallback, bool colour) {
  CQvColumnDef* def = GetColumnDefinition(columnId);
  if (def == nullptr) return;
  if (const CQvColumnDef* source = GetColumnDefinition(catalogueId)) {
    // The best-fit flag is left behind, so the copied format does not bring the catalogue column's
    // automatic width with it.
    def->m_flags = source->m_flags & ~COLFLAG_BEST_FIT;
    if (colour) def->m_colorItem = source->m_colorItem;
  } else {
    SetColumnFormat(grid, columnId, fallback);
  }
}

void StartFunctionReport(CGridReportAnalysisBase& grid, int command) {
  grid.ClearRows();
  CQvGridCreateParam param = CQvGridCreateParam::FromColumnSet();
  grid.Initialize(&param);
  CWnd* frame = CGridReportAnalysisBase::GetHooks().activeFrame ? CGridReportAnalysisBase::GetHooks().activeFrame(&grid)
                                                                 : grid.GetParentFrame();
  // Without a live frame the table stays set up but no run starts.
  if (frame == nullptr || !::IsWindow(frame->m_hWnd)) return;
  // RDW_UPDATENOW paints the emptied table within this call, before the run is posted.
  frame->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
  frame->PostMessage(g_nMsgCompileData, (WPARAM)command, 0);
}
