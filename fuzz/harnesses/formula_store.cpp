// The formula store read at start (a pack over the built-ins), listed, described for the editor,
// matched by the keyboard wizard and compiled.
#include <cstdint>

#include "formulastore/FormulaStore.h"
#include "formulastore/FormulaWindows.h"
#include "formulastore/KeyboardWizard.h"
#include "formula/CompileMessages.h"
#include "formula/Expression.h"
#include "formula/FormulaLibrary.h"
#include "formula/FunctionHelp.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    SetFormulaSettingsFolder(fuzz::FolderWindows().c_str());
    InitFormulaLibrary();
    return true;
  }();
  (void)ready;
  static const uint8_t none = 0;
  const std::string path = fuzz::WriteInput("CompileFile.exp", size ? data : &none, size);
  CFormulaNameMap map;
  ruzizev::LoadFormulaStore(&map, path.c_str());
  for (CExpression* formula : ruzizev::ListFormulas(&map)) ruzizev::DescribeFormula(formula);
  ruzizev::FindWizardMatches("M", &map);
  CPtrList* order = map.GetOrderList();
  for (POSITION pos = order ? order->GetHeadPosition() : nullptr; pos;)
    static_cast<CValue*>(order->GetNext(pos))->GetCompiledExpression();
  ClearCompileMessages();
  DestroyNameMap(&map, FALSE);
  return 0;
}
