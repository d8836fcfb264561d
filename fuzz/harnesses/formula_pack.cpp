// A formula pack file (the user's formulas, or one downloaded): read through the archive.
#include <cstdint>

#include "formula/FormulaLibrary.h"
#include "formula/FunctionHelp.h"
#include "formula/Persistence.h"
#include "formula/Values.h"
#include "fuzz/FuzzSupport.h"
#include "mfc/Archive.h"
#include "mfc/File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    SetFormulaSettingsFolder(fuzz::FolderWindows().c_str());
    InitFormulaLibrary();
    return true;
  }();
  (void)ready;
  CMemFile file(const_cast<BYTE*>(data), (UINT)size);
  CArchive ar(&file, CArchive::load);
  // Declared outside the try block so that entries read before an exception are still destroyed
  // below.
  CFormulaNameMap map;
  try {
    LoadFormulaPack(ar, &map, nullptr, nullptr, nullptr);
  } catch (CException* e) {
    // The archive throws exceptions by pointer, and the catcher must release them. Malformed input
    // therefore ends as a normal run.
    e->Delete();
  }
  DestroyNameMap(&map, FALSE);
  return 0;
}
